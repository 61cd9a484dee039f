/*
 * Draws fills, icons and text with a borrowed QPainter, and measures text the same way. Colours
 * pass through ToQColor, fonts through FontOf, and UTF-8 strings become QStrings. The two text
 * calls save and restore the painter around their font, pen, background and clip changes, so no
 * setting leaks into the next call. TextFlags turns DT_* format bits into Qt alignment and
 * wrapping for both DrawTextIn and TextBounds, so measuring and drawing lay text out alike.
 */
#include "afx/qt/QtPaintSurface.h"

#include "afx/DC.h"
#include "afx/WinUser.h"
#include "afx/qt/QtGdi.h"

#include <QFontMetrics>
#include <QPainter>

namespace afx {
namespace {

QString FromUtf8(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QRect ToQRect(const RECT& r)
{
    // RECT right and bottom are exclusive: {2,3,12,8} becomes a 10x5 rect at (2,3).
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The Qt alignment and wrapping of DT_* bits.
int TextFlags(UINT format)
{
    int flags = 0;
    // DT_CENTER wins over DT_RIGHT, and neither gives left alignment.
    flags |= (format & DT_CENTER) != 0 ? Qt::AlignHCenter : (format & DT_RIGHT) != 0 ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment applies only to single-line text; multi-line text always starts at the
    // top.
    if ((format & DT_SINGLELINE) != 0) {
        flags |= (format & DT_VCENTER) != 0 ? Qt::AlignVCenter : (format & DT_BOTTOM) != 0 ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if ((format & DT_WORDBREAK) != 0) {
        flags |= Qt::TextWordWrap;
    }
    // Without DT_NOPREFIX, '&' is taken as a mnemonic marker and hidden rather than drawn.
    if ((format & DT_NOPREFIX) == 0) {
        flags |= Qt::TextHideMnemonic;
    }
    return flags;
}

}  // namespace

void QtPaintSurface::Fill(const RECT& area, COLORREF colour)
{
    // Empty or inverted rects draw nothing.
    if (area.right > area.left && area.bottom > area.top) {
        m_painter.fillRect(ToQRect(area), ToQColor(colour));
    }
}

void QtPaintSurface::DrawIcon(int x, int y, HICON icon, int width, int height)
{
    if (std::shared_ptr<GdiData> data = GdiTable::Find(icon, GdiKind::Icon)) {
        // The image nearest the asked size is scaled to exactly that size; an unknown handle draws
        // nothing.
        m_painter.drawImage(QPoint(x, y), IconImageAt(*data, width, height));
    }
}

void QtPaintSurface::DrawTextAt(int x, int y, const std::string& utf8, const backend::TextStyle& style)
{
    const QString text = FromUtf8(utf8);
    const QFont font = FontOf(style.font);
    const QFontMetrics metrics(font);
    m_painter.save();
    if (style.opaque) {
        // The opaque background covers the text's advance width and the font's line height.
        m_painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), ToQColor(style.background));
    }
    m_painter.setFont(font);
    m_painter.setPen(ToQColor(style.colour));
    // y is the top of the text, so the baseline sits one ascent below it.
    m_painter.drawText(QPoint(x, y + metrics.ascent()), text);
    m_painter.restore();
}

void QtPaintSurface::DrawTextIn(const RECT& area, UINT format, const std::string& utf8, const backend::TextStyle& style)
{
    m_painter.save();
    m_painter.setFont(FontOf(style.font));
    m_painter.setPen(ToQColor(style.colour));
    if (style.opaque) {
        m_painter.setBackgroundMode(Qt::OpaqueMode);
        m_painter.setBackground(ToQColor(style.background));
    }
    // Text is clipped to the area unless DT_NOCLIP is set.
    if ((format & DT_NOCLIP) == 0) {
        m_painter.setClipRect(ToQRect(area));
    }
    m_painter.drawText(ToQRect(area), TextFlags(format), FromUtf8(utf8));
    m_painter.restore();
}

COLORREF QtPaintSurface::Pixel(int x, int y) const
{
    // Nothing painted on a window can be read back here.
    return CLR_INVALID;
}

namespace backend {

SIZE TextExtent(HFONT font, const std::string& utf8)
{
    const QFontMetrics metrics(FontOf(font));
    return SIZE{metrics.horizontalAdvance(FromUtf8(utf8)), metrics.height()};
}

RECT TextBounds(HFONT font, const RECT& area, UINT format, const std::string& utf8)
{
    const QFontMetrics metrics(FontOf(font));
    const QRect bounds = metrics.boundingRect(ToQRect(area), TextFlags(format), FromUtf8(utf8));
    // The area's top-left is kept, and only the measured width and height are taken from Qt.
    return RECT{area.left, area.top, area.left + bounds.width(), area.top + bounds.height()};
}

}  // namespace backend
}  // namespace afx
