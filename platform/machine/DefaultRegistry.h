// What the registry of a new machine holds: the values the programs read (Program Files,
// shell folders) and the machine's environment for ExpandEnvironmentStringsA.
#pragma once

#include "machine/Error.h"

namespace machine {

class Machine;

// Writes the defaults in one transaction when the store is new (no HKLM\Software yet);
// leaves an existing store untouched.
Status writeDefaultRegistry(Machine& machine);

// Where the environment lives: machine-wide values, then the user's, then the session's;
// later ones win, as on the platform.
constexpr const char* kMachineEnvironmentKey = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const char* kUserEnvironmentKey = "Environment";
constexpr const char* kVolatileEnvironmentKey = "Volatile Environment";
constexpr const char* kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

} // namespace machine
