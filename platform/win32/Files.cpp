// Files, folders, attributes, searches and raw handles on the machine.
#include "win32/Files.h"

#include "machine/CodePage.h"
#include "machine/DosAttributes.h"
#include "machine/FileSystem.h"
#include "machine/OpenFile.h"
#include "machine/Sharing.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"
#include "win32/Errors.h"
#include "win32/HandleTable.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <memory>
#include <vector>

using machine::HostPath;
using machine::TraceRecord;

namespace {

// Owns the OpenFile behind a CreateFileA handle. ReadFile, WriteFile, SetFilePointer and
// GetFileSize reach it through HandleTable::get<FileObject>.
class FileObject : public win32::KernelObject {
public:
    explicit FileObject(std::unique_ptr<machine::OpenFile> file) : m_file(std::move(file)) {}
    machine::OpenFile& file() { return *m_file; }

private:
    std::unique_ptr<machine::OpenFile> m_file;
};

// Holds the results of one search, all gathered by FindFirstFileA. next is the index FindNextFileA
// hands out next, and mutex stops two callers on the same handle from taking the same entry.
class FindObject : public win32::KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
    std::mutex mutex;
};

// Resolves `path` or sets the last error and returns nothing.
std::optional<HostPath> resolveOrFail(const machine::Machine& m, LPCSTR path, size_t lengthLimit = win32::kMaxAnsiPath)
{
    // The checks run in order: a null path is ERROR_INVALID_PARAMETER, an over-long one is
    // ERROR_FILENAME_EXCED_RANGE, then resolve's error is mapped. A path that resolves but does
    // not exist is still returned, and each caller decides what absence means.
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    if (!win32::fitsAnsiPath(path, lengthLimit)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    auto resolved = m.resolve(path);
    if (!resolved) {
        win32::fail(resolved.error());
        return std::nullopt;
    }
    return std::move(*resolved);
}

// Runs `action` on the resolved path of a BOOL function, with its trace.
template <typename Action>
BOOL pathCall(const char* name, const char* argName, LPCSTR path, Action action, size_t lengthLimit = win32::kMaxAnsiPath)
{
    // The shared body of CreateDirectoryA, RemoveDirectoryA and DeleteFileA: it traces, finds the
    // machine, resolves the path, then runs the action, whose failure is mapped through fail.
    TraceRecord trace(name);
    trace.arg(argName, path);
    auto m = win32::currentMachine();
    // currentMachine has already set the last error.
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    auto resolved = resolveOrFail(*m, path, lengthLimit);
    if (!resolved) {
        return win32::finishBool(trace, FALSE);
    }
    machine::Status rc = action(*m, *resolved);
    return win32::finishBool(trace, rc ? TRUE : win32::fail(rc.error()));
}

FILETIME toFileTime(const struct timespec& t)
{
    // 100-nanosecond intervals since 1601-01-01.
    constexpr std::uint64_t kEpochDifference = 116444736000000000ull;
    // Example: tv_sec 1 and tv_nsec 500 add 10,000,000 + 5 to the offset; the sum is then split
    // into its low and high 32-bit halves.
    std::uint64_t value = kEpochDifference + static_cast<std::uint64_t>(t.tv_sec) * 10'000'000ull +
                          static_cast<std::uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

bool fillFindData(const machine::Machine& m, const HostPath& path, std::string_view name, WIN32_FIND_DATAA& data)
{
    std::string ansi = machine::utf8ToAnsi(m.config().codePage, name);
    // cFileName holds MAX_PATH bytes including the terminator. A longer ANSI name makes the entry
    // unlistable, and search drops it.
    if (ansi.size() >= MAX_PATH) {
        return false;
    }
    // Zeroing first leaves every field not set below, such as cAlternateFileName, empty.
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = machine::DosAttributes::read(m, path);
    data.ftCreationTime = toFileTime(path.st.st_ctim);
    data.ftLastAccessTime = toFileTime(path.st.st_atim);
    data.ftLastWriteTime = toFileTime(path.st.st_mtim);
    // Folders and reparse points keep a size of zero.
    if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        auto size = static_cast<std::uint64_t>(path.st.st_size);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    std::memcpy(data.cFileName, ansi.c_str(), ansi.size() + 1);
    return true;
}

// Sets only host and exists, from lstat; search builds one of these for each listed name.
HostPath entryPath(const std::string& host)
{
    HostPath path;
    path.host = host;
    path.exists = ::lstat(host.c_str(), &path.st) == 0;
    return path;
}

machine::Result<std::vector<WIN32_FIND_DATAA>> search(const machine::Machine& m, std::string_view pattern)
{
    // Example splits: "C:\dir\*.txt" searches "C:\dir\" for "*.txt", "C:*.txt" searches "C:", and
    // "*.txt" searches ".". "C:\dir\" has an empty mask and fails with ENOENT, which
    // FindFirstFileA reports as ERROR_FILE_NOT_FOUND.
    size_t split = win32::lastSeparator(pattern);
    std::string folder;
    std::string_view mask = pattern;
    if (split != std::string_view::npos) {
        folder = std::string(pattern.substr(0, split + 1));
        mask = pattern.substr(split + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        folder = std::string(pattern.substr(0, 2));
        mask = pattern.substr(2);
    } else {
        folder = ".";
    }
    if (mask.empty()) {
        return machine::Error(ENOENT, "empty search mask");
    }
    // "folder\." names the folder itself, so a file in its place is found rather than refused
    // for its trailing separator, and told apart from a folder that is missing.
    auto dir = m.resolve(split != std::string_view::npos ? folder + "." : folder);
    if (!dir) {
        // A name that cannot exist on the way is a path that leads nowhere.
        return dir.error().is(machine::Reason::InvalidName) ? machine::Error(machine::Reason::PathNotFound, folder) : dir.error();
    }
    // A missing folder is PathNotFound, while a missing match is ENOENT.
    if (!dir->exists) {
        return machine::Error(machine::Reason::PathNotFound, "search folder");
    }
    struct stat target = {};
    // stat follows a symbolic link, so a link to a folder is searched as that folder.
    if (!S_ISDIR(dir->st.st_mode) && (::stat(dir->host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))) {
        // A file named as the folder to search is a name that cannot be searched.
        return machine::Error(machine::Reason::InvalidName, "search folder is a file");
    }
    // Unlike ansiToUtf8, the strict form can fail, and its error is returned as it is.
    auto utf8Mask = machine::ansiToUtf8Strict(m.config().codePage, mask);
    if (!utf8Mask) {
        return utf8Mask.error();
    }
    const std::string foldedMask = machine::foldCase(*utf8Mask);

    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir->host.c_str()), &::closedir);
    if (!stream) {
        return machine::Error::fromErrno("opendir " + dir->host);
    }
    // The names are collected first so they can be sorted before matching.
    while (const dirent* entry = ::readdir(stream.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    // Ordered by folded name, as the platform's file system lists a folder.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string fa = machine::foldCase(a), fb = machine::foldCase(b);
        // Names that fold alike fall back to byte order, so the order is total and does not depend
        // on readdir.
        return fa != fb ? fa < fb : a < b;
    });
    // A drive root has no "." and ".." entries; every other folder lists them first.
    if (!dir->isRoot) {
        // The dot entries are then matched against the mask like any other name.
        names.insert(names.begin(), {".", ".."});
    }
    std::vector<WIN32_FIND_DATAA> found;
    // A host root is "/", so its entries are built as "/name" rather than "//name".
    std::string base = dir->host == "/" ? "" : dir->host;
    for (const std::string& name : names) {
        if (!win32::matchesMask(foldedMask, machine::foldCase(name))) {
            continue;
        }
        // entryPath uses lstat, so a link is described as the link itself.
        HostPath path = entryPath(base + "/" + name);
        if (!path.exists) {
            continue; // gone since the folder was read
        }
        WIN32_FIND_DATAA data;
        if (fillFindData(m, path, name, data)) {
            found.push_back(data);
        }
    }
    // When nothing matches, the result is ENOENT, which FindFirstFileA turns into
    // ERROR_FILE_NOT_FOUND; a successful result is never empty.
    if (found.empty()) {
        return machine::Error(ENOENT, "no match");
    }
    return found;
}

} // namespace

