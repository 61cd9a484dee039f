// The C run-time's file functions that the programs call, on machine paths.
#pragma once

#include "win32/Types.h"

// mode 0: exists; 2: writable; 4: readable; 6: both. 0 on success, -1 with errno set.
int _access(const char* path, int mode);
int _unlink(const char* path);
