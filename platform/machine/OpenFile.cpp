/*
 * Opens a host file with the platform's create dispositions: it checks for a root, a folder or a
 * read-only file before the host open, records the handle's access and share mode, only then
 * truncates, and sets attributes on a file it created. Each handle keeps one position, which read,
 * write and seek use under its mutex. Read and write loop over short transfers and retry on EINTR,
 * so a short count from read means end of file was reached.
 */
#include "machine/OpenFile.h"

#include "machine/DosAttributes.h"
#include "machine/HostFileSystem.h"
#include "machine/Machine.h"
#include "machine/Sharing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace machine {

Result<std::unique_ptr<OpenFile>> OpenFile::open(const Machine& machine, const HostPath& path,
                                                 const OpenRequest& request, bool* existed)
{
    if (existed) {
        *existed = path.exists;
    }
    // A drive root, or a name written with a trailing separator, is never a file: it is access
    // denied if it exists and an invalid name if it does not.
    if (path.isRoot || path.trailingSeparator) {
        return Error(path.exists ? EACCES : static_cast<int>(Reason::InvalidName), "open " + path.host);
    }
    if (path.exists) {
        struct stat target = {};
        if (::stat(path.host.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            return Error(EACCES, "open of a folder " + path.host);
        }
    }
    const Disposition disposition = request.disposition;
    if (path.exists && disposition == Disposition::CreateNew) {
        return Error(EEXIST, "create " + path.host);
    }
    if (!path.exists && (disposition == Disposition::OpenExisting || disposition == Disposition::TruncateExisting)) {
        return Error(ENOENT, "open " + path.host);
    }
    // Only an existing file is truncated, e.g. CreateAlways on a 10-byte file empties it, while on
    // a missing one O_CREAT already gives an empty file.
    bool truncate = path.exists && (disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting);
    bool wantsWrite = request.write || truncate;
    if (path.exists && wantsWrite && DosAttributes::isReadOnly(machine, path)) {
        return Error(EACCES, "read-only " + path.host);
    }
    // Always readable on the host: the sharing record needs a descriptor open for reading.
    int flags = O_CLOEXEC | (wantsWrite ? O_RDWR : O_RDONLY);
    // O_EXCL makes the open fail if another opener creates the name first, rather than open that
    // file; a new file is always opened read-write on the host.
    if (!path.exists) {
        flags |= O_CREAT | O_EXCL;
        if (!wantsWrite) {
            flags = (flags & ~O_RDONLY) | O_RDWR;
        }
    }
    int fd = ::open(path.host.c_str(), flags, 0666);
    if (fd < 0) {
        return Error::fromErrno("open " + path.host);
    }
    // The handle's own rights follow request.read and request.write, not wantsWrite, so a
    // truncating open without write access still refuses write().
    std::unique_ptr<OpenFile> file(new OpenFile(fd, request.read, request.write));
    // Record before truncating, so a file someone else holds is never emptied under them.
    const unsigned access = (request.read ? share::Read : 0) | (wantsWrite ? share::Write : 0) |
                            (request.remove ? share::Delete : 0);
    // Returning here destroys the handle, which closes the descriptor.
    if (auto recorded = host::recordOpen(fd, access, request.share); !recorded) {
        return recorded.error();
    }
    if (truncate && ::ftruncate(fd, 0) != 0) {
        return Error::fromErrno("truncate " + path.host);
    }
    if (!path.exists && (request.attributes & attr::Settable)) {
        HostPath created = path;
        // The path was resolved before the file existed, so its stat is filled in now for the
        // attribute write.
        created.exists = ::lstat(path.host.c_str(), &created.st) == 0;
        // A new file is always marked for archiving, whatever else it is created with.
        if (auto rc = DosAttributes::write(machine, created, request.attributes | attr::Archive); !rc) {
            return rc.error();
        }
    }
    return file;
}

OpenFile::~OpenFile()
{
    ::close(m_fd);
}

Result<size_t> OpenFile::read(void* buffer, size_t size)
{
    if (!m_read) {
        return Error(EACCES, "handle not open for reading");
    }
    std::lock_guard lock(m_mutex);
    size_t total = 0;
    while (total < size) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + total, size - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error::fromErrno("read");
        }
        // End of file: return what was read so far, which is zero at the end.
        if (n == 0) {
            break;
        }
        total += static_cast<size_t>(n);
    }
    return total;
}

Result<size_t> OpenFile::write(const void* buffer, size_t size)
{
    if (!m_write) {
        return Error(EACCES, "handle not open for writing");
    }
    std::lock_guard lock(m_mutex);
    size_t total = 0;
    while (total < size) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + total, size - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error::fromErrno("write");
        }
        total += static_cast<size_t>(n);
    }
    return total;
}

Result<std::int64_t> OpenFile::seek(std::int64_t offset, int whence)
{
    std::lock_guard lock(m_mutex);
    // Any whence other than 0 or 1 counts as from the end.
    int hostWhence = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    off_t position = ::lseek(m_fd, static_cast<off_t>(offset), hostWhence);
    if (position < 0) {
        return Error(errno == EINVAL ? EINVAL : errno, "seek");
    }
    return static_cast<std::int64_t>(position);
}

Result<std::int64_t> OpenFile::size() const
{
    // fstat reads the size without moving the position, so no lock is taken.
    struct stat st = {};
    if (::fstat(m_fd, &st) != 0) {
        return Error::fromErrno("fstat");
    }
    return static_cast<std::int64_t>(st.st_size);
}

} // namespace machine