// Uses the shorter kMaxAnsiFolderPath limit; the other functions in this file check kMaxAnsiPath.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    return pathCall("CreateDirectoryA", "lpPathName", lpPathName,
                    [](const machine::Machine& m, const HostPath& p) { return machine::FileSystem::createDirectory(m, p); },
                    win32::kMaxAnsiFolderPath);
}

BOOL RemoveDirectoryA(LPCSTR lpPathName)
{
    return pathCall("RemoveDirectoryA", "lpPathName", lpPathName,
                    [](const machine::Machine& m, const HostPath& p) { return machine::FileSystem::removeDirectory(m, p); });
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    return pathCall("DeleteFileA", "lpFileName", lpFileName,
                    [](const machine::Machine& m, const HostPath& p) { return machine::FileSystem::deleteFile(m, p); });
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    TraceRecord trace("SetFileAttributesA");
    trace.arg("lpFileName", lpFileName).arg("dwFileAttributes", static_cast<std::int64_t>(dwFileAttributes));
    auto m = win32::currentMachine();
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    auto path = resolveOrFail(*m, lpFileName);
    if (!path) {
        return win32::finishBool(trace, FALSE);
    }
    // resolve succeeds for a path that does not exist, so absence is checked here.
    if (!path->exists) {
        return win32::finishBool(trace, win32::failWith(ERROR_FILE_NOT_FOUND));
    }
    auto rc = machine::DosAttributes::write(*m, *path, dwFileAttributes);
    return win32::finishBool(trace, rc ? TRUE : win32::fail(rc.error()));
}

