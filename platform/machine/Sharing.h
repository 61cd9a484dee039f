// Share modes the platform's way, across threads and processes: every open states what it
// does with a file (read, write, delete) and what it lets others do at the same time. A new
// open is refused with Reason::SharingViolation when it wants what an existing open does not
// share, or refuses what an existing open already does. Renames and deletions count as opens
// for deleting. A running program's image is held for reading, sharing reading and deletion,
// and refuses deletion itself (EACCES) while renames stay allowed.
//
// Each open records its access and its refusals as shared byte-range locks on its own open
// file description (far beyond any data), so the kernel drops them when the last descriptor
// of the open closes, even when a process dies. A brief exclusive flock on the descriptor
// makes check-and-record one step. Locks are advisory: host programs are not bound by them.
#pragma once

#include "machine/Error.h"

#include <functional>

namespace machine {

namespace share {
constexpr unsigned Read = 1;
constexpr unsigned Write = 2;
constexpr unsigned Delete = 4;
constexpr unsigned All = Read | Write | Delete;
} // namespace share

namespace host {

// Checks `access` and `share` (share:: bits) against every other open of the file behind `fd`
// and records them on `fd` for as long as it stays open. `fd` must be open for reading.
Status recordOpen(int fd, unsigned access, unsigned share);

// As recordOpen(fd, Read, Read | Delete), and marks the file as a running program's image.
Status recordImage(int fd);

// What a change does to the name of a file that opens may hold.
enum class Removal {
    Rename,  // refused (Reason::SharingViolation) while an open refuses deletion
    Delete,  // as a rename, and a running program's image refuses it (EACCES)
    Replace, // another file takes its name: refused (EACCES) while anything holds it open
};

// Runs `change` on the file behind `fd` unless the holders of the file refuse it (see
// Removal). No new open can slip in between the check and the change.
Status whileRemovable(int fd, Removal removal, const std::function<Status()>& change);

} // namespace host

} // namespace machine
