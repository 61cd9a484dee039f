// CDC over a device context of the system: every call is the system's GDI call on m_hDC.
#include "afx/DC.h"

#include "afx/Brush.h"
#include "afx/DcState.h"
#include "afx/Font.h"
#include "afx/GdiWrappers.h"
#include "afx/Pen.h"
#include "afx/windows/Temporaries.h"

#include <map>
#include <memory>

namespace {

// One CDC wrapper per raw HDC per thread, owned by this map. It is made on the first FromHandle
// call and deleted when DropTemporaryDcs clears the map, after which pointers returned by
// FromHandle must not be used.
thread_local std::map<HDC, std::unique_ptr<CDC>> t_temporaryDcs;

}  // namespace

namespace afx {

void DropTemporaryDcs()
{
    t_temporaryDcs.clear();
}

}  // namespace afx

CDC::CDC() : m_pState(std::make_unique<afx::DcState>()) {}

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hDC)
{
    if (hDC == nullptr) {
        return nullptr;
    }
    // operator[] inserts an empty entry the first time a handle is seen, so repeated calls with
    // the same HDC on one thread return the same CDC.
    std::unique_ptr<CDC>& dc = t_temporaryDcs[hDC];
    if (!dc) {
        dc = std::make_unique<CDC>();
        dc->m_hDC = hDC;
    }
    return dc.get();
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // Returns the wrapper of the previously selected pen so it can be selected back; a null pen
    // selects nothing and returns null.
    return pPen != nullptr ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject))) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush != nullptr ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)))
                             : nullptr;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont != nullptr ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject))) : nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ stock = ::GetStockObject(nIndex);
    // GetStockObject gives null for an unknown index; in that case nothing is selected.
    return stock != nullptr ? afx::GdiWrappers::For<CGdiObject>(::SelectObject(m_hDC, stock)) : nullptr;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hDC);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}

COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}

int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}

int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hDC);
}

CPoint CDC::MoveTo(int x, int y)
{
    // The zero start means (0, 0) is returned if MoveToEx fails to fill it in.
    POINT previous{0, 0};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::GetCurrentPosition() const
{
    POINT position{0, 0};
    ::GetCurrentPositionEx(m_hDC, &position);
    return position;
}

BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    // A null rectangle returns FALSE without drawing anything.
    return lpRect != nullptr && Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // An opaque empty text paints it; as on the platform, the colour stays the background colour.
    if (lpRect != nullptr) {
        ::SetBkColor(m_hDC, clr);
        ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Converts width and height to edges; e.g. (10, 20, 30, 5) becomes {10, 20, 40, 25}.
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    // Nothing is drawn if either the rectangle or the brush is null.
    if (lpRect != nullptr && pBrush != nullptr) {
        ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject));
    }
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect != nullptr && pBrush != nullptr) {
        ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->m_hObject));
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ::TextOutA(m_hDC, x, y, str, str.GetLength());
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextA(m_hDC, str, str.GetLength(), lpRect, nFormat);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    // If the call fails, the size stays {0, 0}.
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hDC, str, str.GetLength(), &size);
    return size;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}
