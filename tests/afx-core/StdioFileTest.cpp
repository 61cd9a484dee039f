/*
 * Tests CStdioFile: text-mode reading through ReadString, the sharing given by an Open with no
 * flags, failed opens and the exceptions that follow them, and WriteString in text mode. ReadAll
 * gathers every ReadString result for one file, and openSharingAll is registered as a named helper
 * so that a test can run it in a child process and read back its single output line. The fixture
 * creates the Data folder once in its constructor, and each case writes the bytes it needs into
 * kFile.
 */
#include "afx/core/Exceptions.h"
#include "afx/core/StdioFile.h"
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A path inside the scratch folder; its Data folder is created by the fixture's constructor.
constexpr char kFile[] = "Data\\manifest.ini"; // in the scratch folder

// Pairs what ReadString returned with the text it left; operator<< lets gtest print both on a
// mismatch.
struct Line {
    bool more;
    std::string text;
    bool operator==(const Line& o) const { return more == o.more && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << (l.more ? "TRUE " : "FALSE ") << '"' << l.text << '"';
}

// Every ReadString call until the first FALSE, and one more to show FALSE stays.
std::vector<Line> ReadAll(const std::string& path)
{
    std::vector<Line> lines;
    CStdioFile file;
    if (!file.Open(path.c_str(), 0)) {
        ADD_FAILURE() << "open failed";
        return lines;
    }
    for (;;) {
        // The text starts as "sentinel", so a FALSE result with empty text shows that ReadString
        // also cleared the string.
        CString text("sentinel");
        const BOOL more = file.ReadString(text);
        lines.push_back({more != FALSE, text.GetString()});
        if (!more) {
            break;
        }
    }
    CString after("sentinel");
    // One more read after the first FALSE shows that the end is kept.
    lines.push_back({file.ReadString(after) != FALSE, after.GetString()});
    file.Close();
    return lines;
}

// Helper: tries to open args[0] for reading with every kind of sharing; says how it went.
int openSharingAll(const std::vector<std::string>& args)
{
    CStdioFile other;
    CFileException error;
    // shareDenyNone puts no limit on others, so a refusal can only come from the mode the first
    // opener holds. The OS error is printed in both cases, as "opened N" or "refused N".
    const bool opened = other.Open(args.at(0).c_str(), CFile::modeRead | CFile::shareDenyNone, &error);
    std::printf("%s %lu\n", opened ? "opened" : "refused", static_cast<unsigned long>(error.m_lOsError));
    std::fflush(stdout);
    return 0;
}
const HelperRegistration g_openSharingAll("open-sharing-all", openSharingAll);

class StdioFileTest : public ::testing::Test {
protected:
    StdioFileTest() { m_scratch.makeFolder("Data"); }
    std::string path(const char* name) const { return m_scratch.path(name); }
    Scratch m_scratch;
};

TEST_F(StdioFileTest, ReadStringFollowsTheTextModeRules)
{
    // Every case ends with two FALSE results with empty text: the first read past the end and the
    // extra read ReadAll makes after it.
    const Line end{false, ""};
    const std::string longLine(100000, 'x');
    // Only CR LF and a lone LF end a line, and only a CR directly before LF is dropped, so
    // "a\r\r\nb" reads "a\r" then "b". Byte 0x1A ends the file wherever it comes; it is written as
    // a separate literal because a hex escape would otherwise take in the "cd" after it.
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<Line> expected;
    } const cases[] = {
        {"CR LF ends lines", "a\r\nb\r\n", {{true, "a"}, {true, "b"}, end, end}},
        {"lone LF ends lines", "a\nb", {{true, "a"}, {true, "b"}, end, end}},
        {"lone CR stays", "a\rb\r\n", {{true, "a\rb"}, end, end}},
        {"CR CR LF keeps one CR", "a\r\r\nb", {{true, "a\r"}, {true, "b"}, end, end}},
        {"CR at the very end stays", "x\r", {{true, "x\r"}, end, end}},
        {"empty lines read TRUE", "\r\n\r\nx", {{true, ""}, {true, ""}, {true, "x"}, end, end}},
        {"0x1A ends the file", std::string("ab\x1a" "cd\r\n"), {{true, "ab"}, end, end}},
        {"0x1A first", std::string("\x1a" "abc"), {end, end}},
        {"empty file", "", {end, end}},
        {"any line length", longLine + "\r\nz", {{true, longLine}, {true, "z"}, end, end}},
        {"high bytes pass", "caf\xe9\n", {{true, "caf\xe9"}, end, end}},
    };
    for (const Case& c : cases) {
        m_scratch.writeFile(kFile, c.bytes);
        const std::vector<Line> lines = ReadAll(path(kFile));
        std::string seen;
        for (const Line& line : lines) {
            // Texts longer than 40 bytes are recorded by their size only, which keeps the recorded
            // line short.
            seen += (line.more ? "T:" : "F:") + (line.text.size() > 40 ? std::to_string(line.text.size()) + " bytes" : line.text) + " ";
        }
        if (recordCase(c.label, seen)) {
            EXPECT_EQ(lines, c.expected) << c.label;
        }
    }
}

