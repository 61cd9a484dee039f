// In-use files: share modes decide which opens, renames and deletions may coexist, in this
// process and across processes; a running program's image cannot be deleted or written but
// can be read and renamed.
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Set before a call, so a last error that comes back unchanged shows the call set none.
constexpr DWORD kSentinel = 0xdeadbeef;

// Helper: opens args[0] with share mode args[1], says "ready", holds it until stdin closes.
int holdFile(const std::vector<std::string>& args)
{
    // The share mode is args[1] read as a decimal number; the handle stays open while
    // waitForEndOfInput blocks.
    HANDLE file = CreateFileA(args.at(0).c_str(), GENERIC_READ, static_cast<DWORD>(std::stoul(args.at(1))), nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // Prints "failed" and still waits when the open fails, so the parent reads a line either way
    // and can tell the two apart.
    std::printf("%s\n", file == INVALID_HANDLE_VALUE ? "failed" : "ready");
    // Flushed so the parent's readLine gets the line while this process is blocked waiting for
    // input.
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;
}
// The name "hold-file" is what startHelper is given to run this helper.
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

// Only opens files that exist; the share mode is the third argument.
HANDLE openShared(const std::string& path, DWORD access, DWORD share)
{
    return CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// The platform's rule: a second open coexists with the first only when each one's access
// (reading, writing, deleting) is shared by the other.
DWORD sharedFor(DWORD access)
{
    // Maps each access right to the share bit the other open must grant, e.g. GENERIC_READ |
    // DELETE needs FILE_SHARE_READ | FILE_SHARE_DELETE.
    return ((access & GENERIC_READ) ? FILE_SHARE_READ : 0) | ((access & GENERIC_WRITE) ? FILE_SHARE_WRITE : 0) |
           ((access & DELETE) ? FILE_SHARE_DELETE : 0);
}

bool compatible(DWORD firstAccess, DWORD firstShare, DWORD secondAccess, DWORD secondShare)
{
    // Example: a first open for reading with share 1 (read only) and a second open for writing
    // with share 7: the second needs FILE_SHARE_WRITE, which the first lacks, so the two are
    // incompatible.
    return (sharedFor(secondAccess) & ~firstShare) == 0 && (sharedFor(firstAccess) & ~secondShare) == 0;
}

// Six access sets tried against each other: read, write, delete and combinations of them.
constexpr DWORD kAccesses[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE, DELETE, GENERIC_READ | DELETE,
                               GENERIC_READ | GENERIC_WRITE | DELETE};

// Short label from the access bits, e.g. "rd" for GENERIC_READ | DELETE.
std::string accessName(DWORD access)
{
    std::string name = (access & GENERIC_READ) ? "r" : "";
    name += (access & GENERIC_WRITE) ? "w" : "";
    name += (access & DELETE) ? "d" : "";
    return name;
}

TEST(Sharing, SecondOpensFollowTheShareModesOfBoth)
{
    Scratch scratch;
    scratch.writeFile("f.txt", "x");
    const std::string path = scratch.path("f.txt");
    // Every access with every share mode, against every other.
    for (DWORD firstAccess : kAccesses) {
        // Share modes 0 through 7 cover every combination of the read, write and delete bits.
        for (DWORD first = 0; first <= 7; ++first) {
            HANDLE a = openShared(path, firstAccess, first);
            // With nothing else open, the first open must succeed whatever its share mode.
            ASSERT_NE(a, INVALID_HANDLE_VALUE);
            for (DWORD secondAccess : kAccesses) {
                for (DWORD second = 0; second <= 7; ++second) {
                    const std::string label = accessName(firstAccess) + " share " + std::to_string(first) + ", then " +
                                              accessName(secondAccess) + " share " + std::to_string(second);
                    SCOPED_TRACE(label);
                    SetLastError(kSentinel);
                    HANDLE b = openShared(path, secondAccess, second);
                    // Read before CloseHandle, which could otherwise change the last error.
                    const DWORD error = GetLastError();
                    if (b != INVALID_HANDLE_VALUE) {
                        CloseHandle(b);
                    }
                    // The error is recorded only for a refused open, as 0 otherwise, so successes
                    // compare equal whatever last error they leave.
                    if (recordCase(label, b != INVALID_HANDLE_VALUE, b == INVALID_HANDLE_VALUE ? error : 0)) {
                        EXPECT_EQ(b != INVALID_HANDLE_VALUE, compatible(firstAccess, first, secondAccess, second));
                        if (b == INVALID_HANDLE_VALUE) {
                            EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
                        }
                    }
                }
            }
            // Closed before the next share mode, so each first open is the only other handle on
            // the file.
            CloseHandle(a);
        }
    }
}

TEST(Sharing, RenamesAndDeletionsNeedDeleteSharing)
{
    Scratch scratch;
    for (DWORD share = 0; share <= 7; ++share) {
        SCOPED_TRACE(testing::Message() << "held with share " << share);
        // Rewritten each round because the previous round removed the file.
        scratch.writeFile("held.txt", "x");
        HANDLE file = openShared(scratch.path("held.txt"), GENERIC_READ, share);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const bool shared = (share & FILE_SHARE_DELETE) != 0;

        SetLastError(kSentinel);
        const BOOL moved = MoveFileA(scratch.path("held.txt").c_str(), scratch.path("moved.txt").c_str());
        const DWORD moveError = GetLastError();
        // Wherever the file ended up: the new name if the move succeeded, the old one if not.
        const std::string current = scratch.path(moved ? "moved.txt" : "held.txt");
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(current.c_str());
        const DWORD deleteError = GetLastError();
        CloseHandle(file);
        // After the holder is closed this removes the file if the earlier delete was refused, so
        // gone is true in every round.
        DeleteFileA(current.c_str());
        const bool gone = !scratch.exists(moved ? "moved.txt" : "held.txt");
        if (recordCase("share " + std::to_string(share), moved, moved ? 0 : moveError, deleted, deleted ? 0 : deleteError, gone)) {
            // With delete sharing the move and the delete both succeed and leave the sentinel in
            // place; without it both fail with a sharing violation.
            EXPECT_EQ(moved, shared ? TRUE : FALSE);
            EXPECT_EQ(moveError, shared ? kSentinel : static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_EQ(deleted, shared ? TRUE : FALSE);
            EXPECT_EQ(deleteError, shared ? kSentinel : static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_TRUE(gone);
        }
    }
}

TEST(Sharing, AFileInUseCannotBeReplacedWhateverItShares)
{
    Scratch scratch;
    const std::string target = scratch.path("target.txt");
    const std::string source = scratch.path("new.txt");
    // No holder at all, then holders with ever more sharing.
    for (DWORD share : {kSentinel, static_cast<DWORD>(0), static_cast<DWORD>(FILE_SHARE_READ),
                        static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_DELETE),
                        static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)}) {
        const bool held = share != kSentinel;
        const std::string label = held ? "held with share " + std::to_string(share) : "not held";
        SCOPED_TRACE(label);
        scratch.writeFile("target.txt", "old");
        scratch.writeFile("new.txt", "new");
        HANDLE holder = held ? openShared(target, GENERIC_READ, share) : INVALID_HANDLE_VALUE;
        ASSERT_EQ(holder != INVALID_HANDLE_VALUE, held);
        SetLastError(kSentinel);
        // Replacing the held target must fail whatever the holder shares, even with all three
        // share bits set.
        const BOOL replaced = MoveFileExA(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
        const DWORD replaceError = GetLastError();
        if (held) {
            CloseHandle(holder);
        }
        // Read after the holder is closed, so a refused replace shows the old content "old".
        const std::string content = scratch.readFile("target.txt");
        // Without the flag an existing name is never replaced.
        scratch.writeFile("new.txt", "newer");
        SetLastError(kSentinel);
        // Whether or not the replace worked, target.txt exists and new.txt has just been written
        // again, so this move must fail with ERROR_ALREADY_EXISTS.
        const BOOL moved = MoveFileA(source.c_str(), target.c_str());
        const DWORD moveError = GetLastError();
        // Both names are removed so the next round starts with neither file present.
        DeleteFileA(target.c_str());
        DeleteFileA(source.c_str());
        if (recordCase(label, replaced, replaced ? 0 : replaceError, content, moved, moveError)) {
            EXPECT_EQ(replaced, held ? FALSE : TRUE);
            EXPECT_EQ(replaceError, held ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : kSentinel);
            EXPECT_EQ(content, held ? "old" : "new");
            EXPECT_FALSE(moved);
            EXPECT_EQ(moveError, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        }
    }
}

TEST(Sharing, AnOpenFileCannotBeDeletedUntilClosed)
{
    Scratch scratch;
    scratch.writeFile("f.txt", "x");
    const std::string path = scratch.path("f.txt");
    // Neither share mode includes delete sharing, so both deletions must be refused while the
    // handle is open.
    for (DWORD share : {0u, static_cast<unsigned>(FILE_SHARE_READ)}) {
        SCOPED_TRACE(testing::Message() << "share " << share);
        HANDLE file = openShared(path, GENERIC_READ, share);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(path.c_str());
        const DWORD error = GetLastError();
        // Cleared so the errno read next comes only from _unlink.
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
    // Once every handle is closed, deletion must succeed.
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(Sharing, AFileHeldByAnotherProcessCannotBeOpenedOrDeleted)
{
    Scratch scratch;
    scratch.writeFile("held.txt", "x");
    const std::string path = scratch.path("held.txt");
    {
        // The child opens the file through an upper-case spelling of its name with share 0, so the
        // same file must be found whatever the case.
        ChildProcess child = scratch.startHelper("hold-file", {scratch.path("HELD.TXT"), "0"});
        // Waiting for "ready" makes sure the child holds the file before anything is tried here.
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(path.c_str());
        const DWORD deleteError = GetLastError();
        HANDLE opened = openShared(path, GENERIC_READ, FILE_SHARE_READ);
        // Not reset after the delete, so this value counts only when the open failed, which is the
        // case the expectations check.
        const DWORD openError = GetLastError();
        if (recordCase("delete and open while held", deleted, deleteError, opened != INVALID_HANDLE_VALUE, openError)) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(deleteError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_EQ(opened, INVALID_HANDLE_VALUE);
            EXPECT_EQ(openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            EXPECT_TRUE(scratch.exists("held.txt"));
        }
        // Closing the child's input ends its wait, and it then exits with 0.
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

TEST(Sharing, ARunningProgramsImageCanBeReadAndRenamedButNotDeletedOrWritten)
{
    Scratch scratch;
    // A copy of this test program, run from the scratch folder as a program would be.
    scratch.copyTestProgram("prog.exe");
    const std::string program = scratch.path("prog.exe");
    const std::string renamed = scratch.path("renamed.exe");
    {
        ChildProcess child = scratch.startHelper("run-attached", {}, "prog.exe");
        ASSERT_EQ(child.readLine(), "ready");
        SetLastError(kSentinel);
        const BOOL deleted = DeleteFileA(program.c_str());
        const DWORD deleteError = GetLastError();
        errno = 0;
        const int unlinked = _unlink(program.c_str());
        const int unlinkError = errno;
        SetLastError(kSentinel);
        // Even with all three share bits, opening the running image for writing must fail with a
        // sharing violation.
        HANDLE writer = openShared(program, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
        const DWORD writeError = GetLastError();
        if (writer != INVALID_HANDLE_VALUE) {
            CloseHandle(writer);
        }
        if (recordCase("delete, unlink, open for writing", deleted, deleteError, unlinked, unlinkError, writer != INVALID_HANDLE_VALUE,
                       writeError)) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(deleteError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_EQ(unlinked, -1);
            EXPECT_EQ(unlinkError, EACCES);
            EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
            EXPECT_EQ(writeError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        // Reading a running program with read sharing is allowed, and so is renaming it.
        HANDLE reader = openShared(program, GENERIC_READ, FILE_SHARE_READ);
        const bool read = reader != INVALID_HANDLE_VALUE;
        CloseHandle(reader);
        // Renaming the running image is allowed, but the renamed file still cannot be deleted,
        // which the next lines check.
        const BOOL moved = MoveFileA(program.c_str(), renamed.c_str());
        SetLastError(kSentinel);
        const BOOL deletedRenamed = DeleteFileA(renamed.c_str());
        const DWORD deleteRenamedError = GetLastError();
        if (recordCase("read, rename, delete the renamed", read, moved, deletedRenamed, deleteRenamedError)) {
            EXPECT_TRUE(read);
            EXPECT_TRUE(moved);
            EXPECT_FALSE(deletedRenamed);
            EXPECT_EQ(deleteRenamedError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
        // Replacing it deletes it: refused the same way, and it stays.
        scratch.writeFile("other.exe", "other");
        SetLastError(kSentinel);
        // Replacing the renamed image would delete it, so the move is refused and other.exe stays
        // where it was.
        const BOOL replaced = MoveFileExA(scratch.path("other.exe").c_str(), renamed.c_str(), MOVEFILE_REPLACE_EXISTING);
        const DWORD replaceError = GetLastError();
        if (recordCase("replace", replaced, replaceError, scratch.exists("other.exe"))) {
            EXPECT_FALSE(replaced);
            EXPECT_EQ(replaceError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
            EXPECT_TRUE(scratch.exists("other.exe"));
        }
        // Lets the child exit before the image is deleted below.
        child.closeInput();
        EXPECT_EQ(child.wait(), 0);
    }
    // After the child has exited, the image is deleted under whichever name it has, renamed.exe if
    // the rename worked.
    EXPECT_TRUE(DeleteFileA(scratch.exists("renamed.exe") ? renamed.c_str() : program.c_str()));
}

} // namespace
