// The platform's file semantics. Each table row names the behaviour it pins; most rows would
// come out differently under plain POSIX rules (case, trailing separators, read-only, folders
// that must be empty).
#include "conformance/Parity.h"
#include "conformance/Scratch.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

// Stored as the last error before each call. A row that succeeds expects it unchanged, which shows
// the call left the last error alone.
constexpr DWORD kSentinel = 0xdeadbeef;

// Each test starts with Dir\File.txt holding "hello" and an empty Dir\Sub.
class FileSemantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.writeFile("Dir\\File.txt", "hello");
        scratch.makeFolder("Dir\\Sub");
    }
    Scratch scratch;
};

struct AttributeRow {
    const char* label;
    std::string path;
    DWORD attributes; // INVALID_FILE_ATTRIBUTES: the call fails with `error`
    DWORD error;
};

TEST_F(FileSemantics, PathsResolveTheWayThePlatformReadsThem)
{
    const std::string dir = scratch.path("Dir");
    const std::string other = scratch.path("dIR"); // the scratch folder's own name as given, the rest in other case
    // The drive-root row removes the first two characters of dir, the drive and colon. With dir
    // "C:\s\Dir" the path becomes "C:\..\..\s\Dir\File.txt", and the extra dot-dots stop at C:\.
    const AttributeRow rows[] = {
        {"exact name", dir + "\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"other case in every component", other + "\\FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"forward slashes", scratch.path("Dir/File.txt"), FILE_ATTRIBUTE_ARCHIVE, 0},
        {"doubled separators", scratch.path("\\Dir\\\\\\File.txt"), FILE_ATTRIBUTE_ARCHIVE, 0},
        {"dot and dot-dot folded lexically", dir + "\\Sub\\..\\.\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"dot-dot above the root stays at the root", "C:\\..\\.." + dir.substr(2) + "\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"trailing dots and spaces dropped", dir + "\\File.txt. .", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"folder with trailing separator", dir + "\\Sub\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"folder with trailing slash", dir + "\\sub/", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"drive root", "C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"file named with a trailing separator", dir + "\\File.txt\\", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"missing last name", dir + "\\None.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing folder on the way", scratch.path("None\\File.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file used as a folder", dir + "\\File.txt\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"drive the machine lacks", "Q:\\x", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"wildcard in a name", dir + "\\*.txt", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {"empty path", "", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const AttributeRow& row : rows) {
        SCOPED_TRACE(row.label);
        SetLastError(kSentinel);
        const DWORD attributes = GetFileAttributesA(row.path.c_str());
        const DWORD error = GetLastError();
        // The error is recorded only for a failing call, because a success leaves the sentinel in
        // place.
        if (!recordCase(row.label, attributes, attributes == INVALID_FILE_ATTRIBUTES ? error : 0)) {
            continue;
        }
        EXPECT_EQ(attributes, row.attributes);
        // For a success the last error must still be the sentinel, not a cleared value.
        EXPECT_EQ(error, row.attributes == INVALID_FILE_ATTRIBUTES ? row.error : kSentinel);
    }
}

// The Win32 calls report failure through GetLastError and the run-time calls through errno; isCrt
// picks which one to read.
enum class Call { DeleteFile, Unlink, RemoveDirectory, CreateDirectory, AccessWrite, AccessExists };

// `arrange` runs after the row's fresh Dir\File.txt and Dir\Sub are made, just before the call.
struct ChangeRow {
    const char* label;
    std::function<void(const Scratch&)> arrange;
    Call call;
    const char* path; // in the scratch folder, unless it names a drive
    bool succeeds;
    DWORD error; // last error, or errno for the run-time calls
};

bool perform(Call call, const char* path)
{
    switch (call) {
    case Call::DeleteFile: return DeleteFileA(path);
    case Call::Unlink: return _unlink(path) == 0;
    case Call::RemoveDirectory: return RemoveDirectoryA(path);
    case Call::CreateDirectory: return CreateDirectoryA(path, nullptr);
    // For _access, mode 2 checks write permission and mode 0 checks existence only.
    case Call::AccessWrite: return _access(path, 2) == 0;
    case Call::AccessExists: return _access(path, 0) == 0;
    }
    // Not reached for any listed call; the switch returns for each one.
    return false;
}

bool isCrt(Call call)
{
    return call == Call::Unlink || call == Call::AccessWrite || call == Call::AccessExists;
}

TEST(FileChanges, FollowThePlatformsRules)
{
    // Returns a closure that holds only the name and makes that entry read-only in whichever
    // Scratch it is given.
    auto readOnly = [](const char* name) {
        return [name](const Scratch& scratch) { ASSERT_TRUE(SetFileAttributesA(scratch.path(name).c_str(), FILE_ATTRIBUTE_READONLY)); };
    };
    auto nothing = [](const Scratch&) {};
    const ChangeRow rows[] = {
        {"DeleteFileA on a read-only file", readOnly("Dir\\File.txt"), Call::DeleteFile, "Dir\\File.txt", false, ERROR_ACCESS_DENIED},
        {"_unlink on a read-only file", readOnly("Dir\\File.txt"), Call::Unlink, "Dir\\File.txt", false, EACCES},
        {"_access for writing on a read-only file", readOnly("Dir\\File.txt"), Call::AccessWrite, "Dir\\File.txt", false, EACCES},
        {"DeleteFileA on a folder", nothing, Call::DeleteFile, "Dir\\Sub", false, ERROR_ACCESS_DENIED},
        {"DeleteFileA on a missing file", nothing, Call::DeleteFile, "Dir\\None", false, ERROR_FILE_NOT_FOUND},
        {"DeleteFileA below a missing folder", nothing, Call::DeleteFile, "None\\x", false, ERROR_PATH_NOT_FOUND},
        {"DeleteFileA in another case", nothing, Call::DeleteFile, "DIR\\file.TXT", true, 0},
        {"_unlink on a missing file", nothing, Call::Unlink, "Dir\\None", false, ENOENT},
        {"_unlink on a folder", nothing, Call::Unlink, "Dir\\Sub", false, EACCES},
        {"RemoveDirectoryA on a folder that holds a file", nothing, Call::RemoveDirectory, "Dir", false, ERROR_DIR_NOT_EMPTY},
        {"RemoveDirectoryA on a file", nothing, Call::RemoveDirectory, "Dir\\File.txt", false, ERROR_DIRECTORY},
        {"RemoveDirectoryA on a read-only folder", readOnly("Dir\\Sub"), Call::RemoveDirectory, "Dir\\Sub", true, 0},
        {"RemoveDirectoryA on an empty folder, other case", nothing, Call::RemoveDirectory, "dir\\SUB\\", true, 0},
        {"RemoveDirectoryA on a drive root", nothing, Call::RemoveDirectory, "C:\\", false, ERROR_DIR_NOT_EMPTY},
        {"CreateDirectoryA on an existing folder in other case", nothing, Call::CreateDirectory, "DIR\\sub", false, ERROR_ALREADY_EXISTS},
        {"CreateDirectoryA on an existing file", nothing, Call::CreateDirectory, "Dir\\File.txt", false, ERROR_ALREADY_EXISTS},
        {"CreateDirectoryA below a missing folder", nothing, Call::CreateDirectory, "None\\New", false, ERROR_PATH_NOT_FOUND},
        {"_access on a folder", nothing, Call::AccessExists, "Dir\\Sub", true, 0},
        {"_access on the bare drive", nothing, Call::AccessExists, "C:", true, 0},
        {"_access on a file named with a trailing separator", nothing, Call::AccessExists, "Dir\\File.txt\\", false, ENOENT},
    };
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.label);
        // Every row gets its own scratch folder, so a deletion or a read-only mark does not carry
        // into the next row.
        Scratch scratch;
        scratch.writeFile("Dir\\File.txt", "hello");
        scratch.makeFolder("Dir\\Sub");
        row.arrange(scratch);
        SetLastError(kSentinel);
        // Both error channels are preset before the call, so the value read after it comes from
        // this call.
        errno = 0;
        const bool succeeded = perform(row.call, scratch.resolve(row.path).c_str());
        const DWORD error = isCrt(row.call) ? static_cast<DWORD>(errno) : GetLastError();
        if (!recordCase(row.label, succeeded, succeeded ? 0 : error)) {
            continue;
        }
        EXPECT_EQ(succeeded, row.succeeds);
        // The error is checked only for rows that must fail; a success is not asked to leave a
        // particular error.
        if (!row.succeeds) {
            EXPECT_EQ(error, row.error);
        }
    }
}

