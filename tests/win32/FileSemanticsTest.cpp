// The platform's file semantics on the machine. Each table row names the behaviour it pins;
// most rows would come out differently under plain POSIX rules (case, trailing separators,
// read-only, folders that must be empty).
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr DWORD kSentinel = 0xdeadbeef;

class FileSemantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.writeFile("C:\\Dir\\File.txt", "hello");
        machine.makeFolder("C:\\Dir\\Sub");
    }
    TestMachine machine;
};

struct AttributeRow {
    const char* label;
    const char* path;
    DWORD attributes; // INVALID_FILE_ATTRIBUTES: the call fails with `error`
    DWORD error;
};

TEST_F(FileSemantics, PathsResolveTheWayThePlatformReadsThem)
{
    const AttributeRow rows[] = {
        {"exact name", "C:\\Dir\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"other case in every component", "c:\\dIR\\FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"forward slashes", "C:/Dir/File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"doubled separators", "C:\\\\Dir\\\\\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"dot and dot-dot folded lexically", "C:\\Dir\\Sub\\..\\.\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"dot-dot above the root stays at the root", "C:\\..\\..\\Dir\\File.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"trailing dots and spaces dropped", "C:\\Dir\\File.txt. .", FILE_ATTRIBUTE_ARCHIVE, 0},
        {"folder with trailing separator", "C:\\Dir\\Sub\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"folder with trailing slash", "C:\\Dir\\sub/", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"drive root", "C:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"bare drive", "C:", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"host root through Z:", "Z:\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"file named with a trailing separator", "C:\\Dir\\File.txt\\", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {"missing last name", "C:\\Dir\\None.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing folder on the way", "C:\\None\\File.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file used as a folder", "C:\\Dir\\File.txt\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"drive the machine lacks", "Q:\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"wildcard in a name", "C:\\Dir\\*.txt", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
        {"empty path", "", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const AttributeRow& row : rows) {
        SCOPED_TRACE(row.label);
        SetLastError(kSentinel);
        EXPECT_EQ(GetFileAttributesA(row.path), row.attributes);
        EXPECT_EQ(GetLastError(), row.attributes == INVALID_FILE_ATTRIBUTES ? row.error : kSentinel);
    }
}

enum class Call { DeleteFile, Unlink, RemoveDirectory, CreateDirectory, AccessWrite, AccessExists };

struct ChangeRow {
    const char* label;
    std::function<void(TestMachine&)> arrange;
    Call call;
    const char* path;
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
    case Call::AccessWrite: return _access(path, 2) == 0;
    case Call::AccessExists: return _access(path, 0) == 0;
    }
    return false;
}

bool isCrt(Call call)
{
    return call == Call::Unlink || call == Call::AccessWrite || call == Call::AccessExists;
}

TEST(FileChanges, FollowThePlatformsRules)
{
    auto readOnly = [](const char* path) {
        return [path](TestMachine&) { ASSERT_TRUE(SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY)); };
    };
    auto nothing = [](TestMachine&) {};
    const ChangeRow rows[] = {
        {"DeleteFileA on a read-only file", readOnly("C:\\Dir\\File.txt"), Call::DeleteFile, "C:\\Dir\\File.txt", false, ERROR_ACCESS_DENIED},
        {"_unlink on a read-only file", readOnly("C:\\Dir\\File.txt"), Call::Unlink, "C:\\Dir\\File.txt", false, EACCES},
        {"_access for writing on a read-only file", readOnly("C:\\Dir\\File.txt"), Call::AccessWrite, "C:\\Dir\\File.txt", false, EACCES},
        {"DeleteFileA on a folder", nothing, Call::DeleteFile, "C:\\Dir\\Sub", false, ERROR_ACCESS_DENIED},
        {"DeleteFileA on a missing file", nothing, Call::DeleteFile, "C:\\Dir\\None", false, ERROR_FILE_NOT_FOUND},
        {"DeleteFileA below a missing folder", nothing, Call::DeleteFile, "C:\\None\\x", false, ERROR_PATH_NOT_FOUND},
        {"DeleteFileA in another case", nothing, Call::DeleteFile, "C:\\DIR\\file.TXT", true, 0},
        {"_unlink on a missing file", nothing, Call::Unlink, "C:\\Dir\\None", false, ENOENT},
        {"_unlink on a folder", nothing, Call::Unlink, "C:\\Dir\\Sub", false, EACCES},
        {"RemoveDirectoryA on a folder that holds a file", nothing, Call::RemoveDirectory, "C:\\Dir", false, ERROR_DIR_NOT_EMPTY},
        {"RemoveDirectoryA on a file", nothing, Call::RemoveDirectory, "C:\\Dir\\File.txt", false, ERROR_DIRECTORY},
        {"RemoveDirectoryA on a read-only folder", readOnly("C:\\Dir\\Sub"), Call::RemoveDirectory, "C:\\Dir\\Sub", false, ERROR_ACCESS_DENIED},
        {"RemoveDirectoryA on an empty folder, other case", nothing, Call::RemoveDirectory, "C:\\dir\\SUB\\", true, 0},
        {"RemoveDirectoryA on a drive root", nothing, Call::RemoveDirectory, "C:\\", false, ERROR_ACCESS_DENIED},
        {"CreateDirectoryA on an existing folder in other case", nothing, Call::CreateDirectory, "C:\\DIR\\sub", false, ERROR_ALREADY_EXISTS},
        {"CreateDirectoryA on an existing file", nothing, Call::CreateDirectory, "C:\\Dir\\File.txt", false, ERROR_ALREADY_EXISTS},
        {"CreateDirectoryA below a missing folder", nothing, Call::CreateDirectory, "C:\\None\\New", false, ERROR_PATH_NOT_FOUND},
        {"_access on a folder", nothing, Call::AccessExists, "C:\\Dir\\Sub", true, 0},
        {"_access on the bare drive", nothing, Call::AccessExists, "C:", true, 0},
        {"_access on a file named with a trailing separator", nothing, Call::AccessExists, "C:\\Dir\\File.txt\\", false, ENOENT},
    };
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.label);
        TestMachine fresh;
        fresh.writeFile("C:\\Dir\\File.txt", "hello");
        fresh.makeFolder("C:\\Dir\\Sub");
        row.arrange(fresh);
        SetLastError(kSentinel);
        errno = 0;
        EXPECT_EQ(perform(row.call, row.path), row.succeeds);
        if (!row.succeeds) {
            EXPECT_EQ(isCrt(row.call) ? static_cast<DWORD>(errno) : GetLastError(), row.error);
        }
    }
}

