/*
 * Linux side of the machine's DOS attribute storage and sharing probes. user.DOSATTRIB is kept as
 * hexadecimal text through getxattr and setxattr, and probe opens never block or follow a final
 * link.
 */
#include "machine/HostFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace machine::host {

namespace {

constexpr const char* kDosAttrib = "user.DOSATTRIB";

} // namespace

Result<std::optional<std::uint32_t>> readDosAttrib(const std::string& path)
{
    char buffer[64] = {};
    // One byte is kept back for the terminator; ENODATA means the file has no attribute.
    ssize_t size = ::getxattr(path.c_str(), kDosAttrib, buffer, sizeof buffer - 1);
    if (size < 0) {
        if (errno == ENODATA) {
            return std::optional<std::uint32_t>();
        }
        return Error::fromErrno("getxattr " + path);
    }
    buffer[size] = '\0';
    char* end = nullptr;
    // Base 16 accepts an optional "0x" prefix, so "0x20" reads as 32.
    unsigned long value = std::strtoul(buffer, &end, 16);
    if (end == buffer) {
        // Unreadable text from some other writer: as if there were none.
        return std::optional<std::uint32_t>();
    }
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(value));
}

Status writeDosAttrib(const std::string& path, std::uint32_t attributes)
{
    char text[16];
    int length = std::snprintf(text, sizeof text, "0x%x", attributes);
    if (::setxattr(path.c_str(), kDosAttrib, text, static_cast<size_t>(length), 0) != 0) {
        return Error::fromErrno("setxattr " + path);
    }
    return success();
}

bool refusesExtendedAttributes(const Error& error)
{
    // EPERM counts as a refusal as well, so the caller falls back to the table.
    return error.code() == ENOTSUP || error.code() == EOPNOTSUPP || error.code() == EPERM;
}

int openForProbe(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

} // namespace machine::host
