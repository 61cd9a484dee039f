#include "afx/DC.h"

#include "afx/Brush.h"
#include "afx/Font.h"
#include "afx/GdiTable.h"
#include "afx/Pen.h"
#include "afx/WinUser.h"
#include "machine/CodePage.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>
#include <unordered_set>

using afx::GdiData;
using afx::GdiKind;
using afx::GdiTable;
using afx::ToQColor;

namespace {

// Device contexts live on the user-interface thread; their handles are their addresses.
std::unordered_set<const CDC*>& LiveDcs()
{
    static std::unordered_set<const CDC*> dcs;
    return dcs;
}

}  // namespace

CDC::CDC() : m_pState(std::make_unique<afx::DcState>())
{
    m_hDC = reinterpret_cast<HDC>(this);
    LiveDcs().insert(this);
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
    return LiveDcs().count(dc) != 0 ? dc : nullptr;
}

CPen* CDC::SelectObject(CPen* pPen)
{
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
    const QPoint previous = m_pState->position;
    m_pState->position = QPoint(x, y);
    return CPoint(previous.x(), previous.y());
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(m_pState->position.x(), m_pState->position.y());
}

// The platform's line: every pixel from the current position up to, not including, the end
// point (Bresenham); a wider pen is drawn as a band along the same path.
BOOL CDC::LineTo(int x, int y)
{
    const QPoint from = m_pState->position;
    m_pState->position = QPoint(x, y);
    QPainter* painter = m_pState->painter;
    std::shared_ptr<GdiData> pen = m_pState->pen != nullptr ? GdiTable::Find(m_pState->pen->m_hObject, GdiKind::Pen) : nullptr;
    if (painter == nullptr || pen == nullptr || pen->penStyle == PS_NULL) {
        return TRUE;
    }
    const QColor colour = ToQColor(pen->color);
    const int width = pen->penWidth;
    const int half = (width - 1) / 2;
    int x0 = from.x();
    int y0 = from.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // A solid level or upright line is one rectangle, its end point left out.
    if (pen->penStyle != PS_DASH && pen->penStyle != PS_DOT && (y0 == y) != (x0 == x)) {
        const int lastX = x0 == x ? x : x + (x0 < x ? -1 : 1);
        const int lastY = y0 == y ? y : y + (y0 < y ? -1 : 1);
        const QRect line(QPoint(std::min(x0, lastX), std::min(y0, lastY)), QPoint(std::max(x0, lastX), std::max(y0, lastY)));
        painter->fillRect(line.adjusted(-half, -half, width - 1 - half, width - 1 - half), colour);
        painter->restore();
        return TRUE;
    }
    // Pixels in a row or a column are filled as one rectangle: a page that shades its
    // background line by line repaints in a fraction of a millisecond instead of ten.
    QRect run;
    const auto flush = [&] {
        if (!run.isNull()) {
            painter->fillRect(run.adjusted(-half, -half, width - 1 - half, width - 1 - half), colour);
            run = QRect();
        }
    };
    int step = 0;
    while (x0 != x || y0 != y) {
        const bool dash = pen->penStyle == PS_DASH ? (step % 24) < 18 : pen->penStyle == PS_DOT ? (step % 6) < 3 : true;
        if (!dash) {
            flush();
        } else if (run.isNull()) {
            run = QRect(x0, y0, 1, 1);
        } else if ((run.height() == 1 && run.top() == y0 && (x0 == run.left() - 1 || x0 == run.right() + 1)) ||
                   (run.width() == 1 && run.left() == x0 && (y0 == run.top() - 1 || y0 == run.bottom() + 1))) {
            run = run.united(QRect(x0, y0, 1, 1));
        } else {
            flush();
            run = QRect(x0, y0, 1, 1);
        }
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    flush();
    painter->restore();
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    QPainter* painter = m_pState->painter;
    if (painter == nullptr) {
        return TRUE;
    }
    std::shared_ptr<GdiData> brush = m_pState->brush != nullptr ? GdiTable::Find(m_pState->brush->m_hObject, GdiKind::Brush) : nullptr;
    if (brush != nullptr && brush->color != 0xFFFFFFFF) {
        painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), ToQColor(brush->color));
    }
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
    if (m_pState->painter != nullptr && cx > 0 && cy > 0) {
        m_pState->painter->fillRect(QRect(x, y, cx, cy), ToQColor(clr));
    }
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    std::shared_ptr<GdiData> brush = pBrush != nullptr ? GdiTable::Find(pBrush->m_hObject, GdiKind::Brush) : nullptr;
    if (lpRect == nullptr || brush == nullptr || m_pState->painter == nullptr || brush->color == 0xFFFFFFFF) {
        return;
    }
    m_pState->painter->fillRect(QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1)),
                                ToQColor(brush->color));
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect == nullptr) {
        return;
    }
    const LONG l = lpRect->left, t = lpRect->top, r = lpRect->right, b = lpRect->bottom;
    const RECT edges[] = {{l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
    for (const RECT& edge : edges) {
        FillRect(&edge, pBrush);
    }
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    std::shared_ptr<afx::GdiData> icon = GdiTable::Find(hIcon, GdiKind::Icon);
    if (icon == nullptr) {
        return FALSE;
    }
    if (m_pState->painter != nullptr) {
        m_pState->painter->drawImage(QPoint(x, y), icon->IconAt(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    }
    return TRUE;
}

namespace {

QFont FontOf(const CFont* font)
{
    std::shared_ptr<GdiData> data = font != nullptr ? GdiTable::Find(font->m_hObject, GdiKind::Font) : nullptr;
    return data != nullptr ? data->font : QFont();
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    QPainter* painter = m_pState->painter;
    if (painter == nullptr) {
        return TRUE;
    }
    const QString text = QString::fromStdString(machine::ansiToUtf8(str.str()));
    const QFont font = FontOf(m_pState->font);
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    painter->save();
    if (m_pState->bkMode == OPAQUE) {
        painter->fillRect(box, ToQColor(m_pState->bkColor));
    }
    painter->setFont(font);
    painter->setPen(ToQColor(m_pState->textColor));
    painter->drawText(QPoint(x, y + metrics.ascent()), text);
    painter->restore();
    return TRUE;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (lpRect == nullptr) {
        return 0;
    }
    const QString text = QString::fromStdString(machine::ansiToUtf8(str.str()));
    const QFont font = FontOf(m_pState->font);
    const QFontMetrics metrics(font);
    int flags = 0;
    flags |= (nFormat & DT_CENTER) != 0 ? Qt::AlignHCenter : (nFormat & DT_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft;
    if ((nFormat & DT_SINGLELINE) != 0) {
        flags |= (nFormat & DT_VCENTER) != 0 ? Qt::AlignVCenter : (nFormat & DT_BOTTOM) != 0 ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if ((nFormat & DT_WORDBREAK) != 0) {
        flags |= Qt::TextWordWrap;
    }
    if ((nFormat & DT_NOPREFIX) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    const QRect area(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    const QRect bounds = metrics.boundingRect(area, flags, text);
    if ((nFormat & DT_CALCRECT) != 0) {
        lpRect->right = lpRect->left + bounds.width();
        lpRect->bottom = lpRect->top + bounds.height();
        return bounds.height();
    }
    if (QPainter* painter = m_pState->painter) {
        painter->save();
        painter->setFont(font);
        painter->setPen(ToQColor(m_pState->textColor));
        if (m_pState->bkMode == OPAQUE) {
            painter->setBackgroundMode(Qt::OpaqueMode);
            painter->setBackground(ToQColor(m_pState->bkColor));
        }
        if ((nFormat & DT_NOCLIP) == 0) {
            painter->setClipRect(area);
        }
        painter->drawText(area, flags, text);
        painter->restore();
    }
    return bounds.height();
}

CSize CDC::GetTextExtent(const CString& str) const
{
    const QFontMetrics metrics(FontOf(m_pState->font));
    const QString text = QString::fromStdString(machine::ansiToUtf8(str.str()));
    return CSize(metrics.horizontalAdvance(text), metrics.height());
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const QImage* target = m_pState->target;
    if (target == nullptr || !target->rect().contains(x, y)) {
        return CLR_INVALID;
    }
    return afx::FromQColor(target->pixelColor(x, y));
}
