// The buffer rules of the name, folder and environment functions, checked against pre-filled
// buffers whatever the names on this system are.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Set as the last error before each call, so a failing call that sets no error of its own leaves
// this value to be seen.
constexpr DWORD kSentinel = 0xdeadbeef;

TEST(System, GetUserNameReportsTheSizeWithItsTerminator)
{
    Scratch scratch;
    char name[256];
    DWORD nameSize = sizeof name;
    // The first call, with 256 bytes, learns the real name; each row then offers a size relative
    // to its length, because the name differs between systems.
    ASSERT_TRUE(GetUserNameA(name, &nameSize));
    const DWORD length = static_cast<DWORD>(std::strlen(name));
    struct Row {
        const char* label;
        DWORD offered;
        BOOL succeeds;
    };
    // For a five-character name the rows offer 15, 6, 5 and 0 bytes, and only 15 and 6 are
    // expected to succeed.
    const Row rows[] = {
        {"roomy buffer", length + 10, TRUE},
        {"exact fit", length + 1, TRUE},
        {"no room for the terminator", length, FALSE},
        {"empty buffer", 0, FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[300];
        // The name fits in 256 bytes, so length + 10 stays under these 300; the 'X' fill lets
        // `untouched` show that a failed call wrote nothing.
        std::memset(buffer, 'X', sizeof buffer);
        DWORD size = row.offered;
        SetLastError(kSentinel);
        const BOOL succeeded = GetUserNameA(buffer, &size);
        // Read straight after the call; on success 0 is recorded instead, since the error then
        // says nothing.
        const DWORD error = GetLastError();
        const bool untouched = buffer[0] == 'X';
        // Sizes relative to the name, which differs between systems.
        if (!recordCase(row.label, succeeded, succeeded ? 0 : error, static_cast<long>(size) - static_cast<long>(length), untouched)) {
            continue;
        }
        EXPECT_EQ(succeeded, row.succeeds);
        // Every row expects length + 1: on success it is the count written with its terminator, on
        // failure the size needed, so both come to the same number.
        EXPECT_EQ(size, length + 1);
        if (row.succeeds) {
            EXPECT_STREQ(buffer, name);
        } else {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_TRUE(untouched);
        }
    }
}

TEST(System, GetComputerNameReportsTheLengthOrTheSizeNeeded)
{
    Scratch scratch;
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    DWORD size = sizeof buffer;
    // Unlike GetUserNameA, success is expected to report the length without the terminator.
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    const DWORD length = static_cast<DWORD>(std::strlen(buffer));
    if (recordCase("roomy buffer", size - length)) {
        EXPECT_EQ(size, length); // without the terminator
    }
    // Offering exactly the length leaves no room for the terminator; a seven-character name
    // offered 7 is expected to fail with ERROR_BUFFER_OVERFLOW and report 8. That is a different
    // error from GetUserNameA's.
    size = length;
    SetLastError(kSentinel);
    // The buffer still holds the name from the first call, so no untouched check is made here.
    const BOOL fitted = GetComputerNameA(buffer, &size);
    const DWORD error = GetLastError();
    if (recordCase("no room for the terminator", fitted, error, size - length)) {
        EXPECT_FALSE(fitted);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
        EXPECT_EQ(size, length + 1); // with it
    }
}

TEST(System, FolderFunctionsFollowOneBufferRule)
{
    Scratch scratch;
    using Getter = UINT (*)(LPSTR, UINT);
    struct Row {
        const char* label;
        Getter get;
        bool trailingBackslash;
    };
    // GetTempPathA takes the size first; this captureless lambda swaps the arguments to match
    // Getter and converts to that function pointer.
    auto temp = [](LPSTR buffer, UINT size) -> UINT { return GetTempPathA(size, buffer); };
    const Row rows[] = {
        {"Windows folder", GetWindowsDirectoryA, false},
        {"system folder", GetSystemDirectoryA, false},
        {"temporary folder, with its backslash", temp, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[MAX_PATH];
        std::memset(buffer, 'X', sizeof buffer);
        // With the full MAX_PATH the result is the length without the terminator, checked against
        // path.size().
        const UINT length = row.get(buffer, MAX_PATH);
        const std::string path = buffer;
        std::memset(buffer, 'X', sizeof buffer);
        // Offers exactly `length`, one byte short of the terminator; for "C:\\Windows", 10 bytes,
        // the call is expected to return 11 and leave buffer[0] as 'X'.
        const UINT needed = row.get(buffer, length);
        const bool untouched = buffer[0] == 'X';
        const bool trailing = !path.empty() && path.back() == '\\';
        if (!recordCase(row.label, length == path.size(), static_cast<long>(needed) - static_cast<long>(length), untouched, trailing)) {
            continue;
        }
        EXPECT_EQ(length, path.size());
        EXPECT_EQ(needed, length + 1); // too small: the size needed
        EXPECT_TRUE(untouched);
        EXPECT_EQ(trailing, row.trailingBackslash);
    }
}

TEST(System, ExpandEnvironmentStringsLeavesWhatItCannotExpand)
{
    Scratch scratch;
    struct Row {
        const char* label;
        const char* source;
        const char* expected;
    };
    // The unchanged rows require that an unknown or empty %…% pair is copied whole and that
    // scanning goes on after its closing percent, so the percent is never reused to open a known
    // name.
    const Row rows[] = {
        {"system value", "%ProgramFiles%", "C:\\Program Files"},
        {"names in any case", "%programfiles%\\x", "C:\\Program Files\\x"},
        {"unknown name stays", "%NoSuchName%", "%NoSuchName%"},
        {"lone percent stays", "50% off", "50% off"},
        {"doubled percent stays", "%%", "%%"},
        {"percent before a reference", "%%SystemRoot%", "%%SystemRoot%"},
        {"reference after an unknown one", "%NoSuchName%SystemRoot%", "%NoSuchName%SystemRoot%"},
        {"empty text", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        char buffer[MAX_PATH];
        // The result counts the terminator, so "C:\\Program Files" (16 characters) is expected to
        // give 17.
        const DWORD needed = ExpandEnvironmentStringsA(row.source, buffer, sizeof buffer);
        if (!recordCase(row.label, needed, buffer)) {
            continue;
        }
        EXPECT_STREQ(buffer, row.expected);
        EXPECT_EQ(needed, std::strlen(row.expected) + 1);
    }
    // A buffer too small: the size needed. What the buffer then holds is not promised.
    char small[4];
    const DWORD needed = ExpandEnvironmentStringsA("%ProgramFiles%", small, sizeof small);
    if (recordCase("buffer too small", needed)) {
        // sizeof of a string literal includes its terminator, so this is 17.
        EXPECT_EQ(needed, sizeof "C:\\Program Files");
    }
}

TEST(System, GetModuleFileNameCutsTheNameToASmallBuffer)
{
    Scratch scratch;
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // The name must be longer than 8 characters so that the 8-byte call truncates it.
    ASSERT_GT(length, 8u);
    char small[8];
    SetLastError(kSentinel);
    const DWORD cut = GetModuleFileNameA(nullptr, small, sizeof small);
    const DWORD error = GetLastError();
    // strnlen keeps the read within the 8 bytes in case the truncated buffer holds no terminator.
    const std::string kept(small, strnlen(small, sizeof small));
    // The call is expected to return 8 (the whole buffer) with ERROR_INSUFFICIENT_BUFFER and keep
    // 7 characters, so the eighth byte holds the terminator.
    if (recordCase("eight bytes", cut, error, kept == std::string(buffer, 7))) {
        EXPECT_EQ(cut, static_cast<DWORD>(sizeof small));
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(kept, std::string(buffer, 7));
    }
}

TEST(System, LanguageNamesAreThePlatforms)
{
    Scratch scratch;
    struct Row {
        WORD language;
        const char* name;
    };
    for (const Row& row : {Row{0x0407, "German (Germany)"}, Row{0x0409, "English (United States)"}}) {
        char buffer[260];
        // The returned length excludes the terminator and is compared with strlen of the expected
        // name.
        const DWORD length = VerLanguageNameA(row.language, buffer, sizeof buffer);
        // The id is recorded as decimal text, so 0x0409 is recorded as "1033".
        if (recordCase(std::to_string(row.language), length, buffer)) {
            EXPECT_EQ(length, std::strlen(row.name));
            EXPECT_STREQ(buffer, row.name);
        }
    }
    // A buffer too small gets what fits, and the result says how much the name needs.
    char small[4];
    const DWORD needed = VerLanguageNameA(0x0409, small, sizeof small);
    // The 4-byte buffer is expected to hold "Eng" and its terminator, while the result, greater
    // than 4, gives the full name's length.
    const std::string kept(small, strnlen(small, sizeof small));
    if (recordCase("buffer too small", needed, kept)) {
        EXPECT_GT(needed, static_cast<DWORD>(sizeof small));
        EXPECT_EQ(kept, "Eng");
    }
}

} // namespace
