/*
 * Turns the machine's errors into the codes each caller reports: Windows last-error values for the
 * API functions and errno values for the C run-time functions. Each switch tests the machine's own
 * Reason values and host errno values on the same code, so no Reason may equal a listed errno, or
 * the duplicate case labels will not compile. fail and failWith set the last error and return
 * FALSE, so a BOOL function can report a failure in one expression.
 */
#include "win32/ErrorMapping.h"

#include "win32/Errors.h"

namespace win32 {

DWORD toWindowsError(const machine::Error& error)
{
    using machine::Reason;
    switch (error.code()) {
    case static_cast<int>(Reason::SharingViolation): return ERROR_SHARING_VIOLATION;
    case static_cast<int>(Reason::PathNotFound): return ERROR_PATH_NOT_FOUND;
    case static_cast<int>(Reason::InvalidName): return ERROR_INVALID_NAME;
    case static_cast<int>(Reason::NoTranslation): return ERROR_INVALID_NAME;
    case static_cast<int>(Reason::KeyDeleted): return ERROR_KEY_DELETED;
    case static_cast<int>(Reason::ReadOnlyRoot): return ERROR_ACCESS_DENIED;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_DIRECTORY;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY: // the host's own word for a running program's file opened for writing
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EXDEV: return ERROR_NOT_SUPPORTED;
    case ELOOP: return ERROR_CANTOPEN;
    // Any code not listed, whether a Reason or an errno, becomes ERROR_GEN_FAILURE.
    default: return ERROR_GEN_FAILURE;
    }
}

int toCrtErrno(const machine::Error& error)
{
    using machine::Reason;
    switch (error.code()) {
    case static_cast<int>(Reason::SharingViolation):
    case static_cast<int>(Reason::ReadOnlyRoot):
    case EPERM:
    case EROFS:
    case EISDIR: return EACCES;
    case static_cast<int>(Reason::PathNotFound):
    case static_cast<int>(Reason::InvalidName):
    case static_cast<int>(Reason::NoTranslation):
    case ENOTDIR: return ENOENT;
    // Any other code above 100000 becomes EINVAL; a smaller one is returned unchanged as the
    // errno.
    default: return error.code() > 100000 ? EINVAL : error.code();
    }
}

BOOL fail(const machine::Error& error)
{
    SetLastError(toWindowsError(error));
    return FALSE;
}

BOOL failWith(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

} // namespace win32
