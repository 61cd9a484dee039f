// Inputs of 259, 260 and 10,000 bytes wherever the wizard meets a 260-byte limit or could be
// tempted to cut a path: the header lines the page copies into its members, a shortcut whose
// path and row must both fit, the folders the shortcut locations lie in, the install folder
// (line 2) and its folder chain, entries of the file and registry sections, the wizard's own
// path, and the system values the title's placeholders take. Nothing may overrun (the
// sanitizer suite runs these too), and nothing may act on a path cut short or left without
// its folder: wherever such a path would name something else, a decoy lies there and must
// stay.
#include "KitProgram.h"
#include "RemovalRunFixture.h"

#include "machine/Process.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

class LongInput : public RemovalRunFixture {
protected:
    // A manifest for product P with `installFolder` on line 2, the title template `title` and
    // the given file and registry entries; no shortcuts.
    void WriteProduct(const std::string& installFolder, const std::vector<std::string>& files,
                      const std::vector<std::string>& registry = {}, const std::string& title = "T")
    {
        std::string manifest = "P\r\n" + installFolder + "\r\n1\r\nC\r\n" + title + "\r\nhttp://a.b\r\n[files]\r\n";
        for (const std::string& file : files) {
            manifest += file + "\r\n";
        }
        manifest += "[/files]\r\n[shrt]\r\n[/shrt]\r\n[regst]\r\n";
        for (const std::string& entry : registry) {
            manifest += entry + "\r\n";
        }
        WriteManifest(manifest + "[/regst]\r\nP\r\n");
    }

    // The file, folder or key that `path` cut to 259 bytes names, when that is not `path`
    // itself (without its closing backslash): where a cut would act instead of the entry.
    static std::optional<std::string> CutTo259(const std::string& path)
    {
        std::string cut = path.substr(0, std::min<std::size_t>(path.size(), MAX_PATH - 1));
        const std::string whole = path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
        if (cut == whole || cut == path || cut.back() == '\\') {
            return std::nullopt;
        }
        return cut;
    }

    static bool Completed(const Outcome& outcome)
    {
        return std::find(outcome.rows.begin(), outcome.rows.end(), "Uninstallation Complete") != outcome.rows.end() &&
               outcome.Text(IDC_DONE_SUBHEADING) == "Uninstall was completed successfully. ";
    }

    // The rows after the first row `from` and before the first row `to` that follows it.
    static std::vector<std::string> RowsBetween(const std::vector<std::string>& rows, const std::string& from,
                                                const std::string& to)
    {
        auto first = std::find(rows.begin(), rows.end(), from);
        if (first == rows.end()) {
            return {"<no row " + from + ">"};
        }
        ++first;
        return std::vector<std::string>(first, std::find(first, rows.end(), to));
    }

    static DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }
};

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
            gotName = dlg.ExpandTitleTemplate("ProductName%").str();
            gotVersion = dlg.ExpandTitleTemplate("ProductVersion%").str();
            gotCompany = dlg.ExpandTitleTemplate("CompanyName%").str();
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

