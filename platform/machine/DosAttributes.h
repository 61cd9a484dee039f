// DOS attributes of a file or folder on the host.
//
// Read-only of a file lives in its write bits, so host tools see it too. Hidden, system and
// archive (and read-only of a folder, whose write bits must stay for the host) live in the
// user.DOSATTRIB extended attribute, or in the machine's side table where the file system
// refuses extended attributes or machine.conf asks for the table. A file that never had its
// attributes set reports archive, as freshly written files do on the platform.
#pragma once

#include "machine/Error.h"

#include <cstdint>

namespace machine {

class Machine;
struct HostPath;

namespace attr {
constexpr std::uint32_t ReadOnly = 0x01;
constexpr std::uint32_t Hidden = 0x02;
constexpr std::uint32_t System = 0x04;
constexpr std::uint32_t Directory = 0x10;
constexpr std::uint32_t Archive = 0x20;
constexpr std::uint32_t Normal = 0x80;
constexpr std::uint32_t ReparsePoint = 0x400;
constexpr std::uint32_t Settable = ReadOnly | Hidden | System | Archive;
} // namespace attr

class DosAttributes {
public:
    // The attributes of an existing path (Directory, ReparsePoint included).
    static std::uint32_t read(const Machine& machine, const HostPath& path);
    // Sets read-only, hidden, system and archive; other bits are ignored.
    static Status write(const Machine& machine, const HostPath& path, std::uint32_t attributes);
    // Whether the path is read-only in the platform's sense.
    static bool isReadOnly(const Machine& machine, const HostPath& path);
    // Drops what the side table knows of a path that is about to be deleted.
    static void forget(const Machine& machine, const HostPath& path);
};

} // namespace machine
