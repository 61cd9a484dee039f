/*
 * Makes mounts that only the calling process sees. Each mount function first moves the process
 * into a new mount namespace and marks every mount there private, then either bind-mounts the
 * folder onto itself and remounts it read-only, or mounts a tmpfs over it. Each returns nothing on
 * success, else a message with the errno text. HelperReport runs this program in a helper role,
 * collects its lines and expects exit status 0.
 */
#include "PrivateMount.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace kit {

namespace {

std::optional<std::string> EnterPrivateMountNamespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("cannot make a private mount namespace (needs root with CAP_SYS_ADMIN): ") +
               std::strerror(errno);
    }
    // Nothing mounted here may show outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("cannot make the mount namespace private: ") + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> MountReadOnly(const std::filesystem::path& folder)
{
    if (std::optional<std::string> why = EnterPrivateMountNamespace()) {
        return why;
    }
    // The first bind mount ignores a read-only flag, so the bind is made first and then remounted
    // read-only.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        return "cannot mount " + folder.string() + " read-only: " + std::strerror(errno);
    }
    return std::nullopt;
}

std::optional<std::string> MountSmallDisk(const std::filesystem::path& folder, const std::string& options)
{
    if (std::optional<std::string> why = EnterPrivateMountNamespace()) {
        return why;
    }
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        return "cannot mount a tmpfs (" + options + ") on " + folder.string() + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

std::vector<std::string> HelperReport(const std::string& role, const std::vector<std::string>& args)
{
    std::vector<std::string> report;
    ChildProcess helper = ChildProcess::helper(role, args);
    // The first empty line read ends the report.
    for (std::string line = helper.readLine(); !line.empty(); line = helper.readLine()) {
        report.push_back(line);
    }
    EXPECT_EQ(helper.wait(), 0);
    return report;
}

}  // namespace kit
