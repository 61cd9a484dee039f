// The host-specific pieces of the machine: extended attributes and the probe opens of the
// sharing checks (Sharing.h). Everything Linux-only is behind these few functions
// (HostLinux.cpp, SharingLinux.cpp).
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <optional>
#include <string>

namespace machine::host {

// user.DOSATTRIB as text "0x..". nullopt when the file has none. Errors with ENOTSUP when the
// file system does not keep user extended attributes.
Result<std::optional<std::uint32_t>> readDosAttrib(const std::string& path);
Status writeDosAttrib(const std::string& path, std::uint32_t attributes);
bool refusesExtendedAttributes(const Error& error);

// Opens `path` for a lock probe only (never follows a final symbolic link's target for
// writing); -1 with errno on failure.
int openForProbe(const std::string& path);

} // namespace machine::host