TEST_F(FileSemantics, ReadOnlyLivesInTheWriteBitsAndCanBeCleared)
{
    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\File.txt", FILE_ATTRIBUTE_READONLY));
    auto perms = std::filesystem::status(machine.hostPath("C:\\Dir\\File.txt")).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write),
              std::filesystem::perms::none);
    EXPECT_FALSE(DeleteFileA("C:\\Dir\\File.txt"));
    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\File.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\Dir\\File.txt"));
    EXPECT_FALSE(machine.exists("C:\\Dir\\File.txt"));
}

TEST_F(FileSemantics, CreatedNamesKeepTheCallersCase)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\dir\\MixedCase", nullptr));
    // Existing components keep their case on disk; only the new one takes the caller's.
    EXPECT_TRUE(std::filesystem::is_directory(machine.root() / "machine/drive_c/Dir/MixedCase"));
    HANDLE file = CreateFileA("C:\\DIR\\MixedCase\\NewFile.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(std::filesystem::exists(machine.root() / "machine/drive_c/Dir/MixedCase/NewFile.TXT"));
}

TEST_F(FileSemantics, ANameAddedBehindTheResolversBackIsFound)
{
    // A miss is remembered per folder; a file created right after must still be found in any
    // case, however soon it comes.
    EXPECT_EQ(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
    std::ofstream(machine.hostPath("C:\\Dir") / "Late.txt") << "x";
    EXPECT_NE(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
    std::filesystem::remove(machine.hostPath("C:\\Dir") / "Late.txt");
    EXPECT_EQ(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSemantics, SymbolicLinksAreReparsePointsAndGoAsLinks)
{
    std::filesystem::create_directory_symlink(machine.hostPath("C:\\Dir\\Sub"), machine.hostPath("C:\\Dir") / "Link");
    DWORD attributes = GetFileAttributesA("C:\\Dir\\Link");
    EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(RemoveDirectoryA("C:\\Dir\\Link"));
    EXPECT_TRUE(machine.exists("C:\\Dir\\Sub")); // the target stays
}

} // namespace

namespace {

// A Windows path of exactly `length` characters: two long folders, then a name filling it up.
std::string pathOfLength(size_t length)
{
    const std::string folder = "C:\\" + std::string(120, 'd') + "\\" + std::string(120, 'e');
    return folder + "\\" + std::string(length - folder.size() - 1, 'n');
}

struct LongPathRow {
    const char* label;
    size_t length;
    bool folder; // the entry at the path is a folder (else a file); CreateDirectoryA makes it
    std::function<bool(const char*)> call;
    bool succeeds;
};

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

} // namespace

TEST(LongPaths, TheAnsiCallsRefuseMaxPathCharactersOrMore)
{
    auto deleteFile = [](const char* p) { return DeleteFileA(p) != FALSE; };
    auto removeFolder = [](const char* p) { return RemoveDirectoryA(p) != FALSE; };
    auto createFolder = [](const char* p) { return CreateDirectoryA(p, nullptr) != FALSE; };
    auto attributes = [](const char* p) { return GetFileAttributesA(p) != INVALID_FILE_ATTRIBUTES; };
    auto openFile = [](const char* p) {
        HANDLE file = CreateFileA(p, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        return file != INVALID_HANDLE_VALUE && CloseHandle(file);
    };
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
        TestMachine machine;
        const std::string path = pathOfLength(row.length);
        const bool creates = row.call.target<decltype(createFolder)>() != nullptr;
        if (row.folder && !creates) {
            machine.makeFolder(path);
        } else if (!row.folder) {
            machine.writeFile(path, "x");
        } else {
            machine.makeFolder(path.substr(0, path.rfind('\\')));
        }
        SetLastError(kSentinel);
        EXPECT_EQ(row.call(path.c_str()), row.succeeds);
        if (!row.succeeds) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
        }
    }
}

TEST(LongPaths, TheRunTimeFindsNothingAtMaxPathCharactersOrMore)
{
    TestMachine machine;
    for (size_t length : {259u, 260u, 304u}) {
        SCOPED_TRACE(length);
        const std::string path = pathOfLength(length);
        machine.writeFile(path, "x");
        errno = 0;
        EXPECT_EQ(_access(path.c_str(), 0), length < MAX_PATH ? 0 : -1);
        EXPECT_EQ(_unlink(path.c_str()), length < MAX_PATH ? 0 : -1);
        if (length >= MAX_PATH) {
            EXPECT_EQ(errno, ENOENT);
            EXPECT_TRUE(machine.exists(path));
        }
    }
}
