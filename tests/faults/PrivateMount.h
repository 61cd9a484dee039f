// Mounts for the fault tests (a small disk, a folder that cannot be written), made in a mount
// namespace of the calling process's own, so a mount never shows outside it and goes with it.
// Needs CAP_SYS_ADMIN; the tests make them in a helper process (this test program in a helper
// role) and read what the helper reports, one finding per line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// Mounts a tmpfs with `options` (e.g. "size=64k") on `folder` in a private mount namespace of
// this process. Nothing when mounted, else why not (the test is then skipped).
std::optional<std::string> MountSmallDisk(const std::filesystem::path& folder, const std::string& options);

// Makes `folder` read-only for this process (a read-only bind mount of itself in a private
// mount namespace): even root cannot write there. Nothing when done, else why not.
std::optional<std::string> MountReadOnly(const std::filesystem::path& folder);

// Runs this test program in helper role `role` and returns the lines it printed; the helper
// must end with status 0.
std::vector<std::string> HelperReport(const std::string& role, const std::vector<std::string>& args);

}  // namespace kit