DWORD GetFileAttributesA(LPCSTR lpFileName)
{
    TraceRecord trace("GetFileAttributesA");
    trace.arg("lpFileName", lpFileName);
    // Without a machine, the call returns INVALID_FILE_ATTRIBUTES with the last error that
    // currentMachine set.
    auto m = win32::currentMachine();
    if (!m) {
        return static_cast<DWORD>(win32::finishValue(trace, INVALID_FILE_ATTRIBUTES, true));
    }
    auto path = resolveOrFail(*m, lpFileName);
    // Stays INVALID_FILE_ATTRIBUTES when resolution failed, with the last error from
    // resolveOrFail.
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (path && !path->exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
    } else if (path) {
        attributes = machine::DosAttributes::read(*m, *path);
    }
    return static_cast<DWORD>(win32::finishValue(trace, attributes, attributes == INVALID_FILE_ATTRIBUTES));
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    TraceRecord trace("CopyFileA");
    trace.arg("lpExistingFileName", lpExistingFileName).arg("lpNewFileName", lpNewFileName).arg("bFailIfExists", bFailIfExists);
    auto m = win32::currentMachine();
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    auto from = resolveOrFail(*m, lpExistingFileName);
    // The new name is resolved only after the existing one, so the last error names the first path
    // that failed.
    auto to = from ? resolveOrFail(*m, lpNewFileName) : std::nullopt;
    if (!from || !to) {
        return win32::finishBool(trace, FALSE);
    }
    auto rc = machine::FileSystem::copyFile(*m, *from, *to, bFailIfExists);
    if (!rc) {
        // EEXIST becomes ERROR_FILE_EXISTS rather than the ERROR_ALREADY_EXISTS that
        // toWindowsError would give.
        return win32::finishBool(trace, rc.error().code() == EEXIST ? win32::failWith(ERROR_FILE_EXISTS) : win32::fail(rc.error()));
    }
    return win32::finishBool(trace, TRUE);
}

