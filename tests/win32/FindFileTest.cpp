// File searches: order, "." and "..", masks, reparse points, and the end of a search.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

struct Found {
    std::string name;
    DWORD attributes;
    DWORD size;
};

// Every entry a search yields, or the error of the first call.
std::vector<Found> searchAll(const char* pattern, DWORD* error = nullptr)
{
    std::vector<Found> found;
    WIN32_FIND_DATAA data;
    std::memset(&data, 0xAB, sizeof data);
    SetLastError(kSentinel);
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) {
        if (error) {
            *error = GetLastError();
        }
        return found;
    }
    do {
        found.push_back({data.cFileName, data.dwFileAttributes, data.nFileSizeLow});
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return found;
}

std::vector<std::string> names(const std::vector<Found>& found)
{
    std::vector<std::string> out;
    for (const Found& f : found) {
        out.push_back(f.name);
    }
    return out;
}

class FindFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.writeFile("C:\\F\\b.txt", "12345");
        machine.writeFile("C:\\F\\A.TXT", "1");
        machine.writeFile("C:\\F\\readme", "");
        machine.makeFolder("C:\\F\\sub");
        std::filesystem::create_symlink(machine.hostPath("C:\\F\\b.txt"), machine.hostPath("C:\\F") / "link.txt");
    }
    TestMachine machine;
};

TEST_F(FindFile, ListsDotEntriesFirstThenNamesInFoldedOrder)
{
    std::vector<Found> found = searchAll("C:\\F\\*");
    EXPECT_EQ(names(found), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "link.txt", "readme", "sub"}));
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[0].attributes & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(found[1].attributes & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(found[3].size, 5u);
    EXPECT_EQ(found[4].attributes & FILE_ATTRIBUTE_REPARSE_POINT, static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(found[6].attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FindFile, MasksMatchThePlatformsWay)
{
    struct Row {
        const char* label;
        const char* pattern;
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"star dot star is everything", "C:\\F\\*.*", {".", "..", "A.TXT", "b.txt", "link.txt", "readme", "sub"}},
        {"extension in other case", "C:\\f\\*.TXT", {"A.TXT", "b.txt", "link.txt"}},
        {"question mark is one character", "C:\\F\\?.txt", {"A.TXT", "b.txt"}},
        {"name dot star matches a name without a dot", "C:\\F\\readme.*", {"readme"}},
        {"plain name finds the entry itself", "C:\\F\\SUB", {"sub"}},
        {"the folder itself", "C:\\F", {"F"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(names(searchAll(row.pattern)), row.names);
    }
}

TEST_F(FindFile, ADriveRootHasNoDotEntries)
{
    std::vector<std::string> found = names(searchAll("C:\\*"));
    ASSERT_FALSE(found.empty());
    EXPECT_NE(found.front(), ".");
    EXPECT_EQ(std::count(found.begin(), found.end(), ".."), 0);
}

TEST_F(FindFile, FailuresNameWhatIsMissing)
{
    struct Row {
        const char* label;
        const char* pattern;
        DWORD error;
    };
    const Row rows[] = {
        {"nothing matches", "C:\\F\\*.doc", ERROR_FILE_NOT_FOUND},
        {"missing folder", "C:\\None\\*", ERROR_PATH_NOT_FOUND},
        {"a file as folder", "C:\\F\\b.txt\\*", ERROR_PATH_NOT_FOUND},
        {"trailing separator, no mask", "C:\\F\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        DWORD error = 0;
        EXPECT_TRUE(searchAll(row.pattern, &error).empty());
        EXPECT_EQ(error, row.error);
    }
}

TEST_F(FindFile, AClosedSearchHandleIsInvalid)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("C:\\F\\*", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
    SetLastError(kSentinel);
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

} // namespace
