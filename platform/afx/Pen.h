// CPen: a cosmetic pen (PS_SOLID, PS_DASH, PS_DOT, PS_NULL) of a width and colour.
#pragma once

#include "afx/GdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor);  // throws CResourceException* on failure
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN hPen);
};
