#include "machine/PathResolver.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>

namespace machine {

namespace {

// More folders than this and the cache starts over; it is a cache, not an index.
constexpr size_t kMaxCachedFolders = 4096;
// Coarse kernel timestamps may lag the wall clock by a tick; changes within this window of a
// scan may be missing from it.
constexpr long kRacyWindowNs = 50'000'000;

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isInvalidNameChar(unsigned char c)
{
    return c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' || c == ':';
}

// The platform drops trailing dots and spaces of a name ("file." is "file").
std::string stripTrailingDotsAndSpaces(std::string_view name)
{
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' ')) {
        --end;
    }
    return std::string(name.substr(0, end));
}

void splitInto(std::string_view text, std::vector<std::string>& components)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) {
            ++i;
        }
        size_t begin = i;
        while (i < text.size() && !isSeparator(text[i])) {
            ++i;
        }
        if (i > begin) {
            std::string_view part = text.substr(begin, i - begin);
            if (part == ".") {
                continue;
            }
            if (part == "..") {
                if (!components.empty()) {
                    components.pop_back();
                }
                continue;
            }
            std::string name = stripTrailingDotsAndSpaces(part);
            if (!name.empty()) {
                components.push_back(std::move(name));
            }
        }
    }
}

std::string joinHost(const std::string& folder, std::string_view name)
{
    std::string out = folder;
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    out += name;
    return out;
}

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int value) : fd(value) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

long long nanos(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// A name written with a trailing separator must be a folder (or a link to one).
Result<HostPath> checkTrailingSeparator(HostPath out)
{
    if (out.exists && out.trailingSeparator) {
        struct stat target = {};
        if (::stat(out.host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            // The separator asks for a folder below the file, which leads nowhere.
            return Error(Reason::PathNotFound, "a file named with a trailing separator");
        }
    }
    return out;
}

} // namespace

PathResolver::PathResolver(std::function<std::filesystem::path(char)> driveRoot)
    : m_driveRoot(std::move(driveRoot))
{
}

Result<ParsedPath> PathResolver::parse(std::string_view path, std::string_view currentDirectory)
{
    if (path.empty()) {
        return Error(Reason::PathNotFound, "empty path");
    }
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        return Error(Reason::PathNotFound, "network paths are not available");
    }
    ParsedPath parsed;
    std::string_view rest = path;
    bool hasDrive = path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    char currentDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(currentDirectory[0])));
    if (hasDrive) {
        parsed.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        rest = path.substr(2);
    } else {
        parsed.drive = currentDrive;
    }
    for (unsigned char c : rest) {
        if (isInvalidNameChar(c)) {
            return Error(Reason::InvalidName, "invalid character in path");
        }
    }
    // "C:name" and "name" are relative to the current folder when it is on that drive.
    if (rest.empty() || !isSeparator(rest[0])) {
        if (parsed.drive == currentDrive) {
            splitInto(currentDirectory.substr(2), parsed.components);
        }
    }
    splitInto(rest, parsed.components);
    parsed.trailingSeparator = !rest.empty() && isSeparator(rest.back()) && !parsed.components.empty();
    return parsed;
}

