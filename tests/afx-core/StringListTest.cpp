/*
 * Tests CStringList, a doubly linked list of CStrings walked by POSITION, and the framework's
 * exceptions, which are thrown and caught as pointers and freed with Delete. Contents starts at
 * GetHeadPosition and calls GetNext, which returns the current string and moves pos on, until pos
 * becomes nullptr.
 */
#include "afx/core/Exceptions.h"
#include "afx/core/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        out.push_back(list.GetNext(pos).GetString());
    }
    return out;
}

TEST(CStringList, KeepsOrderAcrossBlocks)
{
    // A block size of 2 makes the list allocate several blocks.
    for (INT_PTR blockSize : {1, 2, 10}) {
        // Seven strings with block sizes of 1, 2 and 10 must come back in the same order and with
        // the same count.
        CStringList list(blockSize);
        EXPECT_TRUE(list.IsEmpty());
        std::vector<std::string> expected;
        for (int i = 0; i < 7; ++i) {
            expected.push_back("path " + std::to_string(i));
            list.AddTail(expected.back().c_str());
        }
        EXPECT_EQ(list.GetCount(), 7) << blockSize;
        EXPECT_FALSE(list.IsEmpty());
        EXPECT_EQ(Contents(list), expected) << blockSize;
        EXPECT_EQ(list.GetHead(), "path 0");
        EXPECT_EQ(list.GetTail(), "path 6");
    }
}

TEST(CStringList, RemovesAndReusesNodes)
{
    CStringList list(3);
    list.AddTail("b");
    list.AddHead("a");
    list.AddTail("c");
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "c");
    list.AddTail("d");
    // Find gives the POSITION of "d", so "x" goes between "b" and "d".
    list.InsertBefore(list.Find("d"), "x");
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"b", "x", "d"}));
    list.RemoveAt(list.Find("x"));
    EXPECT_EQ(Contents(list), (std::vector<std::string>{"b", "d"}));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // After RemoveAll the head position is nullptr, and the list takes new strings again
    // afterwards.
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail("again");
    EXPECT_EQ(Contents(list), std::vector<std::string>{"again"});
}

TEST(CStringList, StoresCopiesOfTheStrings)
{
    CStringList list;
    char buffer[] = "C:\\one";
    list.AddTail(buffer);
    // Changing the caller's buffer after AddTail must not change the string stored in the list.
    buffer[3] = 'X';
    EXPECT_EQ(list.GetHead(), "C:\\one");
}

TEST(FrameworkExceptions, AreThrownAndCaughtByPointer)
{
    bool caught = false;
    try {
        AfxThrowMemoryException();
    } catch (CMemoryException* e) {
        caught = true;
        char text[64];
        // GetErrorMessage must answer TRUE when it writes into a 64-byte buffer.
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        e->Delete();
    }
    EXPECT_TRUE(caught);
    caught = false;
    try {
        AfxThrowFileException(CFileException::sharingViolation, 32, "C:\\x.ini");
    } catch (CFileException* e) {
        caught = true;
        EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
        // The second argument of AfxThrowFileException comes back as m_lOsError, and the third as
        // m_strFileName.
        EXPECT_EQ(e->m_lOsError, 32);
        EXPECT_EQ(e->m_strFileName, "C:\\x.ini");
        e->Delete();
    }
    EXPECT_TRUE(caught);
}

}  // namespace
