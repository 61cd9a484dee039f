// In-use files: an open without read sharing excludes every other open and any deletion, in
// this process and across processes; a running program's image cannot be deleted.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

// Helper: opens args[0] with share mode args[1], says "ready", holds it until stdin closes.
int holdFile(const std::vector<std::string>& args)
{
    HANDLE file = CreateFileA(args.at(0).c_str(), GENERIC_READ, static_cast<DWORD>(std::stoul(args.at(1))), nullptr,
                              OPEN_EXISTING, 0, nullptr);
    std::printf("%s\n", file == INVALID_HANDLE_VALUE ? "failed" : "ready");
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;
}
const HelperRegistration g_holdFile("hold-file", holdFile);

// Helper: attaches as a program does at start, says "ready", runs until stdin closes.
int runAttached(const std::vector<std::string>&)
{
    startAsProgram();
    std::printf("ready\n");
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;
}
const HelperRegistration g_runAttached("run-attached", runAttached);

HANDLE openShared(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The rule the machine keeps: two opens coexist only when both share reading.
bool compatible(DWORD firstShare, DWORD secondShare)
{
    return (firstShare & FILE_SHARE_READ) && (secondShare & FILE_SHARE_READ);
}

TEST(Sharing, SecondOpensFollowTheShareModesOfBoth)
{
    Scratch scratch;
    scratch.writeFile("f.txt", "x");
    const std::string path = scratch.path("f.txt");
    const DWORD shares[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    for (DWORD first : shares) {
        for (DWORD second : shares) {
            SCOPED_TRACE(testing::Message() << "first share " << first << ", second share " << second);
            HANDLE a = openShared(path, GENERIC_READ, first);
            ASSERT_NE(a, INVALID_HANDLE_VALUE);
            SetLastError(kSentinel);
            HANDLE b = openShared(path, GENERIC_READ, second);
            const DWORD error = GetLastError();
            if (b != INVALID_HANDLE_VALUE) {
                CloseHandle(b);
            }
            CloseHandle(a);
            const std::string label = "read share " + std::to_string(first) + " then read share " + std::to_string(second);
            if (!recordCase(label, b != INVALID_HANDLE_VALUE, b == INVALID_HANDLE_VALUE ? error : 0)) {
                continue;
            }
            EXPECT_EQ(b != INVALID_HANDLE_VALUE, compatible(first, second));
            if (b == INVALID_HANDLE_VALUE) {
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            }
        }
    }
}

TEST(Sharing, AnOpenFileCannotBeDeletedUntilClosed)
{
    Scratch scratch;
    scratch.writeFile("f.txt", "x");
    const std::string path = scratch.path("f.txt");
    for (DWORD share : {0u, static_cast<unsigned>(FILE_SHARE_READ)}) {
        SCOPED_TRACE(testing::Message() << "share " << share);
        HANDLE file = openShared(path, GENERIC_READ, share);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(path.c_str());
        const DWORD error = GetLastError();
        errno = 0;
        const int unlinked = _unlink(path.c_str());
        const int unlinkError = errno;
        CloseHandle(file);
        if (!recordCase("read share " + std::to_string(share), deleted, error, unlinked, unlinkError)) {
            continue;
        }
        EXPECT_FALSE(deleted);
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(unlinked, -1);
        EXPECT_EQ(unlinkError, EACCES);
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(Sharing, AFileHeldByAnotherProcessCannotBeOpenedOrDeleted)
{
    Scratch scratch;
    scratch.writeFile("held.txt", "x");
    const std::string path = scratch.path("held.txt");
    {
        ChildProcess child = scratch.startHelper("hold-file", {scratch.path("HELD.TXT"), "0"});
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(path.c_str());
        const DWORD deleteError = GetLastError();
        HANDLE opened = openShared(path, GENERIC_READ, FILE_SHARE_READ);
        const DWORD openError = GetLastError();
        if (recordCase("delete and open while held", deleted, deleteError, opened != INVALID_HANDLE_VALUE, openError)) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(deleteError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_EQ(opened, INVALID_HANDLE_VALUE);
            EXPECT_EQ(openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_TRUE(scratch.exists("held.txt"));
        }
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(Sharing, ARunningProgramsImageCannotBeDeleted)
{
    Scratch scratch;
    // A copy of this test program, run from the scratch folder as a program would be.
    scratch.copyTestProgram("prog.exe");
    const std::string path = scratch.path("prog.exe");
    {
        ChildProcess child = scratch.startHelper("run-attached", {}, "prog.exe");
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(path.c_str());
        const DWORD error = GetLastError();
        // Reading a running program with read sharing is allowed, as on the platform.
        HANDLE reader = openShared(path, GENERIC_READ, FILE_SHARE_READ);
        const bool read = reader != INVALID_HANDLE_VALUE;
        CloseHandle(reader);
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
        if (recordCase("delete and read while running", deleted, error, read)) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_TRUE(read);
        }
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

} // namespace