// The folders the shortcut locations lie in, of 259, 260 and 10,000 bytes: the desktop and
// the Programs folder from the shell (260 bytes), the AppData and Start Menu values read into
// 260 bytes for Quick Launch and the Start Menu. A folder of 259 bytes leaves no room for a
// shortcut's row, one of 260 or more cannot be had at all. Either way the entry is left and
// counted: it never falls back to a path under the root of the drive, where the same names
// lie as decoys and must stay, and the program-group chain never climbs from there.
TEST_F(LongInput, ShortcutLocationsThatCannotBeHadNeverLeadToTheDriveRoot)
{
    const char* const kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const std::vector<std::string> decoys = {"C:\\Tool.lnk", "C:\\Group\\Tool.lnk",
                                             "C:\\Microsoft\\Internet Explorer\\Quick Launch\\Tool.lnk"};
    for (const int length : kLengths) {
        SCOPED_TRACE("shell folders of " + std::to_string(length) + " bytes");
        const std::size_t size = static_cast<std::size_t>(length);
        SetValue(HKEY_CURRENT_USER, kUserShellFolders, "Desktop", kit::PathOfLength("C:\\Desk\\", size, 'd').c_str());
        SetValue(HKEY_CURRENT_USER, kUserShellFolders, "Programs", kit::PathOfLength("C:\\Prog\\", size, 'p').c_str());
        SetValue(HKEY_CURRENT_USER, kShellFolders, "AppData", kit::PathOfLength("C:\\Data\\", size, 'a').c_str());
        SetValue(HKEY_CURRENT_USER, kShellFolders, "Start Menu", kit::PathOfLength("C:\\Menu\\", size, 'm').c_str());
        for (const std::string& decoy : decoys) {
            m_machine.writeFile(decoy, "someone else's");
        }
        WriteManifest("P\r\nC:\\Program Files\\Shortcuts\r\n1\r\nC\r\nT\r\nhttp://a.b\r\n[files]\r\n[/files]\r\n[shrt]\r\n"
                      "Desktop|Tool\r\nProgram Group|Tool\r\nQuick Launch|Tool\r\nStart Menu|Tool\r\n[/shrt]\r\n"
                      "[regst]\r\n[/regst]\r\nGroup\r\n");

        const Outcome outcome = RunRemoval();

        for (const std::string& decoy : decoys) {
            EXPECT_TRUE(m_machine.exists(decoy)) << decoy;
        }
        EXPECT_TRUE(m_machine.exists("C:\\Group"));
        for (const std::string& row : outcome.rows) {
            EXPECT_NE(row.rfind("Deleting shortcut: ", 0), 0u) << row;
            EXPECT_NE(row.rfind("\\", 0), 0u) << row;
        }
        EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Some items could not be removed. ");
        EXPECT_NE(outcome.Text(IDC_DONE_MESSAGE).find("4 item(s) could not be removed"), std::string::npos)
            << outcome.Text(IDC_DONE_MESSAGE);
    }
}

// Line 2, the install folder, of 259, 260 and 10,000 bytes, listed also as the last folder
// entry of the file section as installers write it. The page shows it whole, %InstallPath%
// gives it whole. The entry, the folder with its backslash, is 260 bytes or more, which the
// platform's ANSI file calls refuse: it is skipped without a row and the folder stays (one of
// 10,000 bytes cannot exist at all). The chain above it lists every level there is and
// removes the empty ones. Its parent P is 255 bytes long, so that P's search pattern "P\*.*"
// just fits.
TEST_F(LongInput, InstallFolderLineIsUsedWholeAndNeverCut)
{
    for (const int length : kLengths) {
        SCOPED_TRACE("install folder of " + std::to_string(length) + " bytes");
        const std::string top = "C:\\Program Files\\Long" + std::to_string(length);
        const std::string parent = kit::PathOfLength(top + "\\", 255, 'p');
        const std::string folder = kit::PathOfLength(parent + "\\", static_cast<std::size_t>(length), 'f');
        ASSERT_EQ(folder.size(), static_cast<std::size_t>(length));
        const bool creatable = length <= MAX_PATH;
        const bool removable = creatable && folder.size() + 1 < MAX_PATH;
        if (creatable) {
            m_machine.makeFolder(folder);
        } else {
            m_machine.makeFolder(parent);
        }
        const std::optional<std::string> decoy = CutTo259(folder);
        if (decoy) {
            m_machine.makeFolder(*decoy);
        }
        WriteProduct(folder, {folder + "\\"}, {}, "%InstallPath%");

        std::string title;
        const Outcome outcome = RunRemoval([&](afx::testing::Driver& d, CDrivableVantrelDlg&) {
            title = d.State().title;
            d.Close();
        });

        EXPECT_EQ(title, folder);
        EXPECT_EQ(outcome.Text(IDC_INSTALL_FOLDER), folder);
        EXPECT_EQ(RowsBetween(outcome.rows, "Deleting Files:", "Removing Directory"),
                  removable ? std::vector<std::string>{"Deleting Folder: " + folder + "\\"} : std::vector<std::string>{});
        EXPECT_EQ(m_machine.exists(folder), creatable && !removable);
        // Every level that exists, shortest first; the levels below P exist only as far as
        // the folder itself, which is gone by then.
        const std::string parentOfParent = parent.substr(0, parent.rfind('\\'));
        EXPECT_EQ(RowsBetween(outcome.rows, "Removing Directory", "Deleting shortcuts..."),
                  (std::vector<std::string>{"C:", "C:\\Program Files", top, parentOfParent, parent}));
        if (decoy) {
            // The decoy keeps P, and so every level above it.
            EXPECT_TRUE(m_machine.exists(*decoy)) << *decoy;
            EXPECT_TRUE(m_machine.exists(parent));
        } else {
            // A folder that stayed keeps every level above it.
            EXPECT_EQ(m_machine.exists(top), creatable && !removable);
        }
        EXPECT_TRUE(m_machine.exists("C:\\Program Files"));
        EXPECT_TRUE(Completed(outcome));
    }
}