TEST_F(FileSemantics, ReadOnlyStopsDeletionUntilCleared)
{
    const std::string file = scratch.path("Dir\\File.txt");
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const BOOL deletedReadOnly = DeleteFileA(file.c_str());
    // Clearing the read-only mark must succeed before the second delete, or that delete would not
    // show anything new.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    const BOOL deletedCleared = DeleteFileA(file.c_str());
    if (recordCase("delete read-only, then cleared", deletedReadOnly, deletedCleared, scratch.exists("Dir\\File.txt"))) {
        EXPECT_FALSE(deletedReadOnly);
        EXPECT_TRUE(deletedCleared);
        EXPECT_FALSE(scratch.exists("Dir\\File.txt"));
    }
}

// The name a search reports for one entry: its name as kept on disk.
std::string nameOnDisk(const std::string& path)
{
    // Without wildcards the search returns the single entry itself. cFileName holds the name as
    // stored, whatever case the query used.
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return "(missing)";
    }
    FindClose(search);
    return data.cFileName;
}

// The folder is created through "dir" and the file through "DIR". Only the new names take the
// caller's case.
TEST_F(FileSemantics, CreatedNamesKeepTheCallersCase)
{
    ASSERT_TRUE(CreateDirectoryA(scratch.path("dir\\MixedCase").c_str(), nullptr));
    HANDLE file = CreateFileA(scratch.path("DIR\\MixedCase\\NewFile.TXT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // Existing components keep their case on disk; only the new one takes the caller's.
    const std::string folder = nameOnDisk(scratch.path("Dir"));
    const std::string created = nameOnDisk(scratch.path("dir\\mixedcase"));
    const std::string createdFile = nameOnDisk(scratch.path("dir\\mixedcase\\newfile.txt"));
    if (recordCase("names on disk", folder, created, createdFile)) {
        EXPECT_EQ(folder, "Dir");
        EXPECT_EQ(created, "MixedCase");
        EXPECT_EQ(createdFile, "NewFile.TXT");
    }
}

// A path of exactly `length` characters in the scratch folder: folders of up to 100
// characters, then a name filling it up (at least 8 characters are left for that name).
std::string pathOfLength(const Scratch& scratch, size_t length)
{
    // Example: with a 40-character scratch path and length 304, two 101-character folders bring
    // the path to 242. 62 is left, and the name gets 304 - 242 - 1 = 61 characters. The loop stops
    // only once at most 110 are left, and each step adds 101, so more than 9 remain for the
    // separator and name.
    std::string path = scratch.path();
    char letter = 'd';
    while (length - path.size() > 110) {
        // Each folder gets the next letter, so successive folder names differ.
        path += "\\" + std::string(100, letter++);
    }
    return path + "\\" + std::string(length - path.size() - 1, 'n');
}

struct LongPathRow {
    const char* label;
    size_t length;
    bool folder; // the entry at the path is a folder (else a file); CreateDirectoryA makes it
    std::function<bool(const char*)> call;
    bool succeeds;
};

// True when the search found an entry; the search handle is closed before returning.
bool findFirst(const char* path)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path, &data);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    return true;
}

