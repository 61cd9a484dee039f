// A small disk for the full-disk tests: a tmpfs mounted in a mount namespace of the calling
// process's own, so the mount never shows outside it and goes with it. Needs CAP_SYS_ADMIN;
// the tests make it in a helper process (this test program in a helper role) and read what
// the helper reports, one finding per line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Mounts a tmpfs with `options` (e.g. "size=64k") on `folder` in a private mount namespace of
// this process. Nothing when mounted, else why not (the test is then skipped).
std::optional<std::string> MountSmallDisk(const std::filesystem::path& folder, const std::string& options);

// Runs this test program in helper role `role` and returns the lines it printed; the helper
// must end with status 0.
std::vector<std::string> HelperReport(const std::string& role, const std::vector<std::string>& args);

}  // namespace kit
