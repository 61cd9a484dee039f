// Manifest lines of 259, 260 and 10,000 bytes where the run keeps them in 260-byte buffers:
// the header lines the page copies into its members, and a shortcut whose path and row must
// both fit.
#include "RemovalRunFixture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kLengths[] = {259, 260, 10000};

std::string Letters(int length, char first)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>('a' + (first - 'a' + i) % 26);
    }
    return text;
}

class LongInput : public RemovalRunFixture {};

// Header lines 1, 3 and 4 land in 260-byte members: at most 259 bytes of them, the start of
// the line, and the run still goes through to its completion state.
TEST_F(LongInput, HeaderLinesAreCutToTheirBuffersAndTheRunCompletes)
{
    for (int length : kLengths) {
        SCOPED_TRACE("line length " + std::to_string(length));
        const std::string name = Letters(length, 'a');
        const std::string version = Letters(length, 'b');
        const std::string company = Letters(length, 'c');
        WriteManifest(name + "\r\nC:\\Program Files\\Long\r\n" + version + "\r\n" + company +
                      "\r\n%ProductName%\r\nhttp://a.b\r\n[files]\r\n[/files]\r\n");
        std::string gotName;
        std::string gotVersion;
        std::string gotCompany;
        const Outcome outcome = RunRemoval([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
            gotName = dlg.m_szProductName;
            gotVersion = dlg.m_szProductVersion;
            gotCompany = dlg.m_szCompanyName;
            d.Close();
        });
        const std::size_t fits = static_cast<std::size_t>(std::min(length, MAX_PATH - 1));
        EXPECT_EQ(gotName, name.substr(0, fits));
        EXPECT_EQ(gotVersion, version.substr(0, fits));
        EXPECT_EQ(gotCompany, company.substr(0, fits));
        EXPECT_NE(std::find(outcome.rows.begin(), outcome.rows.end(), "Uninstallation Complete"), outcome.rows.end());
    }
}

// "Deleting shortcut: <path>" must fit in 259 bytes: a row of 259 bytes deletes the shortcut,
// one of 260 leaves it (a name of 10,000 bytes cannot even exist) and says the run was not
// complete.
TEST_F(LongInput, ShortcutRowOfTheBufferSizeOrMoreLeavesTheShortcut)
{
    const std::string desktop = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    const int overhead = static_cast<int>(std::strlen("Deleting shortcut: ") + desktop.size() + std::strlen("\\.lnk"));
    struct Case {
        int rowLength;
        bool removed;
    };
    for (const Case& c : {Case{259, true}, Case{260, false}, Case{10000, false}}) {
        SCOPED_TRACE("row length " + std::to_string(c.rowLength));
        const std::string name = Letters(c.rowLength - overhead, 'k');
        const std::string link = desktop + "\\" + name + ".lnk";
        const bool creatable = name.size() <= 250;
        if (creatable) {
            m_machine.writeFile(link, "link");
        }
        WriteManifest("P\r\nC:\\Program Files\\Long\r\n1\r\nC\r\nT\r\nhttp://a.b\r\n[files]\r\n[/files]\r\n[shrt]\r\nDesktop|" +
                      name + "\r\n[/shrt]\r\n[regst]\r\n[/regst]\r\nP\r\n");
        const Outcome outcome = RunRemoval();
        if (creatable) {
            EXPECT_EQ(m_machine.exists(link), !c.removed);
        }
        const bool rowListed =
            std::find(outcome.rows.begin(), outcome.rows.end(), "Deleting shortcut: " + link) != outcome.rows.end();
        EXPECT_EQ(rowListed, c.removed);
        EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING).find("Some items could not be removed") != std::string::npos,
                  !c.removed);
    }
}

}  // namespace
