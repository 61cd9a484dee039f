// The C run time's file functions over the machine: errno instead of the last error.
#include "win32/Crt.h"

#include "machine/DosAttributes.h"
#include "machine/FileSystem.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"

#include <cerrno>

using machine::TraceRecord;

namespace {

int crtFail(TraceRecord& trace, int error)
{
    errno = error;
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(-1)).arg("errno", static_cast<std::int64_t>(error));
    }
    return -1;
}

} // namespace

namespace {

// Runs `action` on the resolved path of a run-time call; -1 with errno on any failure.
template <typename Action>
int crtPathCall(TraceRecord& trace, const char* path, Action action)
{
    if (!path) {
        return crtFail(trace, EINVAL);
    }
    // The run time passes the path to the ANSI file functions, which refuse long paths; their
    // error becomes "no such file".
    if (!win32::fitsAnsiPath(path)) {
        return crtFail(trace, ENOENT);
    }
    auto m = machine::Machine::current();
    if (!m) {
        return crtFail(trace, EIO);
    }
    auto resolved = m->resolve(path);
    if (!resolved) {
        return crtFail(trace, win32::toCrtErrno(resolved.error()));
    }
    if (int error = action(*m, *resolved); error != 0) {
        return crtFail(trace, error);
    }
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(0));
    }
    return 0;
}

} // namespace

int _access(const char* path, int mode)
{
    TraceRecord trace("_access");
    trace.arg("path", path).arg("mode", static_cast<std::int64_t>(mode));
    if ((mode & ~6) != 0) {
        return crtFail(trace, EINVAL);
    }
    return crtPathCall(trace, path, [mode](const machine::Machine& m, const machine::HostPath& p) {
        if (!p.exists) {
            return ENOENT;
        }
        return (mode & 2) && machine::DosAttributes::isReadOnly(m, p) ? EACCES : 0;
    });
}

int _unlink(const char* path)
{
    TraceRecord trace("_unlink");
    trace.arg("path", path);
    return crtPathCall(trace, path, [](const machine::Machine& m, const machine::HostPath& p) {
        auto rc = machine::FileSystem::deleteFile(m, p);
        return rc ? 0 : win32::toCrtErrno(rc.error());
    });
}
