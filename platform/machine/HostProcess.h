// Starting host processes for the shell's "open": programs of the machine and the host's
// opener for URLs and documents. Never through a shell command line: the arguments go to the
// program as they are.
#pragma once

#include "machine/Error.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace machine::host {

// Starts `program` in a session of its own, not waited for by the caller (a reaper thread
// collects it when it ends, so no zombie stays behind). The environment is this process's,
// with `extraEnv` set on top. `workDir` empty: the caller's working folder. Its stdin and
// stdout are /dev/null; stderr is shared for diagnostics. `imageHold`, when not -1, is a
// descriptor of `program` holding it as a running image: the child inherits it (named by
// kImageHoldVariable), so the image is held from before the program runs until it ends.
// Returns the pid.
Result<int> spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir,
                          const std::vector<std::pair<std::string, std::string>>& extraEnv, int imageHold = -1);

// The host's opener for URLs and documents: VANTREL_OPENER when set ("none" or empty: there is
// none), else xdg-open found on PATH. Empty when there is none.
std::filesystem::path hostOpener();

// Whether the file starts with the ELF magic (a program this host can run).
bool isHostProgram(const std::filesystem::path& file);

} // namespace machine::host
