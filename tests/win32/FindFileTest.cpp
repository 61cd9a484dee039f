// File searches: order, "." and "..", masks, and the end of a search.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set as the last error before a call, so a value that comes back unchanged shows the call set no
// error of its own.
constexpr DWORD kSentinel = 0xdeadbeef;

// One entry a search yielded; size keeps only the low 32 bits of the file size, which covers the
// small files SetUp writes.
struct Found {
    std::string name;
    DWORD attributes;
    DWORD size;
};

// Every entry a search yields, or the error of the first call.
std::vector<Found> searchAll(const std::string& pattern, DWORD* error = nullptr)
{
    // Entries in the order the search gives them; it stays empty when the first call fails.
    std::vector<Found> found;
    WIN32_FIND_DATAA data;
    // The record is filled with a non-zero pattern so a field the call leaves untouched cannot
    // pass for a zero it never wrote.
    std::memset(&data, 0xAB, sizeof data);
    // Set before FindFirstFileA so the error read on failure can only have come from that call.
    SetLastError(kSentinel);
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    // A failed first call returns an empty vector, with the error written only when the caller
    // passed somewhere to put it; a search that matches nothing and one that fails outright both
    // come back empty.
    if (search == INVALID_HANDLE_VALUE) {
        if (error) {
            *error = GetLastError();
        }
        return found;
    }
    // The first entry comes from FindFirstFileA itself, so the body runs once before FindNextFileA
    // is first called.
    do {
        found.push_back({data.cFileName, data.dwFileAttributes, data.nFileSizeLow});
    } while (FindNextFileA(search, &data));
    // The loop stops as soon as FindNextFileA returns false; this checks that it stopped because
    // the entries ran out and not on some other error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return found;
}

// Keeps the entries' order so callers can compare whole sequences.
std::vector<std::string> names(const std::vector<Found>& found)
{
    std::vector<std::string> out;
    for (const Found& f : found) {
        out.push_back(f.name);
    }
    return out;
}

// Each test gets its own Scratch; SetUp fills folder F with four files of 5, 1, 2 and 0 bytes and
// one empty subfolder.
class FindFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.writeFile("F\\b.txt", "12345");
        scratch.writeFile("F\\A.TXT", "1");
        scratch.writeFile("F\\link.txt", "22");
        scratch.writeFile("F\\readme", "");
        scratch.makeFolder("F\\sub");
    }
    Scratch scratch;
};

TEST_F(FindFile, ListsDotEntriesFirstThenNamesInFoldedOrder)
{
    // Folded order puts "A.TXT" before "b.txt" because 'a' sorts before 'b' once case is ignored.
    std::vector<Found> found = searchAll(scratch.path("F\\*"));
    std::string seen;
    for (const Found& entry : found) {
        // Each entry is turned into name:attributes:size, so the recorded text holds everything
        // the expectations look at.
        seen += entry.name + ":" + std::to_string(entry.attributes) + ":" + std::to_string(entry.size) + " ";
    }
    // The expectations run only when recordCase returns true.
    if (recordCase("entries", seen)) {
        EXPECT_EQ(names(found), (std::vector<std::string>{".", "..", "A.TXT", "b.txt", "link.txt", "readme", "sub"}));
        ASSERT_EQ(found.size(), 7u);
        EXPECT_EQ(found[0].attributes & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        EXPECT_EQ(found[1].attributes & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        // Index 3 is b.txt, written with "12345", so 5 bytes.
        EXPECT_EQ(found[3].size, 5u);
        // The subfolder must carry the directory bit and no other attribute.
        EXPECT_EQ(found[6].attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    }
}

TEST_F(FindFile, MasksMatchThePlatformsWay)
{
    struct Row {
        const char* label;
        const char* pattern;
        std::vector<std::string> names;
    };
    // "f\\*.TXT" spells the folder in lower case and still finds F; "F\\readme.*" matches a name
    // that has no dot at all; a pattern without wildcards, such as "F", yields just the entry it
    // names.
    const Row rows[] = {
        {"star dot star is everything", "F\\*.*", {".", "..", "A.TXT", "b.txt", "link.txt", "readme", "sub"}},
        {"extension in other case", "f\\*.TXT", {"A.TXT", "b.txt", "link.txt"}},
        {"question mark is one character", "F\\?.txt", {"A.TXT", "b.txt"}},
        {"name dot star matches a name without a dot", "F\\readme.*", {"readme"}},
        {"plain name finds the entry itself", "F\\SUB", {"sub"}},
        {"the folder itself", "F", {"F"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A failed search gives an empty list here, so a row that should match but errors shows up
        // as a wrong list of names.
        const std::vector<std::string> found = names(searchAll(scratch.path(row.pattern)));
        std::string seen;
        for (const std::string& name : found) {
            seen += name + " ";
        }
        if (recordCase(row.label, seen)) {
            EXPECT_EQ(found, row.names);
        }
    }
}

TEST_F(FindFile, ADriveRootHasNoDotEntries)
{
    // A drive root has no parent, so the search is expected to begin with a real name and contain
    // no "..".
    std::vector<std::string> found = names(searchAll("C:\\*"));
    // front() is read only when the list is non-empty, so an empty result is recorded without
    // touching it.
    if (recordCase("first entry and dot-dot count", found.empty() ? "(none)" : found.front(), std::count(found.begin(), found.end(), ".."))) {
        ASSERT_FALSE(found.empty());
        EXPECT_NE(found.front(), ".");
        EXPECT_EQ(std::count(found.begin(), found.end(), ".."), 0);
    }
}

TEST_F(FindFile, FailuresNameWhatIsMissing)
{
    struct Row {
        const char* label;
        const char* pattern;
        DWORD error;
    };
    // "F\\b.txt\\*" treats a file as a folder and must fail with ERROR_INVALID_NAME, not
    // ERROR_PATH_NOT_FOUND; "F\\" names the folder with no mask after it.
    const Row rows[] = {
        {"nothing matches", "F\\*.doc", ERROR_FILE_NOT_FOUND},
        {"missing folder", "None\\*", ERROR_PATH_NOT_FOUND},
        {"a file as folder", "F\\b.txt\\*", ERROR_INVALID_NAME},
        {"trailing separator, no mask", "F\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // searchAll writes the error only when FindFirstFileA fails, so a search that succeeds
        // leaves it at 0.
        DWORD error = 0;
        const bool none = searchAll(scratch.path(row.pattern), &error).empty();
        if (recordCase(row.label, none, error)) {
            EXPECT_TRUE(none);
            EXPECT_EQ(error, row.error);
        }
    }
}

// Checks that a handle value does not stay usable once FindClose has released it.
TEST_F(FindFile, AClosedSearchHandleIsInvalid)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(scratch.path("F\\*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
    // Set after the first FindClose, so whatever nextError holds is down to FindNextFileA alone.
    SetLastError(kSentinel);
    const BOOL next = FindNextFileA(search, &data);
    // Read before the second FindClose, which sets the last error again.
    const DWORD nextError = GetLastError();
    const BOOL closed = FindClose(search);
    const DWORD closeError = GetLastError();
    if (recordCase("next and close after close", next, nextError, closed, closeError)) {
        EXPECT_FALSE(next);
        EXPECT_EQ(nextError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(closed);
        EXPECT_EQ(closeError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

} // namespace