namespace {

BOOL moveCall(const char* name, LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    TraceRecord trace(name);
    trace.arg("lpExistingFileName", lpExistingFileName).arg("lpNewFileName", lpNewFileName);
    // dwFlags is traced only when it is set, so MoveFileA's trace has no flags.
    if (dwFlags != 0) {
        trace.arg("dwFlags", static_cast<std::int64_t>(dwFlags));
    }
    auto m = win32::currentMachine();
    if (!m) {
        return win32::finishBool(trace, FALSE);
    }
    // Any flag other than MOVEFILE_REPLACE_EXISTING is refused before either path is resolved.
    if (dwFlags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING)) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_PARAMETER));
    }
    auto from = resolveOrFail(*m, lpExistingFileName);
    auto to = from ? resolveOrFail(*m, lpNewFileName) : std::nullopt;
    if (!from || !to) {
        return win32::finishBool(trace, FALSE);
    }
    // The replace flag is the only option passed on to FileSystem::move.
    auto rc = machine::FileSystem::move(*m, *from, *to, (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0);
    return win32::finishBool(trace, rc ? TRUE : win32::fail(rc.error()));
}

} // namespace

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return moveCall("MoveFileA", lpExistingFileName, lpNewFileName, 0);
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    return moveCall("MoveFileExA", lpExistingFileName, lpNewFileName, dwFlags);
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    // The checks run machine first, then null arguments, then path length, all before the search.
    // Each failure returns INVALID_HANDLE_VALUE with the last error set.
    TraceRecord trace("FindFirstFileA");
    trace.arg("lpFileName", lpFileName);
    auto m = win32::currentMachine();
    if (!m) {
        win32::finishValue(trace, -1, true);
        return INVALID_HANDLE_VALUE;
    }
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        win32::finishValue(trace, -1, true);
        return INVALID_HANDLE_VALUE;
    }
    if (!win32::fitsAnsiPath(lpFileName)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        win32::finishValue(trace, -1, true);
        return INVALID_HANDLE_VALUE;
    }
    auto found = search(*m, lpFileName);
    if (!found) {
        // ENOENT, from an empty mask or no match, becomes ERROR_FILE_NOT_FOUND; any other error is
        // mapped as usual.
        SetLastError(found.error().code() == ENOENT ? ERROR_FILE_NOT_FOUND : win32::toWindowsError(found.error()));
        win32::finishValue(trace, -1, true);
        return INVALID_HANDLE_VALUE;
    }
    // search returns at least one entry or an error, so entries[0] below always exists.
    auto object = std::make_shared<FindObject>();
    object->entries = std::move(*found);
    *lpFindFileData = object->entries[0];
    // The first entry is delivered now, so FindNextFileA starts at index 1.
    object->next = 1;
    trace.arg("cFileName", lpFindFileData->cFileName);
    HANDLE handle = win32::HandleTable::instance().add(object);
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle)));
    }
    return handle;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    TraceRecord trace("FindNextFileA");
    trace.arg("hFindFile", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hFindFile)));
    // A handle that get<FindObject> does not return fails with ERROR_INVALID_HANDLE; a valid
    // handle with a null buffer fails with ERROR_INVALID_PARAMETER.
    auto object = win32::HandleTable::instance().get<FindObject>(hFindFile);
    if (!object || !lpFindFileData) {
        return win32::finishBool(trace, win32::failWith(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE));
    }
    std::lock_guard lock(object->mutex);
    // Once the entries run out, every further call fails with ERROR_NO_MORE_FILES until the handle
    // is closed.
    if (object->next >= object->entries.size()) {
        return win32::finishBool(trace, win32::failWith(ERROR_NO_MORE_FILES));
    }
    *lpFindFileData = object->entries[object->next++];
    if (trace.enabled()) {
        trace.arg("cFileName", lpFindFileData->cFileName);
    }
    return win32::finishBool(trace, TRUE);
}

