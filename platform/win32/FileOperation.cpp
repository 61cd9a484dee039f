// SHFileOperationA: the shell's copy, move, delete and rename of lists of paths.
//
// Choices where the platform shows a window: no progress is ever shown; a question the shell
// would ask (replace a file, delete a read-only file) counts as "Yes" under
// FOF_NOCONFIRMATION and as "No" otherwise, which skips the item and sets
// fAnyOperationsAborted. FOF_RENAMEONCOLLISION names the new item "name (2).ext", then
// "(3)", and so on. The first error ends the operation; it goes to the error sink unless
// FOF_NOERRORUI, and always to the trace. Return values: 0, or the Windows error code of the
// failure (ERROR_FILE_NOT_FOUND for a missing source, ERROR_ACCESS_DENIED for no source at
// all, ...), 0x7C for unusable path lists,
// 0x71 for a copy of a file onto itself, ERROR_CANCELLED when every item was skipped.
#include "win32/Shell.h"

#include "machine/CodePage.h"
#include "machine/DosAttributes.h"
#include "machine/FileSystem.h"
#include <nlohmann/json.hpp>
#include "machine/PathResolver.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"
#include "win32/Errors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

using machine::HostPath;
using machine::TraceRecord;

namespace {

constexpr int kSameFile = 0x71;
constexpr int kInvalidFiles = 0x7C;

// The sink installed by SetFileOperationErrorSink. fail loads it once per error; when it is null,
// failures reach only the trace.
std::atomic<FileOperationErrorSink> g_sink{nullptr};

struct PathList {
    std::vector<std::string> paths;
    size_t bytes = 0; // what the shell reads, the closing zero included
};

// Reads a list of zero-terminated paths closed by an empty one.
PathList readList(LPCSTR buffer)
{
    PathList list;
    if (!buffer) {
        return list;
    }
    // Example: the bytes "a\0bc\0\0" give the paths "a" and "bc" and 2 + 3 + 1 = 6 bytes. A null
    // buffer gives no paths and 0 bytes, and a list that starts with its closing zero gives no
    // paths and 1 byte.
    for (const char* p = buffer;;) {
        size_t length = std::strlen(p);
        list.bytes += length + 1;
        if (length == 0) {
            return list;
        }
        list.paths.emplace_back(p, length);
        p += length + 1;
    }
}

nlohmann::ordered_json listJson(const PathList& list)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const std::string& path : list.paths) {
        out.push_back(machine::ansiToUtf8(std::string_view(path)));
    }
    return out;
}

// expand applies this only to a source's last component, so a '*' or '?' in a folder part does not
// start a search.
bool hasWildcard(std::string_view name)
{
    return name.find_first_of("*?") != std::string_view::npos;
}

// lstat describes a symbolic link itself, not its target. name is the text after the last '/', or
// the whole path when there is none, because npos + 1 wraps to 0.
HostPath lstatPath(const std::string& host)
{
    HostPath path;
    path.host = host;
    path.exists = ::lstat(host.c_str(), &path.st) == 0;
    path.name = host.substr(host.find_last_of('/') + 1);
    return path;
}

// The entry `name` of a host folder as the machine names it: an existing entry that differs
// only in case is the same entry.
HostPath entryIn(const machine::Machine& m, const std::string& folder, const std::string& name)
{
    // The exact spelling is tried first, and findFolded runs only when that spelling is absent.
    // When no case variant exists either, the absent exact path is returned, naming where a new
    // entry would go.
    HostPath path = lstatPath(folder + "/" + name);
    if (!path.exists) {
        std::string existing = m.resolver().findFolded(folder, name);
        if (!existing.empty()) {
            path = lstatPath(folder + "/" + existing);
        }
    }
    return path;
}

// This reads the lstat data, so copyTree and deleteTree treat a link to a folder as one entry and
// do not descend into it.
bool isFolder(const HostPath& path)
{
    return path.exists && S_ISDIR(path.st.st_mode);
}

// Collects the folder's names without "." and "..", sorted bytewise so copies and deletes visit
// entries in a fixed order. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& host)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), &::closedir);
    while (dir) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            break;
        }
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

const char* systemMessage(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_SHARING_VIOLATION: return "The process cannot access the file because it is being used by another process.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.";
    case ERROR_INVALID_NAME: return "The filename, directory name, or volume label syntax is incorrect.";
    default: return "An unexpected error occurred.";
    }
}

