#include "machine/FileSystem.h"

#include "machine/DosAttributes.h"
#include "machine/HostFileSystem.h"
#include "machine/Machine.h"
#include "machine/Sharing.h"

#include <dirent.h>
#include <cstdio>
#include <utility>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace machine {

namespace {

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

Status missing(const HostPath& path)
{
    return Error(ENOENT, path.host);
}

bool isEmptyFolder(const std::string& host)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), &::closedir);
    if (!dir) {
        return false;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            return false;
        }
    }
    return true;
}

} // namespace

Status FileSystem::whileRemovable(const HostPath& path, host::Removal removal, const std::function<Status()>& change)
{
    if (S_ISLNK(path.st.st_mode) || S_ISDIR(path.st.st_mode)) {
        return change();
    }
    FdCloser probe{host::openForProbe(path.host)};
    if (probe.fd < 0) {
        // Unreadable to us, so nobody here can hold it either; let the change decide.
        return change();
    }
    return host::whileRemovable(probe.fd, removal, change);
}

Status FileSystem::deleteFile(const Machine& machine, const HostPath& path)
{
    if (!path.exists) {
        return missing(path);
    }
    if (path.isRoot || S_ISDIR(path.st.st_mode) || path.trailingSeparator) {
        return Error(EACCES, "a folder is not a file: " + path.host);
    }
    if (!S_ISLNK(path.st.st_mode) && DosAttributes::isReadOnly(machine, path)) {
        return Error(EACCES, "read-only " + path.host);
    }
    // Nobody may open the file between the check and the removal.
    return whileRemovable(path, host::Removal::Delete, [&]() -> Status {
        DosAttributes::forget(machine, path);
        if (::unlink(path.host.c_str()) != 0) {
            return Error::fromErrno("unlink " + path.host);
        }
        return success();
    });
}

Status FileSystem::removeDirectory(const Machine& machine, const HostPath& path)
{
    if (!path.exists) {
        return missing(path);
    }
    if (path.isRoot) {
        // A drive root always holds the volume's own entries, so it reads as not empty.
        return Error(ENOTEMPTY, "a drive root cannot be removed");
    }
    if (S_ISLNK(path.st.st_mode)) {
        struct stat target = {};
        if (::stat(path.host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            return Error(ENOTDIR, path.host);
        }
        // A link to a folder goes as a link; its target stays, as a junction on the platform.
        if (::unlink(path.host.c_str()) != 0) {
            return Error::fromErrno("unlink " + path.host);
        }
        return success();
    }
    if (!S_ISDIR(path.st.st_mode)) {
        return Error(ENOTDIR, path.host);
    }
    if (!isEmptyFolder(path.host)) {
        return Error(ENOTEMPTY, path.host);
    }
    DosAttributes::forget(machine, path);
    if (::rmdir(path.host.c_str()) != 0) {
        return Error::fromErrno("rmdir " + path.host);
    }
    return success();
}

Status FileSystem::createDirectory(const Machine& machine, const HostPath& path)
{
    if (path.exists || path.isRoot) {
        return Error(EEXIST, path.host);
    }
    if (::mkdir(path.host.c_str(), 0777) != 0) {
        return Error::fromErrno("mkdir " + path.host);
    }
    return success();
}

Status FileSystem::copyFile(const Machine& machine, const HostPath& from, const HostPath& to, bool failIfExists)
{
    if (!from.exists) {
        return missing(from);
    }
    struct stat source = {};
    if (::stat(from.host.c_str(), &source) != 0) {
        return Error::fromErrno("stat " + from.host);
    }
    if (S_ISDIR(source.st_mode)) {
        return Error(EACCES, "a folder is not a file: " + from.host);
    }
    if (to.exists) {
        if (failIfExists) {
            return Error(EEXIST, to.host);
        }
        if (S_ISDIR(to.st.st_mode) || DosAttributes::isReadOnly(machine, to)) {
            return Error(EACCES, to.host);
        }
    }
    FdCloser in{::open(from.host.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        return Error::fromErrno("open " + from.host);
    }
    // The source is read, sharing reading and deletion, as the platform's copy opens it.
    if (auto recorded = host::recordOpen(in.fd, share::Read, share::Read | share::Delete); !recorded) {
        return recorded;
    }
    // An existing target is written over: it is held for writing, shared with nobody, for
    // the length of the copy.
    FdCloser held{to.exists && !S_ISLNK(to.st.st_mode) ? host::openForProbe(to.host) : -1};
    if (held.fd >= 0) {
        if (auto recorded = host::recordOpen(held.fd, share::Write, 0); !recorded) {
            return recorded;
        }
    }
    mode_t mode = source.st_mode & 07777;
    FdCloser out{::open(to.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode | S_IWUSR)};
    if (out.fd < 0) {
        return Error::fromErrno("create " + to.host);
    }
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error::fromErrno("read " + from.host);
        }
        if (n == 0) {
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out.fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                int saved = errno;
                ::unlink(to.host.c_str());
                return Error(saved, "write " + to.host);
            }
            done += w;
        }
    }
    // The copy keeps the source's mode, the executable bits included, and its attributes.
    if (::fchmod(out.fd, mode) != 0) {
        return Error::fromErrno("chmod " + to.host);
    }
    HostPath copied = to;
    copied.exists = ::lstat(to.host.c_str(), &copied.st) == 0;
    HostPath original = from;
    original.st = source;
    return DosAttributes::write(machine, copied, DosAttributes::read(machine, original));
}

