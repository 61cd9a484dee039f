// The platform's file semantics on the machine, row by row: each case would come out
// differently under plain POSIX rules.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

class FileSemantics : public ::testing::Test {
protected:
    TestMachine machine;
};

TEST_F(FileSemantics, ReadOnlyFileCannotBeDeletedByEitherCall)
{
    machine.writeFile("C:\\ro.txt", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    // The attribute lives in the write bits, so host tools see it too.
    EXPECT_EQ(std::filesystem::status(machine.hostPath("C:\\ro.txt")).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);

    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    errno = 0;
    EXPECT_EQ(_unlink("C:\\ro.txt"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(machine.exists("C:\\ro.txt"));

    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
    EXPECT_FALSE(machine.exists("C:\\ro.txt"));
}

TEST_F(FileSemantics, RemoveDirectoryRefusesAFolderThatHoldsSomething)
{
    machine.writeFile("C:\\full\\inner.txt", "x");
    SetLastError(kSentinel);
    EXPECT_FALSE(RemoveDirectoryA("C:\\full"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(machine.exists("C:\\full\\inner.txt"));
}

TEST_F(FileSemantics, NamesResolveCaseInsensitivelyAndKeepTheirCaseOnCreate)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\MixedCase", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(machine.root() / "machine/drive_c/Program Files/MixedCase"));
    EXPECT_NE(GetFileAttributesA("c:\\PROGRAM FILES\\mixedcase"), INVALID_FILE_ATTRIBUTES);
    SetLastError(kSentinel);
    EXPECT_FALSE(CreateDirectoryA("C:\\program files\\MIXEDCASE", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

} // namespace
