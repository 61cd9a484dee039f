/*
 * Keeps share modes by turning each fact about an open into a one-byte shared OFD lock at a fixed
 * offset from kLockBase, and reads other opens' facts back with F_OFD_GETLK probes. record checks
 * the requested access and refusals with conflictsWith, then holds the matching facts.
 * whileRemovable runs the same probes for a rename, delete or replace before it calls the change.
 * Both run under a Gate, an exclusive flock on the file, so no other open of the same file can
 * come between a probe and what follows it.
 */
#include "machine/Sharing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace machine::host {

namespace {

// One lock byte per fact, far beyond the data of any file.
constexpr off_t kLockBase = off_t(1) << 62;
// Each fact's byte is kLockBase plus its value, so the values must stay distinct.
enum Fact : off_t {
    HasRead = 0,
    HasWrite = 1,
    HasDelete = 2,
    RefusesRead = 3,
    RefusesWrite = 4,
    RefusesDelete = 5,
    IsImage = 6,
};

constexpr unsigned kBits[] = {share::Read, share::Write, share::Delete};
constexpr Fact kHas[] = {HasRead, HasWrite, HasDelete};
constexpr Fact kRefuses[] = {RefusesRead, RefusesWrite, RefusesDelete};

// Held while an open checks and records its facts, so that two opens never both pass the
// check before either has recorded.
class Gate {
public:
    explicit Gate(int fd) : m_fd(fd)
    {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~Gate() { ::flock(m_fd, LOCK_UN); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

private:
    int m_fd;
};

// Describes the single byte of one fact; for example, RefusesDelete lies at 2^62 + 5.
struct flock lockAt(Fact fact, short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kLockBase + fact;
    range.l_len = 1;
    return range;
}

// `refusal` when another open holds the fact (this descriptor's own locks never count).
Status unlessHeld(int fd, Fact fact, const Error& refusal)
{
    // The probe asks for a write lock because only a write request conflicts with the shared read
    // locks that other opens hold; a read probe would find every byte free.
    struct flock probe = lockAt(fact, F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        return Error::fromErrno("lock probe");
    }
    return probe.l_type == F_UNLCK ? success() : Status(refusal);
}

Status hold(int fd, Fact fact)
{
    // The lock is shared, so any number of opens can hold the same fact at once.
    struct flock range = lockAt(fact, F_RDLCK);
    while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR) {
            return Error::fromErrno("lock");
        }
    }
    return success();
}

Status conflictsWith(int fd, unsigned access, unsigned shareMode)
{
    const Error violation(Reason::SharingViolation, "sharing");
    // Example: access Write with share Read probes RefusesWrite, HasWrite and HasDelete, and
    // passes only when no other open holds any of them.
    for (size_t i = 0; i < 3; ++i) {
        // What this open does, nobody may refuse; what it refuses, nobody may be doing.
        if (access & kBits[i]) {
            if (auto free = unlessHeld(fd, kRefuses[i], violation); !free) {
                return free;
            }
        }
        if (!(shareMode & kBits[i])) {
            if (auto free = unlessHeld(fd, kHas[i], violation); !free) {
                return free;
            }
        }
    }
    return success();
}

Status record(int fd, unsigned access, unsigned shareMode, bool image)
{
    Gate gate(fd);
    if (auto free = conflictsWith(fd, access, shareMode); !free) {
        return free;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (access & kBits[i]) {
            if (auto rc = hold(fd, kHas[i]); !rc) {
                return rc;
            }
        }
        if (!(shareMode & kBits[i])) {
            if (auto rc = hold(fd, kRefuses[i]); !rc) {
                return rc;
            }
        }
    }
    return image ? hold(fd, IsImage) : success();
}

} // namespace

Status recordOpen(int fd, unsigned access, unsigned shareMode)
{
    return record(fd, access, shareMode, false);
}

Status recordImage(int fd)
{
    return record(fd, share::Read, share::Read | share::Delete, true);
}

Status whileRemovable(int fd, Removal removal, const std::function<Status()>& change)
{
    Gate gate(fd);
    if (removal == Removal::Replace) {
        const Error inUse(EACCES, "a file in use cannot be replaced");
        for (Fact fact : {HasRead, HasWrite, HasDelete, RefusesRead, RefusesWrite, RefusesDelete, IsImage}) {
            if (auto free = unlessHeld(fd, fact, inUse); !free) {
                return free;
            }
        }
        return change();
    }
    // A rename or delete acts as an open for deleting that shares everything, so the only byte
    // probed is the RefusesDelete byte of other opens.
    if (auto free = conflictsWith(fd, share::Delete, share::All); !free) {
        return free;
    }
    if (removal == Removal::Delete) {
        if (auto free = unlessHeld(fd, IsImage, Error(EACCES, "a running program's image")); !free) {
            return free;
        }
    }
    return change();
}

} // namespace machine::host
