// Windows path to host path, as the platform resolves names: both separators, drive letters
// through the machine, "." and ".." folded lexically, trailing dots and spaces dropped, and each
// component tried exactly first, then case-insensitively.
//
// The case-insensitive fallback reads the folder once and keeps its folded names, keyed by the
// folder's identity and modification time, so a name that is absent does not cost a scan on
// every call. A folder changed within the file system's timestamp granularity of the scan is
// "racy": its cache is trusted for hits (they are checked with lstat anyway) but rescanned on a
// miss. Thread-safe.
#pragma once

#include "machine/Error.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace machine {

struct HostPath;

// A Windows path taken apart, before it touches the host.
struct ParsedPath {
    char drive = 'C';
    std::vector<std::string> components; // UTF-8, "." and ".." already applied
    bool trailingSeparator = false;
};

class PathResolver {
public:
    // `driveRoot` maps an upper-case drive letter to its host folder (empty: no such drive).
    explicit PathResolver(std::function<std::filesystem::path(char)> driveRoot);

    // `currentDirectory` is a UTF-8 Windows path with a drive ("C:\\Users").
    static Result<ParsedPath> parse(std::string_view utf8Path, std::string_view currentDirectory);
    Result<HostPath> resolve(const ParsedPath& path) const;

    // The name in `hostFolder` that equals `name` case-insensitively, or empty. `folderFd`, when
    // given, is the folder already open (O_PATH is enough), which spares a walk of its path.
    std::string findFolded(const std::string& hostFolder, std::string_view name, int folderFd = -1) const;

private:
    struct FolderCache {
        dev_t device = 0;
        ino_t inode = 0;
        struct timespec modified = {};
        struct timespec scanned = {};
        std::unordered_map<std::string, std::string> names; // folded -> as on disk
    };
    bool refresh(const std::string& hostFolder, int folderFd, FolderCache& cache, bool force) const;

    std::function<std::filesystem::path(char)> m_driveRoot;
    mutable std::mutex m_mutex;
    mutable std::unordered_map<std::string, FolderCache> m_folders;
};

} // namespace machine
