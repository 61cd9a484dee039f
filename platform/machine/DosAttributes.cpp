/*
 * Computes and stores DOS attributes of host paths by merging two sources. read combines stored
 * bits with what stat shows: folder, write bits, link. The stored bits come from the
 * user.DOSATTRIB extended attribute or from the machine's table. write splits a request the same
 * way: a file's read-only goes into its mode and the rest into the attribute or the table. The
 * table is used when the config names "table" or the file system refuses extended attributes.
 */
#include "machine/DosAttributes.h"

#include "machine/AttributeTable.h"
#include "machine/HostFileSystem.h"
#include "machine/Machine.h"

#include <sys/stat.h>

namespace machine {

namespace {

bool useTable(const Machine& machine)
{
    return machine.config().attributeStore == "table";
}

// The stored bits (what DOSATTRIB or the table hold), or nullopt when nothing was ever stored.
std::optional<std::uint32_t> storedBits(const Machine& machine, const HostPath& path)
{
    if (!useTable(machine)) {
        auto fromXattr = host::readDosAttrib(path.host);
        if (fromXattr) {
            // An attribute holding 0 still counts as stored; only a missing one falls through to
            // the table.
            if (*fromXattr) {
                return *fromXattr;
            }
            // No attribute on the file; the table may still know it if it was written there
            // earlier, e.g. before the file moved to this file system.
        } else if (!host::refusesExtendedAttributes(fromXattr.error())) {
            // Any other read error means no stored bits, without asking the table.
            return std::nullopt;
        }
    }
    return machine.attributeTable().get(path.st);
}

bool isFolder(const HostPath& path)
{
    struct stat target = {};
    return S_ISDIR(path.st.st_mode) || (S_ISLNK(path.st.st_mode) && ::stat(path.host.c_str(), &target) == 0 && S_ISDIR(target.st_mode));
}

} // namespace

std::uint32_t DosAttributes::read(const Machine& machine, const HostPath& path)
{
    bool folder = isFolder(path);
    std::uint32_t result = 0;
    std::optional<std::uint32_t> stored = storedBits(machine, path);
    if (stored) {
        // Read-only is taken from the stored bits only for folders; a file's comes from its mode
        // below.
        result = *stored & (attr::Hidden | attr::System | attr::Archive | (folder ? attr::ReadOnly : 0));
    } else if (!folder) {
        result = attr::Archive;
    }
    if (folder) {
        result |= attr::Directory;
    } else if ((path.st.st_mode & 0222) == 0 && !S_ISLNK(path.st.st_mode)) {
        result |= attr::ReadOnly;
    }
    if (S_ISLNK(path.st.st_mode)) {
        result |= attr::ReparsePoint;
    }
    // Example: a writable file whose stored bits are 0 ends with 0 and reports Normal (0x80); a
    // file of mode 0444 that never stored anything reports Archive|ReadOnly, 0x21.
    return result == 0 ? attr::Normal : result;
}

bool DosAttributes::isReadOnly(const Machine& machine, const HostPath& path)
{
    return (read(machine, path) & attr::ReadOnly) != 0;
}

Status DosAttributes::write(const Machine& machine, const HostPath& path, std::uint32_t attributes)
{
    bool folder = isFolder(path);
    std::uint32_t stored = attributes & (attr::Hidden | attr::System | attr::Archive);
    if (folder) {
        stored |= attributes & attr::ReadOnly;
    } else if (!S_ISLNK(path.st.st_mode)) {
        mode_t mode = path.st.st_mode & 07777;
        // Setting read-only clears every write bit (0644 to 0444); clearing it adds only the
        // owner's (0444 to 0644).
        mode_t wanted = (attributes & attr::ReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
        if (wanted != mode && ::chmod(path.host.c_str(), wanted) != 0) {
            return Error::fromErrno("chmod " + path.host);
        }
    }
    if (!useTable(machine)) {
        auto written = host::writeDosAttrib(path.host, stored);
        // Only a refusal of extended attributes falls back to the table; success or any other
        // error is returned as is.
        if (written || !host::refusesExtendedAttributes(written.error())) {
            return written;
        }
    }
    return machine.attributeTable().set(path.st, path.host, stored);
}

void DosAttributes::forget(const Machine& machine, const HostPath& path)
{
    machine.attributeTable().forget(path.st);
}

} // namespace machine
