#include "machine/Process.h"

#include "machine/HostFileSystem.h"
#include "machine/Machine.h"

#include <fcntl.h>
#include <mutex>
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
        g_imageFd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (g_imageFd >= 0) {
            (void)host::lockFile(g_imageFd, host::LockMode::Shared);
        }
    });
}

} // namespace machine
