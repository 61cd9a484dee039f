// In-use files: share modes decide which opens, renames and deletions may coexist, in this
// process and across processes; a running program's image cannot be deleted or written but
// can be read and renamed.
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

// The platform's rule: a second open coexists with the first only when each one's access
// (reading, writing, deleting) is shared by the other.
DWORD sharedFor(DWORD access)
{
    return ((access & GENERIC_READ) ? FILE_SHARE_READ : 0) | ((access & GENERIC_WRITE) ? FILE_SHARE_WRITE : 0) |
           ((access & DELETE) ? FILE_SHARE_DELETE : 0);
}

bool compatible(DWORD firstAccess, DWORD firstShare, DWORD secondAccess, DWORD secondShare)
{
    return (sharedFor(secondAccess) & ~firstShare) == 0 && (sharedFor(firstAccess) & ~secondShare) == 0;
}

constexpr DWORD kAccesses[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, DELETE, GENERIC_READ | DELETE,
                               GENERIC_READ | GENERIC_WRITE | DELETE};

TEST(Sharing, SecondOpensFollowTheShareModesOfBoth)
{
    TestMachine machine(TestMachine::Options{{}, false});
    machine.writeFile("C:\\f.txt", "x");
    // Every access with every share mode, against every other.
    for (DWORD firstAccess : kAccesses) {
        for (DWORD first = 0; first <= 7; ++first) {
            HANDLE a = openShared("C:\\f.txt", firstAccess, first);
            ASSERT_NE(a, INVALID_HANDLE_VALUE);
            for (DWORD secondAccess : kAccesses) {
                for (DWORD second = 0; second <= 7; ++second) {
                    SCOPED_TRACE(testing::Message() << std::hex << "first access " << firstAccess << " share " << first
                                                    << ", second access " << secondAccess << " share " << second);
                    SetLastError(kSentinel);
                    HANDLE b = openShared("C:\\f.txt", secondAccess, second);
                    EXPECT_EQ(b != INVALID_HANDLE_VALUE, compatible(firstAccess, first, secondAccess, second));
                    if (b == INVALID_HANDLE_VALUE) {
                        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
                    } else {
                        CloseHandle(b);
                    }
                }
            }
            CloseHandle(a);
        }
    }
}

TEST(Sharing, RenamesAndDeletionsNeedDeleteSharing)
{
    TestMachine machine;
    for (DWORD share = 0; share <= 7; ++share) {
        SCOPED_TRACE(testing::Message() << "held with share " << share);
        machine.writeFile("C:\\held.txt", "x");
        HANDLE file = openShared("C:\\held.txt", GENERIC_READ, share);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const bool shared = (share & FILE_SHARE_DELETE) != 0;

        SetLastError(kSentinel);
        EXPECT_EQ(MoveFileA("C:\\held.txt", "C:\\moved.txt"), shared ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), shared ? kSentinel : static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        const char* current = shared ? "C:\\moved.txt" : "C:\\held.txt";

        SetLastError(kSentinel);
        EXPECT_EQ(DeleteFileA(current), shared ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), shared ? kSentinel : static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        CloseHandle(file);
        DeleteFileA(current);
        EXPECT_FALSE(machine.exists(current));
    }
}

TEST(Sharing, AFileInUseCannotBeReplacedWhateverItShares)
{
    TestMachine machine;
    // No holder at all, then holders with ever more sharing.
    for (DWORD share : {kSentinel, static_cast<DWORD>(0), static_cast<DWORD>(FILE_SHARE_READ), static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_DELETE),
                        static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
        const bool held = share != kSentinel;
        SCOPED_TRACE(held ? testing::Message() << "target held with share " << share : testing::Message() << "target not held");
        machine.writeFile("C:\\target.txt", "old");
        machine.writeFile("C:\\new.txt", "new");
        HANDLE holder = held ? openShared("C:\\target.txt", GENERIC_READ, share) : INVALID_HANDLE_VALUE;
        ASSERT_EQ(holder != INVALID_HANDLE_VALUE, held);
        SetLastError(kSentinel);
        EXPECT_EQ(MoveFileExA("C:\\new.txt", "C:\\target.txt", MOVEFILE_REPLACE_EXISTING), held ? FALSE : TRUE);
        EXPECT_EQ(GetLastError(), held ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : kSentinel);
        EXPECT_EQ(machine.readFile("C:\\target.txt"), held ? "old" : "new");
        // Without the flag an existing name is never replaced.
        machine.writeFile("C:\\new.txt", "newer");
        SetLastError(kSentinel);
        EXPECT_FALSE(MoveFileA("C:\\new.txt", "C:\\target.txt"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        if (held) {
            CloseHandle(holder);
        }
        DeleteFileA("C:\\target.txt");
        DeleteFileA("C:\\new.txt");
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

TEST(Sharing, ARunningProgramsImageCanBeReadAndRenamedButNotDeletedOrWritten)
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
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        errno = 0;
        EXPECT_EQ(_unlink("C:\\prog.exe"), -1);
        EXPECT_EQ(errno, EACCES);
        SetLastError(kSentinel);
        EXPECT_EQ(openShared("C:\\prog.exe", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        // Reading a running program with read sharing is allowed, and so is renaming it.
        HANDLE reader = openShared("C:\\prog.exe", GENERIC_READ, FILE_SHARE_READ);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        CloseHandle(reader);
        EXPECT_TRUE(MoveFileA("C:\\prog.exe", "C:\\renamed.exe"));
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteFileA("C:\\renamed.exe"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Replacing it deletes it: refused the same way, and it stays.
        machine.writeFile("C:\\other.exe", "other");
        SetLastError(kSentinel);
        EXPECT_FALSE(MoveFileExA("C:\\other.exe", "C:\\renamed.exe", MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_TRUE(machine.exists("C:\\other.exe"));
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(DeleteFileA("C:\\renamed.exe"));
}

} // namespace