// The name of `path` inside the scratch folder, for the fixture's set-up, which takes paths of
// any length.
std::string inScratch(const Scratch& scratch, const std::string& path)
{
    // Drops the scratch path and the separator after it. For scratch "C:\s", "C:\s\ddd\nnn"
    // becomes "ddd\nnn".
    return path.substr(scratch.path().size() + 1);
}

TEST(LongPaths, TheAnsiCallsRefuseMaxPathCharactersOrMore)
{
    // The 259 and 260 rows sit on either side of MAX_PATH, 260. 304 checks a length well past it.
    auto deleteFile = [](const char* p) { return DeleteFileA(p) != FALSE; };
    auto removeFolder = [](const char* p) { return RemoveDirectoryA(p) != FALSE; };
    auto createFolder = [](const char* p) { return CreateDirectoryA(p, nullptr) != FALSE; };
    auto attributes = [](const char* p) { return GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES; };
    auto openFile = [](const char* p) {
        HANDLE file = CreateFileA(p, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // True only when the file opened and its handle closed again.
        return file != INVALID_HANDLE_VALUE && CloseHandle(file);
    };
    // CreateDirectoryA's limit is 12 below MAX_PATH, room for an 8.3 name and its dot: 247 works,
    // 248 does not.
    const LongPathRow rows[] = {
        {"DeleteFileA, 259 characters", 259, false, deleteFile, true},
        {"DeleteFileA, 260 characters", 260, false, deleteFile, false},
        {"DeleteFileA, 304 characters", 304, false, deleteFile, false},
        {"RemoveDirectoryA, 259 characters", 259, true, removeFolder, true},
        {"RemoveDirectoryA, 260 characters", 260, true, removeFolder, false},
        {"GetFileAttributesA, 259 characters", 259, false, attributes, true},
        {"GetFileAttributesA, 260 characters", 260, false, attributes, false},
        {"FindFirstFileA, 259 characters", 259, false, findFirst, true},
        {"FindFirstFileA, 260 characters", 260, false, findFirst, false},
        {"CreateFileA, 259 characters", 259, false, openFile, true},
        {"CreateFileA, 260 characters", 260, false, openFile, false},
        // A new folder keeps room for an 8.3 name below it.
        {"CreateDirectoryA, 247 characters", 247, true, createFolder, true},
        {"CreateDirectoryA, 248 characters", 248, true, createFolder, false},
        {"CreateDirectoryA, 304 characters", 304, true, createFolder, false},
    };
    for (const LongPathRow& row : rows) {
        SCOPED_TRACE(row.label);
        Scratch scratch;
        const std::string path = pathOfLength(scratch, row.length);
        // Each lambda has its own type, so only the rows that hold createFolder match this target.
        const bool creates = row.call.target<decltype(createFolder)>() != nullptr;
        // A folder is made for the folder rows that remove or inspect it, and a file for the file
        // rows. For the create rows only the parent is made, so the call has something left to
        // create.
        if (row.folder && !creates) {
            scratch.makeFolder(inScratch(scratch, path));
        } else if (!row.folder) {
            scratch.writeFile(inScratch(scratch, path), "x");
        } else {
            scratch.makeFolder(inScratch(scratch, path.substr(0, path.rfind('\\'))));
        }
        SetLastError(kSentinel);
        const bool succeeded = row.call(path.c_str());
        const DWORD error = GetLastError();
        if (recordCase(row.label, succeeded, succeeded ? 0 : error)) {
            EXPECT_EQ(succeeded, row.succeeds);
            if (!row.succeeds) {
                // Every refused row must give ERROR_FILENAME_EXCED_RANGE.
                EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
            }
        }
    }
}

TEST(LongPaths, TheRunTimeFindsNothingAtMaxPathCharactersOrMore)
{
    for (size_t length : {259u, 260u, 304u}) {
        SCOPED_TRACE(length);
        Scratch scratch;
        const std::string path = pathOfLength(scratch, length);
        // The set-up writes the file at every length, so a -1 below comes from the run-time call,
        // not from a missing file.
        scratch.writeFile(inScratch(scratch, path), "x");
        errno = 0;
        const int accessed = _access(path.c_str(), 0);
        const int unlinked = _unlink(path.c_str());
        // errno is read after both calls, so it holds _unlink's error.
        const int error = errno;
        if (recordCase(std::to_string(length) + " characters", accessed, unlinked, unlinked == 0 ? 0 : error)) {
            // Below MAX_PATH both calls must return 0; at MAX_PATH or more both must return -1,
            // and _unlink must set ENOENT.
            EXPECT_EQ(accessed, length < MAX_PATH ? 0 : -1);
            EXPECT_EQ(unlinked, length < MAX_PATH ? 0 : -1);
            if (length >= MAX_PATH) {
                EXPECT_EQ(error, ENOENT);
            }
        }
    }
}

} // namespace