Result<HostPath> PathResolver::resolve(const ParsedPath& path) const
{
    std::filesystem::path base = m_driveRoot(path.drive);
    if (base.empty()) {
        // The platform reports a drive letter nothing is mounted on as a name not found.
        return Error(ENOENT, std::string("no drive ") + path.drive + ":");
    }
    HostPath out;
    out.host = base.string();
    out.trailingSeparator = path.trailingSeparator;
    if (path.components.empty()) {
        out.isRoot = true;
        out.exists = ::stat(out.host.c_str(), &out.st) == 0;
        return out;
    }
    // The names as written are usually the names on disk: then one lookup by the kernel
    // answers (it follows links on the way as the walk below does). Any miss, another case
    // or a missing name, takes the walk.
    {
        std::string joined = out.host;
        for (const std::string& name : path.components) {
            joined = joinHost(joined, name);
        }
        struct stat st = {};
        if (::fstatat(AT_FDCWD, joined.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            out.host = std::move(joined);
            out.name = path.components.back();
            out.exists = true;
            out.st = st;
            return checkTrailingSeparator(std::move(out));
        }
    }
    // Each folder is opened relative to the one before, so the kernel looks up one name per
    // step instead of walking the whole path again for every component.
    FileDescriptor folder(::open(out.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) {
        return Error(Reason::PathNotFound, "drive folder " + out.host);
    }
    for (size_t i = 0; i < path.components.size(); ++i) {
        const std::string& name = path.components[i];
        bool last = i + 1 == path.components.size();
        std::string actual = name;
        if (!last) {
            FileDescriptor next(::openat(folder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (next.fd < 0 && errno == ENOENT) {
                actual = findFolded(out.host, name, folder.fd);
                if (!actual.empty()) {
                    next = FileDescriptor(::openat(folder.fd, actual.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                }
            }
            if (next.fd < 0) {
                return Error(Reason::PathNotFound, "folder missing on the way to " + name);
            }
            out.host = joinHost(out.host, actual);
            folder = std::move(next);
            continue;
        }
        struct stat st = {};
        int rc = ::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
        if (rc != 0 && errno == ENOENT) {
            std::string found = findFolded(out.host, name, folder.fd);
            if (!found.empty()) {
                actual = found;
                rc = ::fstatat(folder.fd, actual.c_str(), &st, AT_SYMLINK_NOFOLLOW);
            }
        }
        out.host = joinHost(out.host, actual);
        out.name = std::move(actual);
        if (rc == 0) {
            out.exists = true;
            out.st = st;
        } else if (errno != ENOENT) {
            return Error::fromErrno("lstat " + out.host);
        }
    }
    return checkTrailingSeparator(std::move(out));
}

bool PathResolver::refresh(const std::string& hostFolder, int folderFd, FolderCache& cache, bool force) const
{
    struct stat st = {};
    if ((folderFd >= 0 ? ::fstat(folderFd, &st) : ::stat(hostFolder.c_str(), &st)) != 0) {
        return false;
    }
    bool unchanged = cache.device == st.st_dev && cache.inode == st.st_ino && sameTime(cache.modified, st.st_mtim);
    if (unchanged && !force) {
        return true;
    }
    int listFd = folderFd >= 0 ? ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                               : ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(listFd >= 0 ? ::fdopendir(listFd) : nullptr, &::closedir);
    if (!dir) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return false;
    }
    cache.names.clear();
    ::clock_gettime(CLOCK_REALTIME, &cache.scanned);
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // Keep the first name in directory order when two differ only in case.
        cache.names.emplace(foldCase(name), std::string(name));
    }
    cache.device = st.st_dev;
    cache.inode = st.st_ino;
    cache.modified = st.st_mtim;
    return true;
}

std::string PathResolver::findFolded(const std::string& hostFolder, std::string_view name, int folderFd) const
{
    std::string folded = foldCase(name);
    std::lock_guard lock(m_mutex);
    if (m_folders.size() > kMaxCachedFolders && m_folders.find(hostFolder) == m_folders.end()) {
        m_folders.clear();
    }
    FolderCache& cache = m_folders[hostFolder];
    if (!refresh(hostFolder, folderFd, cache, false)) {
        m_folders.erase(hostFolder);
        return {};
    }
    auto hit = cache.names.find(folded);
    if (hit != cache.names.end()) {
        return hit->second;
    }
    bool racy = nanos(cache.modified) + kRacyWindowNs >= nanos(cache.scanned);
    if (racy && refresh(hostFolder, folderFd, cache, true)) {
        hit = cache.names.find(folded);
        if (hit != cache.names.end()) {
            return hit->second;
        }
    }
    return {};
}

} // namespace machine
