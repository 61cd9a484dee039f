// CreateFileA dispositions, reading, writing, seeking and sizes through raw handles.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Set as the last error before a call, so a value that comes back unchanged shows the call set no
// error of its own.
constexpr DWORD kSentinel = 0xdeadbeef;

// One CreateFileA case: how the file is before the call, the access and disposition passed, and
// what must be true afterwards.
struct DispositionRow {
    const char* label;
    bool fileExists;
    bool readOnly;
    DWORD access;
    DWORD disposition;
    bool opens;
    DWORD lastError;  // after the call, success or not
    const char* contentAfter; // nullptr: no file afterwards
};

TEST(RawFile, DispositionsAndAccessFollowThePlatform)
{
    // Succeeding with CREATE_ALWAYS or OPEN_ALWAYS on a file that exists still sets
    // ERROR_ALREADY_EXISTS; 9 is outside the five dispositions, so that row expects
    // ERROR_INVALID_PARAMETER.
    const DispositionRow rows[] = {
        {"create new, absent", false, false, GENERIC_WRITE, CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"create new, present", true, false, GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always, absent", false, false, GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"create always, present, emptied", true, false, GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing, absent", false, false, GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, present", true, false, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"open always, absent", false, false, GENERIC_READ, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open always, present", true, false, GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing, present", true, false, GENERIC_WRITE, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"truncate existing, absent", false, false, GENERIC_WRITE, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"write access to a read-only file", true, true, GENERIC_WRITE, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, "old"},
        {"read access to a read-only file", true, true, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"replacing a read-only file", true, true, GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_ACCESS_DENIED, "old"},
        {"unknown disposition", true, false, GENERIC_READ, 9, false, ERROR_INVALID_PARAMETER, "old"},
    };
    for (const DispositionRow& row : rows) {
        SCOPED_TRACE(row.label);
        // A fresh Scratch for each row, so no row sees the file an earlier row left behind.
        Scratch scratch;
        const std::string path = scratch.path("f.txt");
        if (row.fileExists) {
            scratch.writeFile("f.txt", "old");
            // Only a file that exists can be made read-only; rows with readOnly set all have
            // fileExists set as well.
            if (row.readOnly) {
                ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
            }
        }
        // Set just before the call, and the error is read right after it, before CloseHandle can
        // change the last error.
        SetLastError(kSentinel);
        HANDLE file = CreateFileA(path.c_str(), row.access, 0, nullptr, row.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        // The handle is closed before the file is read back, so the content seen is what the call
        // left, e.g. "" after CREATE_ALWAYS emptied "old".
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        const bool exists = scratch.exists("f.txt");
        // An absent file is recorded as "(none)", but its content is compared only in rows where
        // contentAfter is non-null.
        const std::string content = exists ? scratch.readFile("f.txt") : "(none)";
        // When recordCase returns false the row's expectations are skipped.
        if (!recordCase(row.label, file != INVALID_HANDLE_VALUE, error, content)) {
            continue;
        }
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        EXPECT_EQ(error, row.lastError);
        // Whether a file exists afterwards must agree with whether contentAfter is set; rows that
        // expect a failed open keep the old file and "old".
        EXPECT_EQ(exists, row.contentAfter != nullptr);
        if (row.contentAfter) {
            EXPECT_EQ(content, row.contentAfter);
        }
    }
}

TEST(RawFile, OpeningAFolderIsDenied)
{
    Scratch scratch;
    SetLastError(kSentinel);
    // scratch.path() with no name is opened as a folder here, with flags 0, and the open must fail
    // with ERROR_ACCESS_DENIED.
    HANDLE folder = CreateFileA(scratch.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = GetLastError();
    if (recordCase("folder", folder != INVALID_HANDLE_VALUE, error)) {
        EXPECT_EQ(folder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
}

TEST(RawFile, ReadsWritesSeeksAndSizes)
{
    Scratch scratch;
    // CREATE_NEW on a name not yet used in this Scratch, so the file starts empty and the write
    // below is its whole content.
    HANDLE file = CreateFileA(scratch.path("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = kSentinel;
    ASSERT_TRUE(WriteFile(file, "abcdef", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    // Preset so a call that left the high part unwritten would show, rather than a 0 passing by
    // chance.
    DWORD high = kSentinel;
    const DWORD size = GetFileSize(file, &high);
    if (recordCase("size", size, high)) {
        EXPECT_EQ(size, 6u);
        EXPECT_EQ(high, 0u);
    }
    // Moving -4 from the end of the 6-byte file lands at offset 2, which the call returns.
    const DWORD fromEnd = SetFilePointer(file, -4, nullptr, FILE_END);
    if (recordCase("seek from the end", fromEnd)) {
        EXPECT_EQ(fromEnd, 2u);
    }
    char buffer[8] = {};
    DWORD read = kSentinel;
    // The 8-byte buffer asks for more than is left, so the read returns the 4 bytes from offset 2,
    // "cdef", and the position ends at 6.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    if (recordCase("read to the end", std::string(buffer, read))) {
        EXPECT_EQ(std::string(buffer, read), "cdef");
    }
    // At the end a read succeeds with nothing.
    const BOOL atEnd = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    if (recordCase("read at the end", atEnd, read)) {
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(read, 0u);
    }
    SetLastError(kSentinel);
    // Seeking to -1 from the start fails; with no high part passed, INVALID_SET_FILE_POINTER alone
    // marks the failure, and the error says why.
    const DWORD negative = SetFilePointer(file, -1, nullptr, FILE_BEGIN);
    const DWORD negativeError = GetLastError();
    // A move of 0 from the current position reads the position without changing it; it must still
    // be 6, where the last read left it.
    const DWORD after = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (recordCase("seek before the start", negative, negativeError, after)) {
        EXPECT_EQ(negative, INVALID_SET_FILE_POINTER);
        EXPECT_EQ(negativeError, static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
        EXPECT_EQ(after, 6u); // unchanged by the failed seek
    }
    EXPECT_TRUE(CloseHandle(file));
    SetLastError(kSentinel);
    // The same handle value closed a second time must fail rather than close some other object.
    const BOOL closedAgain = CloseHandle(file);
    const DWORD closeError = GetLastError();
    if (recordCase("closing a closed handle", closedAgain, closeError)) {
        EXPECT_FALSE(closedAgain);
        EXPECT_EQ(closeError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// Checks that access asked for at open limits later calls on the handle, whatever the file itself
// would allow.
TEST(RawFile, AHandleOpenedForReadingCannotWrite)
{
    Scratch scratch;
    scratch.writeFile("r.txt", "x");
    HANDLE file = CreateFileA(scratch.path("r.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = kSentinel;
    SetLastError(kSentinel);
    const BOOL wrote = WriteFile(file, "y", 1, &written, nullptr);
    const DWORD error = GetLastError();
    // Closed before the file is read back, so content shows whether the refused write changed
    // anything.
    CloseHandle(file);
    const std::string content = scratch.readFile("r.txt");
    if (recordCase("write", wrote, error, written, content)) {
        EXPECT_FALSE(wrote);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(content, "x");
    }
}

TEST(RawFile, CreationAttributesAreKept)
{
    Scratch scratch;
    const std::string path = scratch.path("h.txt");
    // Hidden and system are asked for when the file is created; the expected value also holds the
    // archive bit, which was not passed.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (recordCase("hidden and system", attributes)) {
        EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    }
}

} // namespace
