// The Windows build: the API that code includes as "win32/Windows.h" is the system's own.
// Every other "win32/*.h" of the stand-in maps onto this one, so code compiles unchanged.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <direct.h>
#include <io.h>
#include <mbstring.h>
#include <process.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
