#include "afx/core/Exceptions.h"
#include "afx/core/StdioFile.h"
#include "support/TestMachine.h"
#include "win32/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr char kFile[] = "C:\\Data\\manifest.ini";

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
std::vector<Line> ReadAll(const char* path)
{
    std::vector<Line> lines;
    CStdioFile file;
    if (!file.Open(path, 0)) {
        ADD_FAILURE() << "open failed";
        return lines;
    }
    for (;;) {
        CString text("sentinel");
        const BOOL more = file.ReadString(text);
        lines.push_back({more != FALSE, text.GetString()});
        if (!more) {
            break;
        }
    }
    CString after("sentinel");
    lines.push_back({file.ReadString(after) != FALSE, after.GetString()});
    file.Close();
    return lines;
}

class StdioFileTest : public ::testing::Test {
protected:
    StdioFileTest() { m_machine.makeFolder("C:\\Data"); }
    TestMachine m_machine;
};

TEST_F(StdioFileTest, ReadStringFollowsTheTextModeRules)
{
    const Line end{false, ""};
    const std::string longLine(100000, 'x');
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
        m_machine.writeFile(kFile, c.bytes);
        EXPECT_EQ(ReadAll(kFile), c.expected) << c.label;
    }
}

TEST_F(StdioFileTest, OpenWithNoFlagsSharesNothing)
{
    m_machine.writeFile(kFile, "line\r\n");
    CStdioFile first;
    ASSERT_TRUE(first.Open(kFile, 0));

    CStdioFile second;
    CFileException error;
    EXPECT_FALSE(second.Open(kFile, 0, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    EXPECT_EQ(error.m_lOsError, ERROR_SHARING_VIOLATION);

    // Another process meets the same refusal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CStdioFile other;
        CFileException otherError;
        const bool refused = !other.Open(kFile, CFile::modeRead | CFile::shareDenyNone, &otherError) &&
                             otherError.m_lOsError == ERROR_SHARING_VIOLATION;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Close();
    EXPECT_TRUE(second.Open(kFile, 0));
    CString line;
    EXPECT_TRUE(second.ReadString(line));
    EXPECT_EQ(line, "line");
}

TEST_F(StdioFileTest, AFailedOpenIsDetectableAndReadingOnThrows)
{
    CStdioFile file;
    CFileException error;
    EXPECT_FALSE(file.Open("C:\\Data\\missing.ini", 0, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, "C:\\Data\\missing.ini");
    EXPECT_FALSE(file.Open("C:\\Nowhere\\missing.ini", 0, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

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
        CStdioFile opened("C:\\Data\\missing.ini", CFile::modeRead);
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
        ASSERT_TRUE(out.Open(kFile, CFile::modeCreate | CFile::modeWrite));
        out.WriteString("one\ntwo\n");
        out.Close();
    }
    EXPECT_EQ(m_machine.readFile(kFile), "one\r\ntwo\r\n");
}

}  // namespace
