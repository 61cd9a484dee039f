// The running program as the machine sees it.
#pragma once

#include <filesystem>
#include <string>

namespace machine {

// Names the descriptor through which a program started by the shell holds its image from
// before it runs (see host::spawnDetached).
constexpr const char* kImageHoldVariable = "VANTREL_IMAGE_HOLD_FD";

// Called once at program start by the framework's entry point: opens the current machine and
// holds the program's own executable as a running image for the life of the process, so that
// it cannot be deleted or written while it runs but can be read and renamed, as on the
// platform. Safe to call more than once.
void attachProcess();

// The host path of the running program's executable.
std::filesystem::path executablePath();

// For tests that run a program's code in-process: the executable path reported from now on
// (GetModuleFileNameA), so that the program finds its files in a test machine. An empty path
// goes back to the real one. Tests only.
void setExecutablePathForTests(const std::filesystem::path& hostPath);

} // namespace machine