// Handles one SHFileOperationA call. run expands the sources, then passes each item to runOne,
// which finds the target through destinationFor and copies, moves, renames or deletes it. The
// class holds references to the machine and to the caller's struct, whose fAnyOperationsAborted it
// writes, so it lives only for the call.
class FileOperation {
public:
    FileOperation(const machine::Machine& m, SHFILEOPSTRUCTA& op) : m_machine(m), m_op(op) {}

    int run(const PathList& sources, const PathList& targets);
    const nlohmann::ordered_json& errorsJson() const { return m_errors; }

private:
    struct Item {
        std::string windowsPath;
        std::optional<std::string> target; // a full target name, when the list gives one per source
    };

    bool flag(FILEOP_FLAGS f) const { return (m_op.fFlags & f) != 0; }
    const char* verb() const;
    int fail(const std::string& windowsPath, DWORD code);
    int fail(const std::string& windowsPath, const machine::Error& error)
    {
        return fail(windowsPath, win32::toWindowsError(error));
    }
    std::vector<Item> expand(const PathList& sources, const PathList& targets);
    int runOne(const Item& item, const std::string& destination);
    std::optional<HostPath> destinationFor(const Item& item, const HostPath& source, const std::string& destination, int& rc);
    std::string freeName(const HostPath& taken) const;
    machine::Result<HostPath> ensureFolder(const std::string& windowsPath);
    machine::Status copyTree(const HostPath& from, const HostPath& to);
    machine::Status deleteTree(const HostPath& path);

    const machine::Machine& m_machine;
    SHFILEOPSTRUCTA& m_op;
    nlohmann::ordered_json m_errors = nlohmann::ordered_json::array();
    // Set only after a copy, move or rename completes. run uses it with fAnyOperationsAborted to
    // recognise an operation whose every item was skipped.
    bool m_didSomething = false;
    // Set by run before any item is handled. When true, the shared destination of a copy or move
    // is taken as a folder even if it does not exist yet.
    bool m_multipleSources = false;
};

const char* FileOperation::verb() const
{
    switch (m_op.wFunc) {
    case FO_MOVE: return "move";
    case FO_COPY: return "copy";
    case FO_DELETE: return "delete";
    default: return "rename";
    }
}

// Records every failure for the trace and shows it through the sink when one is set. It returns
// the code, so callers can return fail(...) directly as the operation's result.
int FileOperation::fail(const std::string& windowsPath, DWORD code)
{
    m_errors.push_back({{"path", machine::ansiToUtf8(std::string_view(windowsPath))}, {"code", code}});
    FileOperationErrorSink sink = g_sink.load();
    if (sink && !flag(FOF_NOERRORUI)) {
        static const char* titles[] = {"Error Moving File or Folder", "Error Copying File or Folder",
                                       "Error Deleting File or Folder", "Error Renaming File or Folder"};
        // A folder written with its trailing separator is named by its last name, not "".
        std::string path = windowsPath;
        // The loop stops at a separator that follows a colon: "C:\Data\\" becomes "C:\Data", while
        // "C:\" is kept as it is.
        while (path.size() > 1 && (path.back() == '\\' || path.back() == '/') && path[path.size() - 2] != ':') {
            path.pop_back();
        }
        size_t slash = win32::lastSeparator(path);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string message = std::string("Cannot ") + verb() + " " + name + ": " + systemMessage(code);
        // The titles follow FO_MOVE, FO_COPY, FO_DELETE and FO_RENAME. Their values 1 to 4 give
        // indexes 0 to 3, and SHFileOperationA checks that range before any FileOperation exists.
        sink(m_op.hwnd, titles[m_op.wFunc - 1], message.c_str());
    }
    return static_cast<int>(code);
}

