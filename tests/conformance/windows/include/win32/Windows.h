// The Windows build of the conformance tests: the API the cases include as "win32/Windows.h"
// is the system's own.
#pragma once

#include <windows.h>

#include <direct.h>
#include <io.h>
#include <mbstring.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
