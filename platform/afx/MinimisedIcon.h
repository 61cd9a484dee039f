// What a dialog shows while minimised where the system draws no icon of its own: its
// background erased as an icon's, then its icon centred in the client area.
#pragma once

#include "afx/Wnd.h"

// Paints `window` (inside its WM_PAINT) with `hIcon` centred.
void AfxPaintMinimisedIcon(CWnd& window, HICON hIcon);
