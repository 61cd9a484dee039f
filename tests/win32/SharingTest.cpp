// In-use files: an open without read sharing excludes every other open and any deletion, in
// this process and across processes; a running program's image cannot be deleted.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "machine/Process.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

// Helper: opens args[0] with share mode args[1], says "ready", holds it until stdin closes.
int holdFile(const std::vector<std::string>& args)
{
    HANDLE file = CreateFileA(args.at(0).c_str(), GENERIC_READ, static_cast<DWORD>(std::stoul(args.at(1))), nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::printf("%s\n", file == INVALID_HANDLE_VALUE ? "failed" : "ready");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
const HelperRegistration g_holdFile("hold-file", holdFile);

// Helper: attaches as a program does at start, says "ready", runs until stdin closes.
int runAttached(const std::vector<std::string>&)
{
    machine::attachProcess();
    std::printf("ready\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
const HelperRegistration g_runAttached("run-attached", runAttached);

HANDLE openShared(const char* path, DWORD access, DWORD share)
{
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The rule the machine keeps: two opens coexist only when both share reading.
bool compatible(DWORD firstShare, DWORD secondShare)
{
    return (firstShare & FILE_SHARE_READ) && (secondShare & FILE_SHARE_READ);
}

TEST(Sharing, SecondOpensFollowTheShareModesOfBoth)
{
    TestMachine machine;
    machine.writeFile("C:\\f.txt", "x");
    const DWORD shares[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    for (DWORD first : shares) {
        for (DWORD second : shares) {
            SCOPED_TRACE(testing::Message() << "first share " << first << ", second share " << second);
            HANDLE a = openShared("C:\\f.txt", GENERIC_READ, first);
            ASSERT_NE(a, INVALID_HANDLE_VALUE);
            SetLastError(kSentinel);
            HANDLE b = openShared("C:\\f.txt", GENERIC_READ, second);
            EXPECT_EQ(b != INVALID_HANDLE_VALUE, compatible(first, second));
            if (b == INVALID_HANDLE_VALUE) {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            } else {
                CloseHandle(b);
            }
            CloseHandle(a);
        }
    }
}

TEST(Sharing, AnOpenFileCannotBeDeletedUntilClosed)
{
    TestMachine machine;
    machine.writeFile("C:\\f.txt", "x");
    for (DWORD share : {0u, static_cast<unsigned>(FILE_SHARE_READ)}) {
        SCOPED_TRACE(testing::Message() << "share " << share);
        HANDLE file = openShared("C:\\f.txt", GENERIC_READ, share);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteFileA("C:\\f.txt"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        errno = 0;
        EXPECT_EQ(_unlink("C:\\f.txt"), -1);
        EXPECT_EQ(errno, EACCES);
        CloseHandle(file);
    }
    EXPECT_TRUE(DeleteFileA("C:\\f.txt"));
}

TEST(Sharing, AFileHeldByAnotherProcessCannotBeOpenedOrDeleted)
{
    TestMachine machine;
    machine.writeFile("C:\\held.txt", "x");
    {
        ChildProcess child = ChildProcess::helper("hold-file", {"C:\\HELD.TXT", "0"});
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteFileA("C:\\held.txt"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(openShared("C:\\held.txt", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(machine.exists("C:\\held.txt"));
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(DeleteFileA("C:\\held.txt"));
}

TEST(Sharing, ARunningProgramsImageCannotBeDeleted)
{
    TestMachine machine;
    // A copy of this test program, run from inside the machine as a program would be.
    std::filesystem::copy_file(ChildProcess::self(), machine.hostPath("C:\\prog.exe"));
    std::filesystem::permissions(machine.hostPath("C:\\prog.exe"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    {
        ChildProcess child = ChildProcess::helper("run-attached", {}, machine.hostPath("C:\\prog.exe"));
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteFileA("C:\\prog.exe"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Reading a running program with read sharing is allowed, as on the platform.
        HANDLE reader = openShared("C:\\prog.exe", GENERIC_READ, FILE_SHARE_READ);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(DeleteFileA("C:\\prog.exe"));
}

} // namespace
