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

int _access(const char* path, int mode)
{
    TraceRecord trace("_access");
    trace.arg("path", path).arg("mode", static_cast<std::int64_t>(mode));
    if (!path || (mode & ~6) != 0) {
        return crtFail(trace, EINVAL);
    }
    auto m = machine::Machine::current();
    if (!m) {
        return crtFail(trace, EIO);
    }
    auto resolved = m->resolve(path);
    if (!resolved) {
        return crtFail(trace, win32::toCrtErrno(resolved.error()));
    }
    if (!resolved->exists) {
        return crtFail(trace, ENOENT);
    }
    if ((mode & 2) && machine::DosAttributes::isReadOnly(*m, *resolved)) {
        return crtFail(trace, EACCES);
    }
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(0));
    }
    return 0;
}

int _unlink(const char* path)
{
    TraceRecord trace("_unlink");
    trace.arg("path", path);
    if (!path) {
        return crtFail(trace, EINVAL);
    }
    auto m = machine::Machine::current();
    if (!m) {
        return crtFail(trace, EIO);
    }
    auto resolved = m->resolve(path);
    if (!resolved) {
        return crtFail(trace, win32::toCrtErrno(resolved.error()));
    }
    if (auto rc = machine::FileSystem::deleteFile(*m, *resolved); !rc) {
        return crtFail(trace, win32::toCrtErrno(rc.error()));
    }
    if (trace.enabled()) {
        trace.result(static_cast<std::int64_t>(0));
    }
    return 0;
}
