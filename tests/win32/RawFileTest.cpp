// CreateFileA dispositions, reading, writing, seeking and sizes through raw handles.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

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
        TestMachine machine;
        if (row.fileExists) {
            machine.writeFile("C:\\f.txt", "old");
            if (row.readOnly) {
                ASSERT_TRUE(SetFileAttributesA("C:\\f.txt", FILE_ATTRIBUTE_READONLY));
            }
        }
        SetLastError(kSentinel);
        HANDLE file = CreateFileA("C:\\f.txt", row.access, 0, nullptr, row.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        EXPECT_EQ(GetLastError(), row.lastError);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        if (row.contentAfter) {
            EXPECT_EQ(machine.readFile("C:\\f.txt"), row.contentAfter);
        } else {
            EXPECT_FALSE(machine.exists("C:\\f.txt"));
        }
    }
}

TEST(RawFile, OpeningAFolderIsDenied)
{
    TestMachine machine;
    SetLastError(kSentinel);
    EXPECT_EQ(CreateFileA("C:\\Windows", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(RawFile, ReadsWritesSeeksAndSizes)
{
    TestMachine machine;
    HANDLE file = CreateFileA("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = kSentinel;
    ASSERT_TRUE(WriteFile(file, "abcdef", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    DWORD high = kSentinel;
    EXPECT_EQ(GetFileSize(file, &high), 6u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 2u);
    char buffer[8] = {};
    DWORD read = kSentinel;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "cdef");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    SetLastError(kSentinel);
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 6u); // unchanged by the failed seek
    EXPECT_TRUE(CloseHandle(file));
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(RawFile, AHandleOpenedForReadingCannotWrite)
{
    TestMachine machine;
    machine.writeFile("C:\\r.txt", "x");
    HANDLE file = CreateFileA("C:\\r.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = kSentinel;
    SetLastError(kSentinel);
    EXPECT_FALSE(WriteFile(file, "y", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(written, 0u);
    CloseHandle(file);
    EXPECT_EQ(machine.readFile("C:\\r.txt"), "x");
}

TEST(RawFile, CreationAttributesAreKept)
{
    TestMachine machine;
    HANDLE file = CreateFileA("C:\\h.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesA("C:\\h.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

} // namespace