std::vector<FileOperation::Item> FileOperation::expand(const PathList& sources, const PathList& targets)
{
    // Targets are paired with sources only under FOF_MULTIDESTFILES and only when the counts are
    // equal. Otherwise no item has its own target, and run's first target serves them all.
    bool perSource = m_op.wFunc != FO_DELETE && flag(FOF_MULTIDESTFILES) && targets.paths.size() == sources.paths.size();
    std::vector<Item> items;
    for (size_t i = 0; i < sources.paths.size(); ++i) {
        const std::string& source = sources.paths[i];
        std::optional<std::string> target = perSource ? std::optional<std::string>(targets.paths[i]) : std::nullopt;
        size_t split = win32::lastSeparator(source);
        // Example: "C:\src\*.txt" gives the mask "*.txt", the folder "C:\src" and the prefix
        // "C:\src\", and each matching entry becomes "C:\src\" plus its ANSI name. A bare "*.txt"
        // searches "." with an empty prefix.
        std::string mask = split == std::string::npos ? source : source.substr(split + 1);
        if (!hasWildcard(mask)) {
            items.push_back({source, target});
            continue;
        }
        std::string folder = split == std::string::npos ? std::string(".") : source.substr(0, split);
        auto dir = m_machine.resolve(folder.empty() ? "\\" : folder);
        if (!dir || !isFolder(*dir)) {
            items.push_back({source, target}); // reported as missing when it is reached
            continue;
        }
        std::string prefix = split == std::string::npos ? std::string() : source.substr(0, split + 1);
        // The mask and each name are converted to UTF-8 and folded before matching, so the
        // comparison ignores case the way the machine folds it.
        auto utf8Mask = machine::ansiToUtf8(m_machine.config().codePage, mask);
        for (const std::string& name : folderEntries(dir->host)) {
            HostPath entry = lstatPath(dir->host + "/" + name);
            if (flag(FOF_FILESONLY) && isFolder(entry)) {
                continue;
            }
            std::string ansi = machine::utf8ToAnsi(m_machine.config().codePage, name);
            if (win32::matchesMask(machine::foldCase(utf8Mask), machine::foldCase(name))) {
                items.push_back({prefix + ansi, target});
            }
        }
    }
    return items;
}

// Example: a taken "report.txt" gives "report (2).txt", then "report (3).txt". A folder "old.data"
// gives "old.data (2)", since folders keep their whole name, and ".profile" gives ".profile (2)".
// Returns a host path and loops until a name is free.
std::string FileOperation::freeName(const HostPath& taken) const
{
    std::string name = taken.name;
    std::string stem = name, ext;
    size_t dot = name.find_last_of('.');
    if (!isFolder(taken) && dot != std::string::npos && dot > 0) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    std::string folder = taken.host.substr(0, taken.host.size() - name.size() - 1);
    for (int n = 2;; ++n) {
        HostPath candidate = entryIn(m_machine, folder, stem + " (" + std::to_string(n) + ")" + ext);
        if (!candidate.exists) {
            return candidate.host;
        }
    }
}

std::optional<HostPath> FileOperation::destinationFor(const Item& item, const HostPath& source, const std::string& destination, int& rc)
{
    // The target comes from the item's own name, from a rename's new name, or from the shared
    // destination. When nothing is returned, rc holds the code that fail produced.
    std::string windowsTarget;
    bool intoFolder = false;
    if (item.target) {
        windowsTarget = *item.target;
    } else if (m_op.wFunc == FO_RENAME) {
        windowsTarget = destination;
        // A bare new name stays in the source's folder.
        if (win32::lastSeparator(destination) == std::string::npos && !(destination.size() >= 2 && destination[1] == ':')) {
            size_t split = win32::lastSeparator(item.windowsPath);
            windowsTarget = (split == std::string::npos ? std::string() : item.windowsPath.substr(0, split + 1)) + destination;
        }
    } else {
        auto dest = m_machine.resolve(destination);
        bool endsWithSeparator = !destination.empty() && (destination.back() == '\\' || destination.back() == '/');
        // Items go into a folder when the destination is an existing folder, ends with a
        // separator, or stands for several sources. Otherwise the destination names the new item
        // itself.
        intoFolder = (dest && isFolder(*dest)) || endsWithSeparator || m_multipleSources;
        windowsTarget = destination;
    }
    if (intoFolder) {
        // FOF_NOCONFIRMMKDIR or not, there is nobody to ask: the folder is made.
        auto folder = ensureFolder(windowsTarget);
        if (!folder) {
            rc = fail(windowsTarget, folder.error());
            return std::nullopt;
        }
        // The new entry takes the source's host name and reuses an existing entry that differs
        // only in case.
        return entryIn(m_machine, folder->host, source.name);
    }
    size_t split = win32::lastSeparator(windowsTarget);
    // Missing parent folders of a full target name are created first. A split at 0, as in "\name",
    // has only the root above it, so nothing is made.
    if (split != std::string::npos && split > 0) {
        if (auto parent = ensureFolder(windowsTarget.substr(0, split + 1)); !parent) {
            rc = fail(windowsTarget, parent.error());
            return std::nullopt;
        }
    }
    auto resolved = m_machine.resolve(windowsTarget);
    if (!resolved) {
        rc = fail(windowsTarget, resolved.error());
        return std::nullopt;
    }
    return *resolved;
}

