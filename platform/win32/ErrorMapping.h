// The one place where the machine's errors become the platform's codes.
#pragma once

#include "machine/Error.h"
#include "win32/Types.h"

namespace win32 {

DWORD toWindowsError(const machine::Error& error);
// The C run time's errno for the same error (_access, _unlink).
int toCrtErrno(const machine::Error& error);

// Sets the last error from `error` and returns FALSE, for the BOOL functions.
BOOL fail(const machine::Error& error);
BOOL failWith(DWORD code);

} // namespace win32
