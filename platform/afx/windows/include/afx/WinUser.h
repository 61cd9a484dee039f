// The Windows build: the window system's declarations are the system's own. Only what the
// framework adds on top of them is defined here.
#pragma once

#include "win32/Windows.h"

// Handler declarations in a class read as on the platform; the mark itself means nothing.
#define afx_msg

// The one message-map entry that every WM_CTLCOLOR* message is dispatched to.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// Framework identifiers: the command of the help key, and the one of controls without an id.
#define ID_HELP 0xE146  // 57670
#define IDC_STATIC (-1)
