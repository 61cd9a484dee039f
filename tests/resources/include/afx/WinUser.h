// What a resource table names of the window system (styles, control classes' bits, dialog
// ids), from the system's own headers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