BOOL FindClose(HANDLE hFindFile)
{
    TraceRecord trace("FindClose");
    trace.arg("hFindFile", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hFindFile)));
    auto& table = win32::HandleTable::instance();
    // Only search handles are closed here; any other handle fails without being closed.
    if (!table.get<FindObject>(hFindFile) || !table.close(hFindFile)) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_HANDLE));
    }
    return win32::finishBool(trace, TRUE);
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE)
{
    TraceRecord trace("CreateFileA");
    trace.arg("lpFileName", lpFileName)
        .arg("dwDesiredAccess", static_cast<std::int64_t>(dwDesiredAccess))
        .arg("dwShareMode", static_cast<std::int64_t>(dwShareMode))
        .arg("dwCreationDisposition", static_cast<std::int64_t>(dwCreationDisposition));
    auto failed = [&trace]() {
        win32::finishValue(trace, -1, true);
        return INVALID_HANDLE_VALUE;
    };
    auto m = win32::currentMachine();
    if (!m) {
        return failed();
    }
    // The dispositions run from CREATE_NEW to TRUNCATE_EXISTING, values 1 to 5, and the number is
    // passed on unchanged as machine::Disposition.
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return failed();
    }
    auto path = resolveOrFail(*m, lpFileName);
    if (!path) {
        return failed();
    }
    constexpr DWORD kGenericAll = 0x10000000u;
    constexpr DWORD kReadData = 0x0001, kWriteData = 0x0002, kAppendData = 0x0004;
    machine::OpenRequest request;
    // Example: GENERIC_READ | GENERIC_WRITE sets read and write; kGenericAll sets read, write and
    // remove; DELETE alone sets only remove.
    request.read = (dwDesiredAccess & (GENERIC_READ | kGenericAll | kReadData)) != 0;
    request.write = (dwDesiredAccess & (GENERIC_WRITE | kGenericAll | kWriteData | kAppendData)) != 0;
    request.remove = (dwDesiredAccess & (DELETE | kGenericAll)) != 0;
    request.share = ((dwShareMode & FILE_SHARE_READ) ? machine::share::Read : 0) |
                    ((dwShareMode & FILE_SHARE_WRITE) ? machine::share::Write : 0) |
                    ((dwShareMode & FILE_SHARE_DELETE) ? machine::share::Delete : 0);
    request.disposition = static_cast<machine::Disposition>(dwCreationDisposition);
    // Only the attribute bits in machine::attr::Settable are passed on; all other flags are
    // dropped.
    request.attributes = dwFlagsAndAttributes & machine::attr::Settable;
    bool existed = false;
    // existed reports whether the file was already there before the open.
    auto file = machine::OpenFile::open(*m, *path, request, &existed);
    if (!file) {
        // EEXIST becomes ERROR_FILE_EXISTS rather than ERROR_ALREADY_EXISTS.
        SetLastError(file.error().code() == EEXIST ? ERROR_FILE_EXISTS : win32::toWindowsError(file.error()));
        return failed();
    }
    bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // On success, the last error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found
    // the file, and is cleared otherwise, so callers can tell opening from creating.
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    // The handle table shares ownership of the FileObject, which owns the OpenFile.
    HANDLE handle = win32::HandleTable::instance().add(std::make_shared<FileObject>(std::move(*file)));
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle)));
    }
    return handle;
}