// The chain tells an empty folder by searching "folder\*.*", which must fit in 259 bytes: a
// search pattern of 259 bytes finds the folder empty and removes it, one of 260 cannot be
// searched, so the folder counts as not empty and keeps itself and its attributes (the
// chain's documented choice); it is listed either way. A folder of 10,000 bytes does not
// exist and gets no row; the levels above it still do.
TEST_F(LongInput, ChainFolderIsRemovedOnlyWhenItsSearchPatternFits)
{
    for (const int length : kLengths) {
        SCOPED_TRACE("search pattern of " + std::to_string(length) + " bytes");
        const std::string top = "C:\\Program Files\\Chain" + std::to_string(length);
        const std::string folder = kit::PathOfLength(top + "\\", static_cast<std::size_t>(length) - 4, 'g');
        ASSERT_EQ((folder + "\\*.*").size(), static_cast<std::size_t>(length));
        const bool creatable = length <= MAX_PATH;
        std::vector<std::string> levels = {"C:", "C:\\Program Files", top};
        if (creatable) {
            m_machine.makeFolder(folder);
            ASSERT_TRUE(SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_HIDDEN));
            for (std::size_t cut = folder.find('\\', top.size() + 1); cut != std::string::npos;
                 cut = folder.find('\\', cut + 1)) {
                levels.push_back(folder.substr(0, cut));
            }
            levels.push_back(folder);
        } else {
            m_machine.makeFolder(top);
        }
        // Line 2 ends with a backslash: the chain starts at the folder itself.
        WriteProduct(folder + "\\", {});

        const Outcome outcome = RunRemoval();

        EXPECT_EQ(RowsBetween(outcome.rows, "Removing Directory", "Deleting shortcuts..."), levels);
        const bool searchable = length < MAX_PATH;
        if (creatable) {
            EXPECT_EQ(m_machine.exists(folder), !searchable);
            if (!searchable) {
                EXPECT_EQ(Attributes(folder), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
            }
        }
        EXPECT_EQ(m_machine.exists(top), creatable && !searchable);
        EXPECT_TRUE(Completed(outcome));
    }
}

// File and folder entries of 259, 260 and 10,000 bytes are used exactly as written, never cut:
// one of 259 bytes is removed with its whole row; one of 260 bytes exists but the platform's
// ANSI file calls refuse its path, so it is skipped without a row and stays; one of 10,000
// bytes cannot exist and is skipped. What the entry cut to 259 bytes would name stays.
TEST_F(LongInput, FileAndFolderEntriesAreUsedWholeAndNeverCut)
{
    struct Entry {
        std::string path;  // as listed; a folder ends with a backslash
        bool exists;
        bool removable;
        std::optional<std::string> decoy;
    };
    std::vector<Entry> entries;
    char letter = 'a';
    for (const bool folder : {false, true}) {
        for (const int length : kLengths) {
            Entry entry;
            const std::string start = "C:\\Program Files\\Entries\\";
            entry.path = folder ? kit::PathOfLength(start, static_cast<std::size_t>(length) - 1, letter++) + "\\"
                                : kit::PathOfLength(start, static_cast<std::size_t>(length), letter++);
            EXPECT_EQ(entry.path.size(), static_cast<std::size_t>(length));
            entry.exists = length <= MAX_PATH;
            entry.removable = length < MAX_PATH;
            if (entry.exists) {
                if (folder) {
                    m_machine.makeFolder(entry.path);
                } else {
                    m_machine.writeFile(entry.path, "listed");
                }
            }
            entry.decoy = CutTo259(entry.path);
            if (entry.decoy) {
                m_machine.writeFile(*entry.decoy, "decoy");
            }
            entries.push_back(entry);
        }
    }
    std::vector<std::string> listed;
    std::vector<std::string> expectedRows;
    for (const Entry& entry : entries) {
        listed.push_back(entry.path);
        if (entry.removable) {
            expectedRows.push_back((entry.path.back() == '\\' ? "Deleting Folder: " : "Deleting file: ") + entry.path);
        }
    }
    WriteProduct("C:\\Program Files\\Entries", listed);

    const Outcome outcome = RunRemoval();

    EXPECT_EQ(RowsBetween(outcome.rows, "Deleting Files:", "Removing Directory"), expectedRows);
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::to_string(entry.path.size()) + "-byte " + (entry.path.back() == '\\' ? "folder" : "file"));
        EXPECT_EQ(m_machine.exists(entry.path), entry.exists && !entry.removable);
        if (entry.decoy) {
            EXPECT_TRUE(m_machine.exists(*entry.decoy)) << *entry.decoy;
        }
    }
    EXPECT_TRUE(Completed(outcome));
}

