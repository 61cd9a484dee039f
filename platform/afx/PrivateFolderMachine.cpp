// On the machine a folder's protection is its host permission bits: private is 0700, owned by
// the user who runs the programs.
#include "afx/PrivateFolder.h"

#include "machine/Machine.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HostFolder(LPCSTR pszFolder)
{
    const auto current = machine::Machine::current();
    if (!current) {
        return {};
    }
    const auto resolved = current->resolve(pszFolder);
    return resolved && resolved->exists ? resolved->host : std::string();
}

}  // namespace

BOOL MakeFolderPrivate(LPCSTR pszFolder)
{
    const std::string host = HostFolder(pszFolder);
    return !host.empty() && ::chmod(host.c_str(), S_IRWXU) == 0;
}

BOOL OthersCanWriteFolder(LPCSTR pszFolder)
{
    const std::string host = HostFolder(pszFolder);
    struct stat st = {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0) {
        return FALSE;
    }
    return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
