// CBitmap: a device-independent bitmap, loaded from a bitmap resource.
#pragma once

#include "afx/GdiObject.h"
#include "afx/WinGdi.h"

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT nIDResource);
    int GetBitmap(BITMAP* pBitMap) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP hBitmap);
};