TEST_F(StdioFileTest, OpenWithNoFlagsSharesNothing)
{
    m_scratch.writeFile(kFile, "line\r\n");
    CStdioFile first;
    // Mode 0 opens for reading, and this first handle stays open while the other opens are tried.
    ASSERT_TRUE(first.Open(path(kFile).c_str(), 0));

    CStdioFile second;
    CFileException error;
    // The same process is refused as well: the cause is sharingViolation and the OS error is
    // ERROR_SHARING_VIOLATION.
    const BOOL opened = second.Open(path(kFile).c_str(), 0, &error);
    if (recordCase("second open in this process", opened, error.m_cause, error.m_lOsError)) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        EXPECT_EQ(error.m_lOsError, ERROR_SHARING_VIOLATION);
    }

    // Another process meets the same refusal.
    ChildProcess child = m_scratch.startHelper("open-sharing-all", {path(kFile)});
    // The helper prints exactly one line and then ends with 0.
    const std::string answer = child.readLine();
    EXPECT_EQ(child.wait(), 0);
    if (recordCase("open in another process", answer)) {
        EXPECT_EQ(answer, "refused " + std::to_string(ERROR_SHARING_VIOLATION));
    }

    // Once the first handle is closed, the same object whose open failed can open the file and
    // read its line.
    first.Close();
    EXPECT_TRUE(second.Open(path(kFile).c_str(), 0));
    CString line;
    EXPECT_TRUE(second.ReadString(line));
    EXPECT_EQ(line, "line");
}

TEST_F(StdioFileTest, AFailedOpenIsDetectableAndReadingOnThrows)
{
    CStdioFile file;
    CFileException error;
    // The one error object is reused for both opens; m_strFileName must hold the full path that
    // was given.
    const BOOL missingFile = file.Open(path("Data\\missing.ini").c_str(), 0, &error);
    if (recordCase("missing file", missingFile, error.m_cause)) {
        EXPECT_FALSE(missingFile);
        EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(error.m_strFileName, path("Data\\missing.ini").c_str());
    }
    const BOOL missingFolder = file.Open(path("Nowhere\\missing.ini").c_str(), 0, &error);
    if (recordCase("missing folder", missingFolder, error.m_cause)) {
        EXPECT_FALSE(missingFolder);
        // A missing folder is reported as badPath, not fileNotFound.
        EXPECT_EQ(error.m_cause, CFileException::badPath);
    }

    // Both opens failed, so the file is still not open and ReadString must throw a CFileException
    // pointer with cause invalidFile, which the catcher frees with Delete.
    bool thrown = false;
    try {
        CString line;
        file.ReadString(line);
    } catch (CFileException* e) {
        thrown = true;
        EXPECT_EQ(e->m_cause, CFileException::invalidFile);
        e->Delete();
    }
    EXPECT_TRUE(thrown);

    thrown = false;
    try {
        // The constructor that takes a path throws the open's error instead of returning FALSE.
        CStdioFile opened(path("Data\\missing.ini").c_str(), CFile::modeRead);
    } catch (CFileException* e) {
        thrown = true;
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(StdioFileTest, WriteStringWritesCrLfInTextMode)
{
    {
        CStdioFile out;
        ASSERT_TRUE(out.Open(path(kFile).c_str(), CFile::modeCreate | CFile::modeWrite));
        out.WriteString("one\ntwo\n");
        out.Close();
    }
    // The file is read back only after Close, so every written byte is on disk.
    const std::string written = m_scratch.readFile(kFile);
    if (recordCase("two lines", written)) {
        EXPECT_EQ(written, "one\r\ntwo\r\n");
    }
}

}  // namespace
