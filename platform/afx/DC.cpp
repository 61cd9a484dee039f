/*
 * Device contexts keep their drawing state (pen, brush, font, colours, background mode, current
 * position, paint surface) in a DcState. Each drawing call reads that state and forwards to the
 * backend PaintSurface, drawing nothing when no surface is attached. A DC's handle is its own
 * address, and a set of live DCs lets FromHandle turn away handles of destroyed DCs. Selections
 * are checked against the GDI table, so only live objects of the right kind are selected. Text is
 * converted from ANSI to UTF-8 before it reaches the backend.
 */
#include "afx/DC.h"

#include "afx/Backend.h"
#include "afx/Brush.h"
#include "afx/DcState.h"
#include "afx/Font.h"
#include "afx/GdiTable.h"
#include "afx/Pen.h"
#include "afx/WinUser.h"
#include "machine/CodePage.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

using afx::GdiData;
using afx::GdiKind;
using afx::GdiTable;

namespace {

// Device contexts live on the user-interface thread; their handles are their addresses.
std::unordered_set<const CDC*>& LiveDcs()
{
    // The set has no lock, so DCs must be made, destroyed and looked up on one thread.
    static std::unordered_set<const CDC*> dcs;
    return dcs;
}

}  // namespace

CDC::CDC() : m_pState(std::make_unique<afx::DcState>())
{
    m_hDC = reinterpret_cast<HDC>(this);
    LiveDcs().insert(this);
    // A new DC starts with the stock black pen, the white brush and the GUI font. The DC holds
    // these wrappers by pointer and does not own them.
    m_pState->pen = CPen::FromHandle(static_cast<HPEN>(GdiTable::Stock(BLACK_PEN)));
    m_pState->brush = CBrush::FromHandle(static_cast<HBRUSH>(GdiTable::Stock(WHITE_BRUSH)));
    m_pState->font = CFont::FromHandle(static_cast<HFONT>(GdiTable::Stock(DEFAULT_GUI_FONT)));
}

CDC::~CDC()
{
    LiveDcs().erase(this);
}