// Recurses upward while resolve reports PathNotFound, creating each missing ancestor, then
// resolves again. It stops with the original error at a path with no separator or only a leading
// one. The final folder is created when absent; an existing file in its place is reported as
// PathNotFound.
machine::Result<HostPath> FileOperation::ensureFolder(const std::string& windowsPath)
{
    auto resolved = m_machine.resolve(windowsPath);
    if (!resolved && resolved.error().is(machine::Reason::PathNotFound)) {
        std::string trimmed = windowsPath;
        while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) {
            trimmed.pop_back();
        }
        size_t split = win32::lastSeparator(trimmed);
        if (split == std::string::npos || split == 0) {
            return resolved;
        }
        if (auto parent = ensureFolder(trimmed.substr(0, split + 1)); !parent) {
            return parent;
        }
        resolved = m_machine.resolve(windowsPath);
    }
    if (!resolved) {
        return resolved;
    }
    if (!resolved->exists) {
        if (auto made = machine::FileSystem::createDirectory(m_machine, *resolved); !made) {
            return made.error();
        }
        resolved->exists = ::lstat(resolved->host.c_str(), &resolved->st) == 0;
    }
    if (!isFolder(*resolved)) {
        return machine::Error(machine::Reason::PathNotFound, windowsPath);
    }
    return resolved;
}

int FileOperation::runOne(const Item& item, const std::string& destination)
{
    // Each item goes through these steps in order: resolve and check the source, handle a
    // deletion, find the destination, settle any collision, then copy or move.
    auto source = m_machine.resolve(item.windowsPath);
    if (!source) {
        return fail(item.windowsPath, source.error());
    }
    if (!source->exists) {
        return fail(item.windowsPath, ERROR_FILE_NOT_FOUND);
    }
    if (m_op.wFunc == FO_DELETE) {
        machine::Status rc = deleteTree(*source);
        return rc ? 0 : fail(item.windowsPath, rc.error());
    }
    int rc = 0;
    std::optional<HostPath> target = destinationFor(item, *source, destination, rc);
    if (!target) {
        return rc;
    }
    if (target->exists) {
        bool same = target->st.st_dev == source->st.st_dev && target->st.st_ino == source->st.st_ino;
        // Renaming on collision is tested first, so even a copy onto itself gets a new name
        // instead of failing with kSameFile.
        if (flag(FOF_RENAMEONCOLLISION)) {
            *target = lstatPath(freeName(*target));
        } else if (same) {
            return fail(item.windowsPath, kSameFile);
        } else if (!flag(FOF_NOCONFIRMATION) || m_op.wFunc == FO_RENAME) {
            if (m_op.wFunc == FO_RENAME) {
                return fail(item.windowsPath, ERROR_ALREADY_EXISTS);
            }
            m_op.fAnyOperationsAborted = TRUE; // "replace?" answered "No"
            return 0;
        } else if (m_op.wFunc == FO_MOVE && !isFolder(*target)) {
            if (auto removed = machine::FileSystem::deleteFile(m_machine, *target); !removed) {
                return fail(item.windowsPath, removed.error());
            }
            target->exists = false;
        }
    }
    machine::Status done = machine::success();
    if (m_op.wFunc == FO_COPY) {
        done = copyTree(*source, *target);
    } else if (target->exists) {
        // A folder moved onto a folder merges into it, then the source goes.
        done = copyTree(*source, *target);
        if (done) {
            done = deleteTree(*source);
        }
    } else {
        done = machine::FileSystem::move(m_machine, *source, *target);
    }
    if (!done) {
        return fail(item.windowsPath, done.error());
    }
    m_didSomething = true;
    return 0;
}

// A file is copied with overwriting allowed. A folder is created when absent and filled entry by
// entry in sorted order. The first failure stops the walk and leaves everything already copied in
// place.
machine::Status FileOperation::copyTree(const HostPath& from, const HostPath& to)
{
    if (!isFolder(from)) {
        return machine::FileSystem::copyFile(m_machine, from, to, false);
    }
    // The 0777 mode is further narrowed by the process umask.
    if (!to.exists && ::mkdir(to.host.c_str(), 0777) != 0) {
        return machine::Error::fromErrno("mkdir " + to.host);
    }
    for (const std::string& name : folderEntries(from.host)) {
        if (auto rc = copyTree(lstatPath(from.host + "/" + name), lstatPath(to.host + "/" + name)); !rc) {
            return rc;
        }
    }
    return machine::success();
}

