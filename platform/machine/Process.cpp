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

} // namespace

std::filesystem::path executablePath()
{
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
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
