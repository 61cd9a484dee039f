// The window system's names the driver and the script language use (virtual keys, dialog
// answers, handles): the framework's on Linux, the system's own on Windows.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "afx/WinUser.h"
#endif