CDC* CDC::FromHandle(HDC hDC)
{
    auto* dc = reinterpret_cast<CDC*>(hDC);
    // A handle whose DC has been destroyed is no longer in the set, so it gives null.
    return LiveDcs().count(dc) != 0 ? dc : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    // A null wrapper, or one whose handle is not a live pen, selects nothing and returns null.
    // Otherwise the previous pen is returned so the caller can select it back.
    if (pPen == nullptr || GdiTable::Find(pPen->m_hObject, GdiKind::Pen) == nullptr) {
        return nullptr;
    }
    return std::exchange(m_pState->pen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    if (pBrush == nullptr || GdiTable::Find(pBrush->m_hObject, GdiKind::Brush) == nullptr) {
        return nullptr;
    }
    return std::exchange(m_pState->brush, pBrush);
}

CFont* CDC::SelectObject(CFont* pFont)
{
    if (pFont == nullptr || GdiTable::Find(pFont->m_hObject, GdiKind::Font) == nullptr) {
        return nullptr;
    }
    return std::exchange(m_pState->font, pFont);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // An index with no table entry, or a stock object that is neither pen, brush nor font, selects
    // nothing and returns null.
    HGDIOBJ handle = GdiTable::Stock(nIndex);
    std::shared_ptr<GdiData> data = GdiTable::Find(handle);
    if (data == nullptr) {
        return nullptr;
    }
    switch (data->kind) {
    case GdiKind::Pen: return SelectObject(CPen::FromHandle(static_cast<HPEN>(handle)));
    case GdiKind::Brush: return SelectObject(CBrush::FromHandle(static_cast<HBRUSH>(handle)));
    case GdiKind::Font: return SelectObject(CFont::FromHandle(static_cast<HFONT>(handle)));
    default: return nullptr;
    }
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return std::exchange(m_pState->bkColor, crColor & 0x00FFFFFF);
}

COLORREF CDC::GetBkColor() const
{
    return m_pState->bkColor;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return std::exchange(m_pState->textColor, crColor & 0x00FFFFFF);
}

COLORREF CDC::GetTextColor() const
{
    return m_pState->textColor;
}

int CDC::SetBkMode(int nBkMode)
{
    // Any other mode returns 0 and leaves the current mode unchanged.
    if (nBkMode != OPAQUE && nBkMode != TRANSPARENT) {
        return 0;
    }
    return std::exchange(m_pState->bkMode, nBkMode);
}

int CDC::GetBkMode() const
{
    return m_pState->bkMode;
}

CPoint CDC::MoveTo(int x, int y)
{
    const POINT previous = std::exchange(m_pState->position, POINT{x, y});
    return CPoint(previous.x, previous.y);
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(m_pState->position.x, m_pState->position.y);
}

// The platform's line: every pixel from the current position up to, not including, the end
// point (Bresenham); a wider pen is drawn as a band along the same path.
BOOL CDC::LineTo(int x, int y)
{
    // The position moves to the end point even when nothing is drawn.
    const POINT from = std::exchange(m_pState->position, POINT{x, y});
    afx::backend::PaintSurface* surface = m_pState->surface;
    std::shared_ptr<GdiData> pen = m_pState->pen != nullptr ? GdiTable::Find(m_pState->pen->m_hObject, GdiKind::Pen) : nullptr;
    if (surface == nullptr || pen == nullptr || pen->penStyle == PS_NULL) {
        return TRUE;
    }
    const COLORREF colour = pen->color;
    const int width = pen->penWidth;
    // The width is centred on the path: width 3 gives half 1 and covers x-1 to x+1, while width 4
    // also gives half 1 but covers x-1 to x+2.
    const int half = (width - 1) / 2;
    // A run of pixels [left, right] x [top, bottom], widened to the pen.
    const auto fill = [&](int left, int top, int right, int bottom) {
        surface->Fill(RECT{left - half, top - half, right + width - half, bottom + width - half}, colour);
    };
    int x0 = from.x;
    int y0 = from.y;
    const int dx = std::abs(x - x0);
    // dy is kept negative, the form the error term below expects.
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // A solid level or upright line is one rectangle, its end point left out.
    if (pen->penStyle != PS_DASH && pen->penStyle != PS_DOT && (y0 == y) != (x0 == x)) {
        // Worked example: from (10,5) to (20,5), lastX is 19, so pixels 10 to 19 are filled.
        // Reversed, from (20,5) to (10,5), pixels 11 to 20 are filled, so the start is kept and
        // the end is left out.
        const int lastX = x0 == x ? x : x + (x0 < x ? -1 : 1);
        const int lastY = y0 == y ? y : y + (y0 < y ? -1 : 1);
        fill(std::min(x0, lastX), std::min(y0, lastY), std::max(x0, lastX), std::max(y0, lastY));
        return TRUE;
    }
    // Pixels in a row or a column are filled as one rectangle: a page that shades its
    // background line by line repaints in a fraction of a millisecond instead of ten.
    bool inRun = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // the run, inclusive
    const auto flush = [&] {
        if (inRun) {
            fill(left, top, right, bottom);
            inRun = false;
        }
    };
    const auto start = [&] {
        inRun = true;
        left = right = x0;
        top = bottom = y0;
    };
    int step = 0;
    while (x0 != x || y0 != y) {
        // A dash is 18 pixels on and 6 off; a dot is 3 on and 3 off. The count starts afresh on
        // each LineTo call.
        const bool dash = pen->penStyle == PS_DASH ? (step % 24) < 18 : pen->penStyle == PS_DOT ? (step % 6) < 3 : true;
        if (!dash) {
            flush();
        } else if (!inRun) {
            start();
        } else if (top == bottom && top == y0 && (x0 == left - 1 || x0 == right + 1)) {
            left = std::min(left, x0);
            right = std::max(right, x0);
        } else if (left == right && left == x0 && (y0 == top - 1 || y0 == bottom + 1)) {
            top = std::min(top, y0);
            bottom = std::max(bottom, y0);
        } else {
            flush();
            start();
        }
        ++step;
        const int e2 = 2 * err;
        // This is Bresenham's step. Both branches can fire at once, which gives a diagonal move.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    // The loop stops on reaching the end point before drawing it, so flushing here leaves that
    // point out.
    flush();
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    afx::backend::PaintSurface* surface = m_pState->surface;
    if (surface == nullptr) {
        return TRUE;
    }
    std::shared_ptr<GdiData> brush = m_pState->brush != nullptr ? GdiTable::Find(m_pState->brush->m_hObject, GdiKind::Brush) : nullptr;
    // 0xFFFFFFFF marks a brush that does not fill. The fill covers [x1,x2) x [y1,y2), and the
    // outline then runs along its outermost pixels.
    if (brush != nullptr && brush->color != 0xFFFFFFFF) {
        surface->Fill(RECT{x1, y1, x2, y2}, brush->color);
    }
    // The position is restored afterwards, so Rectangle leaves the current position as it found
    // it. Each LineTo leaves out its end point, but the next side starts there, so every corner is
    // drawn.
    const CPoint saved = GetCurrentPosition();
    MoveTo(x1, y1);
    LineTo(x2 - 1, y1);
    LineTo(x2 - 1, y2 - 1);
    LineTo(x1, y2 - 1);
    LineTo(x1, y1);
    MoveTo(saved);
    return TRUE;
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    // A null rectangle draws nothing and returns FALSE.
    return lpRect != nullptr ? Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    if (lpRect != nullptr) {
        FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clr);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // As on the platform, the colour stays the device context's background colour.
    SetBkColor(clr);
    // A zero or negative size draws nothing but still changes the background colour.
    if (m_pState->surface != nullptr && cx > 0 && cy > 0) {
        m_pState->surface->Fill(RECT{x, y, x + cx, y + cy}, clr);
    }
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    std::shared_ptr<GdiData> brush = pBrush != nullptr ? GdiTable::Find(pBrush->m_hObject, GdiKind::Brush) : nullptr;
    // A null or non-brush wrapper, a null rectangle, no surface, or a brush that does not fill
    // each draw nothing.
    if (lpRect == nullptr || brush == nullptr || m_pState->surface == nullptr || brush->color == 0xFFFFFFFF) {
        return;
    }
    m_pState->surface->Fill(*lpRect, brush->color);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect == nullptr) {
        return;
    }
    const LONG l = lpRect->left, t = lpRect->top, r = lpRect->right, b = lpRect->bottom;
    // Four one-pixel edges inside the rectangle: for {0,0,10,5} these are rows 0 and 4 and columns
    // 0 and 9. The corners are filled twice.
    const RECT edges[] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
    for (const RECT& edge : edges) {
        FillRect(&edge, pBrush);
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    // FALSE only when the handle is not an icon. With no surface the call still succeeds, and the
    // icon is drawn at the system icon size.
    std::shared_ptr<afx::GdiData> icon = GdiTable::Find(hIcon, GdiKind::Icon);
    if (icon == nullptr) {
        return FALSE;
    }
    if (m_pState->surface != nullptr) {
        m_pState->surface->DrawIcon(x, y, hIcon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    }
    return TRUE;
}

namespace {

HFONT FontOf(const CFont* font)
{
    return font != nullptr ? static_cast<HFONT>(font->m_hObject) : nullptr;
}

afx::backend::TextStyle TextStyleOf(const afx::DcState& state)
{
    // The background is filled behind the text only in OPAQUE mode.
    return {FontOf(state.font), state.textColor, state.bkMode == OPAQUE, state.bkColor};
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    if (m_pState->surface != nullptr) {
        m_pState->surface->DrawTextAt(x, y, machine::ansiToUtf8(str.str()), TextStyleOf(*m_pState));
    }
    return TRUE;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (lpRect == nullptr) {
        return 0;
    }
    const std::string text = machine::ansiToUtf8(str.str());
    // The text is measured even when it is drawn, because the height is returned either way.
    const RECT bounds = afx::backend::TextBounds(FontOf(m_pState->font), *lpRect, nFormat, text);
    const int height = bounds.bottom - bounds.top;
    // With DT_CALCRECT only the right and bottom of the rectangle change, and nothing is drawn.
    if ((nFormat & DT_CALCRECT) != 0) {
        lpRect->right = bounds.right;
        lpRect->bottom = bounds.bottom;
        return height;
    }
    if (m_pState->surface != nullptr) {
        m_pState->surface->DrawTextIn(*lpRect, nFormat, text, TextStyleOf(*m_pState));
    }
    return height;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    const SIZE extent = afx::backend::TextExtent(FontOf(m_pState->font), machine::ansiToUtf8(str.str()));
    return CSize(extent.cx, extent.cy);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // With no surface attached there is nothing to read, so this gives CLR_INVALID.
    return m_pState->surface != nullptr ? m_pState->surface->Pixel(x, y) : CLR_INVALID;
}
