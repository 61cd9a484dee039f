// CStatic: static controls. Text statics ask their parent with WM_CTLCOLORSTATIC for brush,
// text colour and background mode before they paint; SS_BITMAP and SS_ICON statics show an
// image resource and take its size; SS_BLACKFRAME draws a dark frame.
#pragma once

#include "afx/Wnd.h"

class CStatic : public CWnd {
public:
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
};
