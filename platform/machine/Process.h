// The running program as the machine sees it.
#pragma once

#include <filesystem>
#include <string>

namespace machine {

// Called once at program start by the framework's entry point: opens the current machine and
// holds the program's own executable with a shared lock for the life of the process, so that
// it cannot be deleted or opened without sharing while it runs (as the platform keeps a
// running image). Safe to call more than once.
void attachProcess();

// The host path of the running program's executable.
std::filesystem::path executablePath();

// For tests that run a program's code in-process: the executable path reported from now on
// (GetModuleFileNameA), so that the program finds its files in a test machine. An empty path
// goes back to the real one. Tests only.
void setExecutablePathForTests(const std::filesystem::path& hostPath);

} // namespace machine
