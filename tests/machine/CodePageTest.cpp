// ANSI code pages and UTF-8, and the case folding of names.
#include "machine/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, BytesConvertBothWays)
{
    struct Row {
        const char* label;
        unsigned codePage;
        std::string ansi;
        std::string utf8;
    };
    const Row rows[] = {
        {"ASCII passes", 1252, "C:\\Program Files", "C:\\Program Files"},
        {"Latin letter", 1252, "caf\xe9", "caf\xc3\xa9"},
        {"euro sign", 1252, "\x80", "\xe2\x82\xac"},
        {"kanji with trail byte 0x5C", 932, "\x95\x5c", "\xe8\xa1\xa8"},
        {"half-width katakana", 932, "\xb1", "\xef\xbd\xb1"},
        {"Cyrillic", 1251, "\xc4", "\xd0\x94"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(machine::ansiToUtf8(row.codePage, row.ansi), row.utf8);
        EXPECT_EQ(machine::utf8ToAnsi(row.codePage, row.utf8), row.ansi);
        auto strict = machine::ansiToUtf8Strict(row.codePage, row.ansi);
        ASSERT_TRUE(strict);
        EXPECT_EQ(*strict, row.utf8);
    }
}

TEST(CodePage, WhatACodePageLacksIsReplacedOrRefused)
{
    // 0x81 is undefined in 1252: window texts get the code point of the same value, paths refuse it.
    EXPECT_EQ(machine::ansiToUtf8(1252, "\x81"), "\xc2\x81");
    EXPECT_FALSE(machine::ansiToUtf8Strict(1252, "\x81"));
    // A lead byte without its trail byte.
    EXPECT_FALSE(machine::ansiToUtf8Strict(932, "a\x95"));
    // Characters the code page cannot hold become '?'.
    EXPECT_EQ(machine::utf8ToAnsi(1252, "a\xe8\xa1\xa8z"), "a?z");
}

TEST(CodePage, LeadBytesAreKnownPerCodePage)
{
    EXPECT_TRUE(machine::isLeadByte(932, 0x81));
    EXPECT_TRUE(machine::isLeadByte(932, 0xFC));
    EXPECT_FALSE(machine::isLeadByte(932, 0xA0));
    EXPECT_FALSE(machine::isLeadByte(932, 0x5C));
    EXPECT_FALSE(machine::isLeadByte(1252, 0x95));
}

TEST(CodePage, NamesFoldToUpperCaseBeyondAscii)
{
    EXPECT_EQ(machine::foldCase("Program Files"), "PROGRAM FILES");
    EXPECT_EQ(machine::foldCase("caf\xc3\xa9"), "CAF\xc3\x89");
    EXPECT_EQ(machine::foldCase("\xce\xb1\xce\xb2"), "\xce\x91\xce\x92"); // Greek
    EXPECT_EQ(machine::foldCase("\xe8\xa1\xa8"), "\xe8\xa1\xa8");       // no case
}

TEST(CodePage, Utf16RoundTrips)
{
    std::string text = "Caf\xc3\xa9 \xe8\xa1\xa8";
    std::string wide = machine::utf8ToUtf16(text);
    EXPECT_EQ(wide.size(), 12u); // six characters, two bytes each
    EXPECT_EQ(machine::utf16ToUtf8(wide), text);
}

} // namespace