Status FileSystem::move(const Machine& machine, const HostPath& from, const HostPath& to, bool replace)
{
    if (!from.exists) {
        return missing(from);
    }
    if (to.exists && !replace) {
        return Error(EEXIST, to.host);
    }
    if (to.exists && (S_ISDIR(to.st.st_mode) || S_ISDIR(from.st.st_mode) || DosAttributes::isReadOnly(machine, to))) {
        return Error(EACCES, "replace " + to.host);
    }
    // A rename needs the source open for deletion: refused while anyone holds it without
    // sharing deletion, allowed for a running program's image. A replaced target must not be
    // open at all. The host's rename swaps the names in one step; a name that appeared
    // meanwhile is never replaced unasked.
    bool crossDevice = false;
    auto rename = [&]() -> Status {
        const unsigned flags = to.exists ? 0 : RENAME_NOREPLACE;
        int rc = ::renameat2(AT_FDCWD, from.host.c_str(), AT_FDCWD, to.host.c_str(), flags);
        if (rc != 0 && errno == EINVAL && flags != 0) {
            // A file system without the flag: the check above has to do.
            rc = ::rename(from.host.c_str(), to.host.c_str());
        }
        if (rc == 0) {
            if (to.exists) {
                DosAttributes::forget(machine, to);
            }
            return success();
        }
        crossDevice = errno == EXDEV && !S_ISDIR(from.st.st_mode);
        return Error::fromErrno("rename " + from.host);
    };
    // Both files' checks are held together, always taken in the same order so that two
    // renames of the same pair never wait on each other.
    const bool targetFirst = to.exists && std::pair(to.st.st_dev, to.st.st_ino) < std::pair(from.st.st_dev, from.st.st_ino);
    using host::Removal;
    auto renamed = !to.exists ? whileRemovable(from, Removal::Rename, rename)
                   : targetFirst ? whileRemovable(to, Removal::Replace, [&] { return whileRemovable(from, Removal::Rename, rename); })
                                 : whileRemovable(from, Removal::Rename, [&] { return whileRemovable(to, Removal::Replace, rename); });
    if (renamed || !crossDevice) {
        return renamed;
    }
    if (auto copied = copyFile(machine, from, to, !replace); !copied) {
        return copied;
    }
    return deleteFile(machine, from);
}

} // namespace machine