// Registry entries whose key path or value name is 259, 260 or 10,000 bytes long: the whole
// key or value goes, the row shows the whole text behind the second bar, and a key or value
// named by the first 259 bytes stays.
TEST_F(LongInput, RegistryKeyPathsAndValueNamesAreUsedWholeAndNeverCut)
{
    const char* const kValuesKey = "Software\\LongValues";
    std::vector<std::string> entries;
    std::vector<std::string> keys;
    std::vector<std::string> keyDecoys;
    std::vector<std::string> values;
    std::vector<std::string> valueDecoys;
    std::vector<std::string> expectedRows;
    char letter = 'a';
    for (const int length : kLengths) {
        const std::string key = kit::PathOfLength("Software\\LongKeys\\", static_cast<std::size_t>(length), letter++);
        SetValue(HKEY_CURRENT_USER, key.c_str(), "Value");
        if (const std::optional<std::string> decoy = CutTo259(key)) {
            SetValue(HKEY_CURRENT_USER, decoy->c_str(), "Value");
            keyDecoys.push_back(*decoy);
        }
        keys.push_back(key);
        entries.push_back("HKEY_CURRENT_USER|" + key + "||");
        expectedRows.push_back("|");

        const std::string value(static_cast<std::size_t>(length), letter++);
        SetValue(HKEY_CURRENT_USER, kValuesKey, value.c_str());
        if (length > MAX_PATH - 1) {
            SetValue(HKEY_CURRENT_USER, kValuesKey, value.substr(0, MAX_PATH - 1).c_str());
            valueDecoys.push_back(value.substr(0, MAX_PATH - 1));
        }
        values.push_back(value);
        entries.push_back(std::string("HKEY_CURRENT_USER|") + kValuesKey + "|" + value + "|");
        expectedRows.push_back(value + "|");
    }
    WriteProduct("C:\\Program Files\\Registry", {}, entries);

    const Outcome outcome = RunRemoval();

    std::vector<std::string> rows = RowsBetween(outcome.rows, "Deleting Registry Enteries", "Uninstallation Complete");
    EXPECT_EQ(rows, expectedRows);
    for (const std::string& key : keys) {
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key.c_str())) << key.size() << "-byte key";
    }
    for (const std::string& key : keyDecoys) {
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, key.c_str(), "Value")) << key;
    }
    for (const std::string& value : values) {
        EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kValuesKey, value.c_str())) << value.size() << "-byte value";
    }
    for (const std::string& value : valueDecoys) {
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kValuesKey, value.c_str())) << value;
    }
    EXPECT_TRUE(Completed(outcome));
}