namespace {

// ReadFile and WriteFile: the same checks around one transfer on the handle's file.
template <typename Transfer>
BOOL transferCall(const char* name, HANDLE hFile, const void* buffer, DWORD count, LPDWORD done, Transfer transfer)
{
    // The checks run in the order handle, buffer, transfer; ReadFile and WriteFile differ only in
    // the lambda they pass.
    TraceRecord trace(name);
    trace.arg("hFile", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hFile))).arg("count", static_cast<std::int64_t>(count));
    // The count is zeroed before any check, so every failure reports 0 bytes moved.
    if (done) {
        *done = 0;
    }
    auto object = win32::HandleTable::instance().get<FileObject>(hFile);
    if (!object) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_HANDLE));
    }
    // A null buffer is accepted when the count is zero.
    if (!buffer && count > 0) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_PARAMETER));
    }
    machine::Result<size_t> moved = transfer(object->file());
    if (!moved) {
        return win32::finishBool(trace, win32::fail(moved.error()));
    }
    if (done) {
        *done = static_cast<DWORD>(*moved);
    }
    trace.arg("done", static_cast<std::int64_t>(*moved));
    return win32::finishBool(trace, TRUE);
}

} // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead, LPVOID)
{
    return transferCall("ReadFile", hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead,
                        [&](machine::OpenFile& file) { return file.read(lpBuffer, nNumberOfBytesToRead); });
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten, LPVOID)
{
    return transferCall("WriteFile", hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                        [&](machine::OpenFile& file) { return file.write(lpBuffer, nNumberOfBytesToWrite); });
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh, DWORD dwMoveMethod)
{
    TraceRecord trace("SetFilePointer");
    trace.arg("hFile", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hFile)))
        .arg("lDistanceToMove", static_cast<std::int64_t>(lDistanceToMove))
        .arg("dwMoveMethod", static_cast<std::int64_t>(dwMoveMethod));
    auto failed = [&trace](DWORD code) {
        SetLastError(code);
        return static_cast<DWORD>(win32::finishValue(trace, INVALID_SET_FILE_POINTER, true));
    };
    // Any handle that get<FileObject> does not return fails with ERROR_INVALID_HANDLE.
    auto object = win32::HandleTable::instance().get<FileObject>(hFile);
    if (!object) {
        return failed(ERROR_INVALID_HANDLE);
    }
    if (dwMoveMethod > FILE_END) {
        // FILE_BEGIN, FILE_CURRENT and FILE_END are 0, 1 and 2, so anything larger is refused.
        return failed(ERROR_INVALID_PARAMETER);
    }
    // Without a high part the distance is a signed 32-bit number; with one, a signed 64-bit.
    std::int64_t distance = lpDistanceToMoveHigh
                                ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                            static_cast<std::uint32_t>(lDistanceToMove))
                                : lDistanceToMove;
    // The base is read without moving, so a refused seek leaves the position alone.
    machine::Result<std::int64_t> base = std::int64_t(0);
    // Example: a high part of -1 with a low part of 0xFFFFFFF6 gives -10. Without a high part, a
    // low part of -10 stays -10. A high part of 0 with 0xFFFFFFFF gives 4294967295. FILE_BEGIN
    // keeps the base at 0, FILE_CURRENT reads the position by seeking 0 from it, and FILE_END
    // takes the size.
    if (dwMoveMethod == FILE_CURRENT) {
        base = object->file().seek(0, FILE_CURRENT);
    } else if (dwMoveMethod == FILE_END) {
        base = object->file().size();
    }
    if (!base) {
        return failed(win32::toWindowsError(base.error()));
    }
    // Example: position 100 with FILE_CURRENT and a distance of -200 gives -100 and fails here.
    if (*base + distance < 0) {
        return failed(ERROR_NEGATIVE_SEEK);
    }
    auto position = object->file().seek(*base + distance, FILE_BEGIN);
    if (!position) {
        return failed(win32::toWindowsError(position.error()));
    }
    // The high part is written back only when the caller passed a place for it.
    if (lpDistanceToMoveHigh) {
        *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<std::uint64_t>(*position) >> 32);
    }
    DWORD low = static_cast<DWORD>(static_cast<std::uint64_t>(*position) & 0xFFFFFFFFu);
    // A low part that happens to equal the failure value is told apart by a cleared error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(win32::finishValue(trace, low, false));
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    TraceRecord trace("GetFileSize");
    trace.arg("hFile", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hFile)));
    auto object = win32::HandleTable::instance().get<FileObject>(hFile);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(win32::finishValue(trace, INVALID_FILE_SIZE, true));
    }
    auto size = object->file().size();
    // A failed size query maps its error and returns INVALID_FILE_SIZE.
    if (!size) {
        win32::fail(size.error());
        return static_cast<DWORD>(win32::finishValue(trace, INVALID_FILE_SIZE, true));
    }
    // Example: a size of 0x140000000 bytes gives a high part of 1 and returns 0x40000000; without
    // lpFileSizeHigh, the high part is dropped.
    auto value = static_cast<std::uint64_t>(*size);
    if (lpFileSizeHigh) {
        *lpFileSizeHigh = static_cast<DWORD>(value >> 32);
    }
    return static_cast<DWORD>(win32::finishValue(trace, static_cast<std::int64_t>(value & 0xFFFFFFFFu), false));
}

BOOL CloseHandle(HANDLE hObject)
{
    TraceRecord trace("CloseHandle");
    trace.arg("hObject", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(hObject)));
    // There is no type check, so file and search handles alike go to HandleTable::close.
    if (!win32::HandleTable::instance().close(hObject)) {
        return win32::finishBool(trace, win32::failWith(ERROR_INVALID_HANDLE));
    }
    return win32::finishBool(trace, TRUE);
}