machine::Status FileOperation::deleteTree(const HostPath& path)
{
    // Works depth first: a folder's entries are removed before the folder, and its read-only
    // attribute is cleared before it is removed.
    if (isFolder(path)) {
        for (const std::string& name : folderEntries(path.host)) {
            if (auto rc = deleteTree(lstatPath(path.host + "/" + name)); !rc) {
                return rc;
            }
        }
        if (machine::DosAttributes::isReadOnly(m_machine, path)) {
            (void)machine::DosAttributes::write(m_machine, path, machine::attr::Normal);
        }
        return machine::FileSystem::removeDirectory(m_machine, lstatPath(path.host));
    }
    // Symbolic links skip the read-only check and are deleted as links. A read-only file stops the
    // delete with EACCES unless FOF_NOCONFIRMATION lets its attribute be cleared.
    if (!S_ISLNK(path.st.st_mode) && machine::DosAttributes::isReadOnly(m_machine, path)) {
        if (!flag(FOF_NOCONFIRMATION)) {
            return machine::Error(EACCES, "read-only " + path.host);
        }
        if (auto rc = machine::DosAttributes::write(m_machine, path, machine::attr::Normal); !rc) {
            return rc;
        }
    }
    return machine::FileSystem::deleteFile(m_machine, lstatPath(path.host));
}

int FileOperation::run(const PathList& sources, const PathList& targets)
{
    std::vector<Item> items = expand(sources, targets);
    // Counted after expansion, so one wildcard that matches two entries counts as several sources.
    m_multipleSources = items.size() > 1 || sources.paths.size() > 1;
    const std::string destination = targets.paths.empty() ? std::string() : targets.paths.front();
    for (const Item& item : items) {
        // The first nonzero code ends the operation, and later items are not attempted.
        if (int rc = runOne(item, destination); rc != 0) {
            return rc;
        }
    }
    // Example: two items that are both skipped give ERROR_CANCELLED; one copied item and one
    // skipped item give 0, with fAnyOperationsAborted still TRUE.
    if (!items.empty() && !m_didSomething && m_op.fAnyOperationsAborted) {
        return ERROR_CANCELLED;
    }
    return 0;
}

} // namespace

// The store is atomic, so the sink may be changed while operations run; a null sink turns the
// messages off.
void SetFileOperationErrorSink(FileOperationErrorSink sink)
{
    g_sink.store(sink);
}

int SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp)
{
    TraceRecord trace("SHFileOperationA");
    auto done = [&trace](int rc) {
        win32::finishValue(trace, rc, rc != 0);
        return rc;
    };
    if (!lpFileOp) {
        return done(ERROR_INVALID_PARAMETER);
    }
    SHFILEOPSTRUCTA& op = *lpFileOp;
    // Cleared before any list is read, so a call that fails on a later check never reports skipped
    // items.
    op.fAnyOperationsAborted = FALSE;
    PathList sources = readList(op.pFrom);
    PathList targets = op.wFunc == FO_DELETE ? PathList() : readList(op.pTo);
    if (trace.enabled()) {
        trace.arg("wFunc", static_cast<std::int64_t>(op.wFunc))
            .arg("fFlags", static_cast<std::int64_t>(op.fFlags))
            .arg("hwnd", static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(op.hwnd)))
            .arg("pFrom", op.pFrom ? listJson(sources) : nlohmann::ordered_json())
            .arg("pFromBytes", static_cast<std::int64_t>(sources.bytes))
            .arg("pTo", op.pTo ? listJson(readList(op.pTo)) : nlohmann::ordered_json())
            .arg("pToBytes", static_cast<std::int64_t>(op.pTo ? readList(op.pTo).bytes : 0))
            .arg("lpszProgressTitle", op.lpszProgressTitle);
    }
    // wFunc is checked only after the trace has its arguments, so an invalid function still shows
    // them.
    if (op.wFunc < FO_MOVE || op.wFunc > FO_RENAME) {
        return done(ERROR_INVALID_PARAMETER);
    }
    auto m = win32::currentMachine();
    if (!m) {
        return done(ERROR_NOT_READY);
    }
    // An operation on nothing is refused outright, before the lists are judged.
    if (sources.paths.empty()) {
        return done(ERROR_ACCESS_DENIED);
    }
    bool needsTarget = op.wFunc != FO_DELETE;
    // Copy, move and rename need at least one target, and a rename takes exactly one source.
    // Anything else returns kInvalidFiles.
    if ((needsTarget && targets.paths.empty()) ||
        (op.wFunc == FO_RENAME && sources.paths.size() != 1)) {
        return done(kInvalidFiles);
    }
    FileOperation operation(*m, op);
    int rc = operation.run(sources, targets);
    trace.arg("errors", operation.errorsJson()).arg("fAnyOperationsAborted", static_cast<std::int64_t>(op.fAnyOperationsAborted));
    return done(rc);
}
