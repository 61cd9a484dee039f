// Internal: the state of one device context. A painting surface is present only while the
// framework paints.
#pragma once

#include "win32/Types.h"

class CPen;
class CBrush;
class CFont;

namespace afx {

namespace backend {
class PaintSurface;
}

struct DcState {
    backend::PaintSurface* surface = nullptr;
    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    CFont* font = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = 2;  // OPAQUE
    POINT position{0, 0};
};

}  // namespace afx
