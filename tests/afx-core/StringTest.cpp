/*
 * Tests CString's byte-level behaviour: Find from a start index, searches for one character, Left,
 * Mid and Right with counts out of range, trimming, comparison, GetBuffer with ReleaseBuffer,
 * building and formatting, and in-place edits. Most tests are tables of cases, each carrying a
 * label that is printed when it fails.
 */
#include "afx/core/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FindCase {
    const char* label;
    const char* text;
    const char* sub;
    int start;
    int expected;
};

TEST(CStringFind, FindsSubstringsFromAStartByteExactly)
{
    // A start equal to the length still finds the empty string there (3 for "abc"), while a start
    // past the end or below zero gives -1.
    const FindCase cases[] = {
        {"at start", "abcabc", "abc", 0, 0},
        {"from one", "abcabc", "abc", 1, 3},
        {"absent", "abcabc", "abd", 0, -1},
        {"case matters", "Folder\\File", "file", 0, -1},
        {"start at end", "abc", "", 3, 3},
        {"start past end", "abc", "a", 4, -1},
        {"negative start", "abc", "a", -1, -1},
        {"high byte", "caf\xe9|x", "\xe9|", 0, 3},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(CString(c.text).Find(c.sub, c.start), c.expected) << c.label;
    }
}

TEST(CStringFind, CharacterSearchesAndReverseFind)
{
    const CString path("C:\\Program Files\\App\\");
    EXPECT_EQ(path.Find('\\'), 2);
    // "Program Files" takes indexes 3 to 15, so the next backslash is at 16; the last one is at
    // 20, one below the length of 21.
    EXPECT_EQ(path.Find('\\', 3), 16);
    EXPECT_EQ(path.Find('\\', path.GetLength()), -1);
    EXPECT_EQ(path.ReverseFind('\\'), path.GetLength() - 1);
    EXPECT_EQ(path.ReverseFind('#'), -1);
    // The 'P' at index 3 comes before any 'A'.
    EXPECT_EQ(path.FindOneOf("PA"), 3);
}

TEST(CStringSlices, LeftMidRightClampOutOfRangeCounts)
{
    const CString s("abcdef");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "abcdef");
    EXPECT_EQ(s.Mid(4), "ef");
    EXPECT_EQ(s.Mid(2, 2), "cd");
    // Counts are clamped to what is there: Mid(5, 10) gives the one byte left, and Mid(-3, 2)
    // starts at 0.
    EXPECT_EQ(s.Mid(5, 10), "f");
    EXPECT_EQ(s.Mid(9), "");
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Right(2), "ef");
    EXPECT_EQ(s.Right(10), "abcdef");
}

TEST(CStringTrim, TrimsWhitespaceOrGivenBytes)
{
    struct Case {
        const char* label;
        const char* input;
        // Each trim takes its CString by value, so every case works on its own copy; the lambdas
        // capture nothing and so convert to plain function pointers.
        CString (*trim)(CString);
        const char* expected;
    } const cases[] = {
        {"right blanks", "  a b \t\r\n", [](CString s) { return s.TrimRight(); }, "  a b"},
        {"left blanks", " \t a b ", [](CString s) { return s.TrimLeft(); }, "a b "},
        {"both", "\n x \n", [](CString s) { return s.Trim(); }, "x"},
        {"right char", "C:\\dir\\\\", [](CString s) { return s.TrimRight('\\'); }, "C:\\dir"},
        {"right set", "name.;;..", [](CString s) { return s.TrimRight(".;"); }, "name"},
        {"all trimmed", "\\\\", [](CString s) { return s.TrimRight("\\"); }, ""},
        {"empty set keeps", "abc ", [](CString s) { return s.TrimRight(""); }, "abc "},
        {"left set", "xxyabc", [](CString s) { return s.TrimLeft("xy"); }, "abc"},
    };
    // An empty set trims nothing, and a set that matches every byte leaves an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(c.trim(CString(c.input)), c.expected) << c.label;
    }
}

TEST(CStringCompare, ComparisonsAreByteExact)
{
    EXPECT_TRUE(CString("[files]") == "[files]");
    EXPECT_FALSE(CString("[Files]") == "[files]");
    EXPECT_TRUE(CString("a") != CString("A"));
    // 'A' is 0x41 and 'a' is 0x61, so the upper-case string sorts first.
    EXPECT_TRUE(CString("A") < CString("a"));
    EXPECT_TRUE("abc" == CString("abc"));
    // High bytes compare above ASCII, as unsigned bytes.
    EXPECT_TRUE(CString("z") < CString("\xe9"));
    EXPECT_EQ(CString("Abc").CompareNoCase("aBC"), 0);
}

TEST(CStringBuffer, GetBufferAndReleaseBufferSetTheLength)
{
    CString s("abc");
    // GetBuffer(10) gives room for 10 bytes plus the terminator, hence the 11 given to snprintf;
    // ReleaseBuffer with no argument takes the length up to the first NUL, which is 7.
    char* buffer = s.GetBuffer(10);
    std::snprintf(buffer, 11, "%s", "0123456");
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_EQ(s, "0123456");
    // ReleaseBuffer(3) sets the length itself and cuts the text to "012".
    s.GetBuffer(0);
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "012");
}

TEST(CStringBuild, AppendingConcatenatingAndFormatting)
{
    CString s("Uninstall ");
    s += CString("Tidemark");
    s += ' ';
    s += "Notes";
    EXPECT_EQ(s, "Uninstall Tidemark Notes");
    EXPECT_EQ("Remove " + CString("x") + " from", "Remove x from");
    CString f;
    // "%%" in the format gives one '%', and a 5000-byte result shows that Format is not bound to a
    // small buffer.
    f.Format("%s=%d%%", "n", 42);
    EXPECT_EQ(f, "n=42%");
    CString longText;
    longText.Format("%s", std::string(5000, 'q').c_str());
    EXPECT_EQ(longText.GetLength(), 5000);
    EXPECT_EQ(s[0], 'U');
    // Indexing at the length returns the terminating NUL.
    EXPECT_EQ(s.GetAt(s.GetLength()), '\0');
    CString self("abc");
    self = self.GetString() + 1;  // assignment from its own buffer
    EXPECT_EQ(self, "bc");
}

TEST(CStringEdit, ReplaceRemoveInsertDelete)
{
    CString s("a%b%c");
    // Replace answers how many matches it replaced (2), and Remove how many bytes it took out (4,
    // one for each '%').
    EXPECT_EQ(s.Replace("%", "%%"), 2);
    EXPECT_EQ(s, "a%%b%%c");
    EXPECT_EQ(s.Remove('%'), 4);
    EXPECT_EQ(s, "abc");
    s.Insert(1, "XY");
    EXPECT_EQ(s, "aXYbc");
    s.Delete(1, 2);
    EXPECT_EQ(s, "abc");
    // An insert position past the end appends.
    s.Insert(99, '!');
    EXPECT_EQ(s, "abc!");
}

}  // namespace
