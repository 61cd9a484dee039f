// CFileFind over the platform's searches: dot entries, what each entry reports, and the last
// entry still readable after the search says it is done.
#include "afx/core/FileFind.h"
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class FileFindTest : public ::testing::Test {
protected:
    // Builds the three entries the folder search must find: a 7-byte file, an empty file and a
    // subfolder.
    void SetUp() override
    {
        m_scratch.writeFile("Kit\\Vantrel.exe", "program");
        m_scratch.writeFile("Kit\\readme", "");
        m_scratch.makeFolder("Kit\\Lang");
    }
    Scratch m_scratch;
};

TEST_F(FileFindTest, AFolderSearchGivesTheDotsFirstThenEveryEntryOnce)
{
    CFileFind finder;
    BOOL working = finder.FindFile((m_scratch.path("Kit") + "\\*.*").c_str());
    ASSERT_TRUE(working);
    std::string dots;
    std::set<std::string> entries;
    // FindNextFile loads the next entry and answers whether one more follows, so each entry is
    // read after the call and the last one is read on the pass where working turns FALSE.
    while (working) {
        working = finder.FindNextFile();
        const std::string name = finder.GetFileName().GetString();
        if (finder.IsDots()) {
            EXPECT_TRUE(entries.empty()) << name << " after other entries";
            dots += name + " ";
            continue;
        }
        // Folders are written as "name/" and files as "name:length"; a set is used, so the order
        // of the entries does not matter.
        std::string entry = name + (finder.IsDirectory() ? "/" : ":" + std::to_string(finder.GetLength()));
        entry += finder.GetFilePath() == m_scratch.path("Kit\\" + name).c_str() ? " path" : " wrong path";
        entry += " title=" + std::string(finder.GetFileTitle().GetString());
        entries.insert(entry);
    }
    std::string seen;
    for (const std::string& entry : entries) {
        seen += entry + ", ";
    }
    // The expectations are checked only when recordCase answers true.
    if (recordCase("entries", dots, seen)) {
        EXPECT_EQ(dots, ". .. ");
        EXPECT_EQ(entries, (std::set<std::string>{"Lang/ path title=Lang", "Vantrel.exe:7 path title=Vantrel", "readme:0 path title=readme"}));
    }
    // The search is done, and its last entry can still be read.
    const bool lastReadable = !finder.GetFileName().IsEmpty();
    // Calling again after the search has ended must still answer FALSE.
    const BOOL more = finder.FindNextFile();
    if (recordCase("after the end", lastReadable, more)) {
        EXPECT_TRUE(lastReadable);
        EXPECT_FALSE(more);
    }
}

TEST_F(FileFindTest, ASearchThatMatchesNothingSaysWhy)
{
    struct Row {
        const char* label;
        const char* pattern;
        DWORD error;
    };
    const Row rows[] = {
        {"no match", "Kit\\*.doc", ERROR_FILE_NOT_FOUND},
        {"missing folder", "None\\*.*", ERROR_PATH_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CFileFind finder;
        // The error is cleared first so that the value read afterwards can only come from
        // FindFile.
        SetLastError(0);
        const BOOL found = finder.FindFile(m_scratch.path(row.pattern).c_str());
        const DWORD error = GetLastError();
        if (recordCase(row.label, found, error)) {
            EXPECT_FALSE(found);
            EXPECT_EQ(error, row.error);
        }
    }
}

} // namespace
