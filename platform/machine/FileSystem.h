// File and folder changes with the platform's rules on top of the host's: read-only files
// cannot be deleted, open files cannot be deleted, only empty folders can be removed, and
// attributes travel with copies and moves.
#pragma once

#include "machine/Error.h"
#include "machine/Sharing.h"

#include <functional>

namespace machine {

class Machine;
struct HostPath;

class FileSystem {
public:
    static Status deleteFile(const Machine& machine, const HostPath& path);
    static Status removeDirectory(const Machine& machine, const HostPath& path);
    static Status createDirectory(const Machine& machine, const HostPath& path);
    // Copies contents, permission bits (a program stays executable) and DOS attributes.
    static Status copyFile(const Machine& machine, const HostPath& from, const HostPath& to, bool failIfExists);
    // Renames in place when it can, else copies and deletes. Folders move whole. An existing
    // file at `to` is replaced only when `replace`.
    static Status move(const Machine& machine, const HostPath& from, const HostPath& to, bool replace = false);

    // Runs `change` on a file whose holders allow `removal` (Sharing.h); the check and the
    // change are one step. Folders and links are not held by opens: `change` just runs.
    static Status whileRemovable(const HostPath& path, host::Removal removal, const std::function<Status()>& change);
};

} // namespace machine
