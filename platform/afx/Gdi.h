// Colours and the GDI classes.
#pragma once

#include "afx/Bitmap.h"
#include "afx/Brush.h"
#include "afx/DC.h"
#include "afx/Font.h"
#include "afx/Geometry.h"
#include "afx/GdiObject.h"
#include "afx/PaintDC.h"
#include "afx/Pen.h"
#include "win32/Types.h"

#define RGB(r, g, b)                                                               \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (static_cast<BYTE>(rgb))
#define GetGValue(rgb) (static_cast<BYTE>(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (static_cast<BYTE>((rgb) >> 16))
