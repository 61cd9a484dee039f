// The special folders of a machine: where each one lies by default and under which name the
// shell records it in the registry ("...\Explorer\Shell Folders").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace machine {

class Machine;

struct ShellFolder {
    int csidl;
    const char* valueName;    // name under Shell Folders, or nullptr when it has none
    bool common;              // HKEY_LOCAL_MACHINE (all users) instead of HKEY_CURRENT_USER
    std::string defaultPath;  // Windows path, ANSI, no trailing backslash
};

class ShellFolders {
public:
    // Every folder the machine knows, with its default path on `machine`.
    static std::vector<ShellFolder> all(const Machine& machine);
    static std::optional<ShellFolder> find(const Machine& machine, int csidl);
};

} // namespace machine
