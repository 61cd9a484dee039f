// CDC: a device context. Inside the framework it draws on a window's paint surface (a
// paint or control-colour call) and keeps the platform's drawing state: the selected pen,
// brush and font, the text and background colours, the background mode and the current
// position. Lines follow the platform's rule: LineTo draws up to its end point, excluding it.
// A device context lives on the user-interface thread only.
#pragma once

#include "afx/Geometry.h"
#include "afx/WinGdi.h"
#include "afx/core/Object.h"
#include "afx/core/String.h"

#include <memory>

class CGdiObject;
class CPen;
class CBrush;
class CFont;
class CBitmap;

namespace afx {
struct DcState;
}

class CDC : public CObject {
public:
    CDC();
    ~CDC() override;

    HDC m_hDC = nullptr;

    // The device context of a handle given in a message (WM_ERASEBKGND, WM_CTLCOLOR*); null
    // for an unknown handle.
    static CDC* FromHandle(HDC hDC);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // Returns the object selected before (a stock object at first), to be selected back.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CFont* SelectObject(CFont* pFont);
    CGdiObject* SelectStockObject(int nIndex);

    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    int SetBkMode(int nBkMode);  // OPAQUE or TRANSPARENT; returns the previous mode
    int GetBkMode() const;

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    BOOL TextOut(int x, int y, const CString& str);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(const CString& str) const;
    COLORREF GetPixel(int x, int y) const;  // CLR_INVALID where nothing can be read

    afx::DcState& State() { return *m_pState; }

protected:
    std::unique_ptr<afx::DcState> m_pState;
};