// The wizard's own path of 259, 260 and 10,000 bytes, which the page reads into 260 bytes to
// find the manifest beside it. 259 bytes fit, but the manifest path then does not: the page
// says that the path of that folder, named, is too long. 260 bytes and more do not fit: the
// page says the same without a name. Either way the page ends at once, and no manifest is
// read, neither beside the wizard nor in the folder the path cut to 259 bytes would name.
TEST_F(LongInput, OwnPathThatDoesNotFitEndsThePageWithoutReadingAnyManifest)
{
    for (const int length : kLengths) {
        SCOPED_TRACE("own path of " + std::to_string(length) + " bytes");
        const std::string folder =
            kit::PathOfLength("C:\\Kit" + std::to_string(length) + "\\", static_cast<std::size_t>(length) - 12, 'w');
        const std::string module = folder + "\\Vantrel.exe";
        ASSERT_EQ(module.size(), static_cast<std::size_t>(length));
        const std::string manifest = folder + "\\Uninstallerpathtn.ini";
        std::vector<std::string> decoys;
        if (length <= MAX_PATH) {
            m_machine.writeFile(manifest, ExampleManifest());
            decoys.push_back(manifest);
        }
        const std::string cut = module.substr(0, MAX_PATH - 1);
        const std::string cutManifest = cut.substr(0, cut.rfind('\\')) + "\\Uninstallerpathtn.ini";
        if (cutManifest != manifest) {
            m_machine.writeFile(cutManifest, ExampleManifest());
            decoys.push_back(cutManifest);
        }
        machine::setExecutablePathForTests(kit::HostPathOnC(m_machine, module));
        afx::testing::TakeMessageBoxes();
        afx::testing::QueueMessageBoxAnswer(IDOK);
        m_machine.clearTrace();

        bool shown = false;
        const INT_PTR result = RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg&) {
            d.SetTimeout(std::chrono::milliseconds(2000));
            shown = d.WaitForDialog();
        });

        EXPECT_EQ(result, CVantrelDlg::kResultNoManifest);
        EXPECT_FALSE(shown);
        const std::vector<afx::testing::MessageBoxRecord> boxes = afx::testing::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The folder is named when the program's own path could be had whole.
        EXPECT_EQ(boxes[0].text, length < MAX_PATH
                                     ? "The uninstall cannot run: the path of the folder " + folder + " is too long."
                                     : std::string("The uninstall cannot run: the path of the wizard's folder is too long."));
        const std::vector<std::string> opened = Arguments("CreateFileA", "lpFileName");
        for (const std::string& decoy : decoys) {
            EXPECT_EQ(std::count(opened.begin(), opened.end(), decoy), 0) << decoy << " was opened";
        }
    }
}

// System values of 259, 260 and 10,000 bytes behind the title's placeholders, each fetched
// into a 260-byte buffer: a value that fits (with its terminator) is taken whole, a longer one
// gives an empty text, never a cut one. The temporary folder as GetTempPathA gives it (with
// its backslash), the user's shell folders, and the Program Files folder expanded from the
// environment (%CommonFiles% needs 13 more bytes in the same buffer, so it is empty for all
// three). Program Files values stored as they are, and user names, are in the wizard's tests.
TEST_F(LongInput, TitlePlaceholderValuesAreTakenWholeOrNotAtAll)
{
    const std::vector<std::pair<std::string, std::string>> shellFolders = {
        {"%Desktop%", "Desktop"},   {"%ProgramDir%", "Programs"}, {"%StartMenu%", "Start Menu"},
        {"%Favorites%", "Favorites"}, {"%Startup%", "Startup"},   {"%Templates%", "Templates"},
        {"%AppData%", "AppData"},
    };
    WriteManifest(ExampleManifest());
    for (const int length : kLengths) {
        SCOPED_TRACE("value of " + std::to_string(length) + " bytes");
        const std::size_t size = static_cast<std::size_t>(length);
        const bool fits = length < MAX_PATH;

        // GetTempPathA adds the backslash.
        const std::string temp = kit::PathOfLength("C:\\Temp\\", size - 1, 't') + "\\";
        SetValue(HKEY_CURRENT_USER, "Environment", "TMP", temp.substr(0, size - 1).c_str());
        const std::string shellFolder = kit::PathOfLength("C:\\Shell\\", size, 's');
        for (const auto& [placeholder, valueName] : shellFolders) {
            SetValue(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                     valueName.c_str(), shellFolder.c_str());
        }
        const std::string programFiles = kit::PathOfLength("C:\\Programs\\", size, 'r');
        SetValue(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                 "ProgramFiles", programFiles.c_str());

        std::vector<std::pair<std::string, std::string>> expected = {
            {"%TempDir%", fits ? temp : ""},
            {"%ProgramFiles%", fits ? programFiles : ""},
            {"%CommonFiles%", ""},
        };
        for (const auto& [placeholder, valueName] : shellFolders) {
            expected.emplace_back(placeholder, fits ? shellFolder : "");
        }

        std::vector<std::string> titles;
        RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
            ASSERT_TRUE(d.WaitForDialog());
            d.OnUi([&] {
                for (const auto& [placeholder, value] : expected) {
                    titles.push_back(dlg.ExpandTitleTemplate(("[" + placeholder + "]").c_str()).str());
                }
            });
            d.Close();
        });

        ASSERT_EQ(titles.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(titles[i], "[" + expected[i].second + "]") << expected[i].first;
        }
        // The shell folder that fits is created, as the placeholders' flag asks.
        EXPECT_EQ(m_machine.exists(shellFolder), fits);
    }
}

}  // namespace
