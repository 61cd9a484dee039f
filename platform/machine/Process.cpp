#include "machine/Process.h"

#include "machine/Machine.h"
#include "machine/Sharing.h"

#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace machine {

namespace {

// Held open until the process ends; the kernel drops the lock with it.
int g_imageFd = -1;
std::once_flag g_attachOnce;

std::mutex g_overrideMutex;
std::filesystem::path g_overridePath;  // set only by tests

} // namespace

std::filesystem::path executablePath()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        if (!g_overridePath.empty()) {
            return g_overridePath;
        }
    }
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

void setExecutablePathForTests(const std::filesystem::path& hostPath)
{
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overridePath = hostPath;
}

void attachProcess()
{
    std::call_once(g_attachOnce, [] {
        Machine::current();
        // A program started through the shell already holds its image from before it ran; that
        // hold must not pass on to the programs this one starts.
        if (const char* inherited = std::getenv(kImageHoldVariable)) {
            const int fd = std::atoi(inherited);
            ::unsetenv(kImageHoldVariable);
            if (fd > 2 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) {
                g_imageFd = fd;
                return;
            }
        }
        g_imageFd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (g_imageFd >= 0) {
            (void)host::recordImage(g_imageFd);
        }
    });
}

} // namespace machine
