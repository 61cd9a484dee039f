/*
 * Draws a static control according to its style: frames, filled rectangles, an etched line, a
 * bitmap, an icon or text. It also answers the image messages. The constructor loads a template
 * image, which the destructor deletes. STM_SETIMAGE and STM_SETICON swap the shown handle and
 * return the previous one, deleting neither. FitImage sizes image statics to their image unless
 * SS_CENTERIMAGE is set; it runs after each image change, after a font change and at the start of
 * every paint. Text and icon statics ask their parent for colours through WM_CTLCOLORSTATIC before
 * drawing.
 */
#include "afx/qt/StaticWindow.h"
#include "afx/qt/VisibleText.h"

#include "afx/Bitmap.h"
#include "afx/WinUser.h"
#include "afx/qt/QtGdi.h"
#include "afx/qt/QtPaintSurface.h"

#include <QPainter>

namespace afx {

StaticWindow::StaticWindow(QWidget* parent, int id, DWORD style, DWORD exStyle, int imageId)
    : QWidget(parent), QtWindow(this, "Static", id, style, exStyle)
{
    // A static never takes keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    // Clicks on statics fall through to the page (its right click opens the system menu).
    setAttribute(Qt::WA_TransparentForMouseEvents, (style & SS_NOTIFY) == 0);
    const DWORD type = style & SS_TYPEMASK;
    if (imageId != 0 && type == SS_BITMAP) {
        // The loaded bitmap is held twice. m_hBitmap is what is shown and m_hOwnBitmap is what the
        // destructor deletes, so a later STM_SETIMAGE can replace the shown bitmap without losing
        // the owned one. A loaded icon is never deleted here.
        m_hBitmap = m_hOwnBitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(imageId));
    } else if (imageId != 0 && type == SS_ICON) {
        m_hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(imageId));
    }
}

StaticWindow::~StaticWindow()
{
    if (m_hOwnBitmap != nullptr) {
        DeleteObject(m_hOwnBitmap);
    }
}

void StaticWindow::ApplyText(const std::string& utf8)
{
    m_text = QString::fromStdString(utf8);
}

void StaticWindow::ApplyStyle()
{
    // Only the WS_DISABLED bit is mirrored here; the other style bits are read at paint time.
    setEnabled((Style() & WS_DISABLED) == 0);
}

// An image static takes the size of its image, as on the platform.
void StaticWindow::FitImage()
{
    const DWORD type = Style() & SS_TYPEMASK;
    if (type == SS_BITMAP && (Style() & SS_CENTERIMAGE) == 0) {
        // The size comes from the bitmap's table entry; an unknown handle leaves the size
        // unchanged.
        if (std::shared_ptr<GdiData> data = GdiTable::Find(m_hBitmap, GdiKind::Bitmap)) {
            resize(data->bitmapSize.cx, data->bitmapSize.cy);
        }
    } else if (type == SS_ICON && (Style() & SS_CENTERIMAGE) == 0 && m_hIcon != nullptr) {
        resize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    }
}

LRESULT StaticWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETIMAGE: {
        // A wParam of 0 selects the bitmap and any other value the icon. The previous handle is
        // returned so the caller can restore or free it.
        if (wParam == 0 /* IMAGE_BITMAP */) {
            HBITMAP previous = m_hBitmap;
            m_hBitmap = reinterpret_cast<HBITMAP>(lParam);
            FitImage();
            update();
            return reinterpret_cast<LRESULT>(previous);
        }
        HICON previous = m_hIcon;
        m_hIcon = reinterpret_cast<HICON>(lParam);
        FitImage();
        update();
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_SETICON: {
        HICON previous = m_hIcon;
        m_hIcon = reinterpret_cast<HICON>(wParam);
        FitImage();
        update();
        return reinterpret_cast<LRESULT>(previous);
    }
    case 0x0173:  // STM_GETIMAGE
        // wParam 0 returns the bitmap; any other value returns the icon.
        return wParam == 0 ? reinterpret_cast<LRESULT>(m_hBitmap) : reinterpret_cast<LRESULT>(m_hIcon);
    case 0x0171:  // STM_GETICON
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_SETFONT:
        // Image statics keep their size whatever font the page gives them.
        NativeWindow::DefProc(message, wParam, lParam);
        FitImage();
        return 0;
    default:
        return NativeWindow::DefProc(message, wParam, lParam);
    }
}

void StaticWindow::paintEvent(QPaintEvent*)
{
    // Fitting again on every paint returns an image static to its image's size even if its
    // geometry was changed elsewhere.
    FitImage();
    QPainter painter(this);
    const DWORD type = Style() & SS_TYPEMASK;
    const QRect area = rect();
    switch (type) {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        // Black uses COLOR_WINDOWFRAME, gray uses COLOR_BACKGROUND and white uses COLOR_WINDOW;
        // the same mapping applies to the filled rectangles below.
        const int colour = type == SS_BLACKFRAME ? COLOR_WINDOWFRAME : type == SS_GRAYFRAME ? COLOR_BACKGROUND
                                                                                             : COLOR_WINDOW;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(SysColor(colour)));
        // A one-pixel frame along each edge; a control one or two pixels high is all frame.
        painter.drawRect(QRect(area.left(), area.top(), area.width(), 1));
        // Qt's area.bottom() is height - 1, so a control 20 pixels high draws its bottom line on
        // row 19.
        painter.drawRect(QRect(area.left(), area.bottom(), area.width(), 1));
        painter.drawRect(QRect(area.left(), area.top(), 1, area.height()));
        painter.drawRect(QRect(area.right(), area.top(), 1, area.height()));
        return;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        const int colour = type == SS_BLACKRECT ? COLOR_WINDOWFRAME : type == SS_GRAYRECT ? COLOR_BACKGROUND
                                                                                           : COLOR_WINDOW;
        painter.fillRect(area, ToQColor(SysColor(colour)));
        return;
    }
    case SS_ETCHEDHORZ:
        // Two one-pixel lines at the top, shadow above highlight, whatever the control's height.
        painter.fillRect(QRect(0, 0, width(), 1), ToQColor(SysColor(COLOR_BTNSHADOW)));
        painter.fillRect(QRect(0, 1, width(), 1), ToQColor(SysColor(COLOR_BTNHIGHLIGHT)));
        return;
    case SS_BITMAP:
        if (std::shared_ptr<GdiData> data = GdiTable::Find(m_hBitmap, GdiKind::Bitmap)) {
            // The bitmap is drawn unscaled at the top-left corner.
            painter.drawImage(QPoint(0, 0), BitmapImage(*data));
        }
        return;
    default:
        break;
    }

    // Text and icon statics paint as the page tells them (WM_CTLCOLORSTATIC).
    QtPaintSurface surface(painter);
    // The surface lets the parent's handler draw through this painter. The colours it returns
    // decide the background fill, the text colour and whether the text background is opaque.
    const ControlColours colours = AskParentColours(WM_CTLCOLORSTATIC, &surface);
    if (colours.hasBrush) {
        painter.fillRect(area, ToQColor(colours.brush));
    }
    if (type == SS_ICON) {
        if (std::shared_ptr<GdiData> icon = GdiTable::Find(m_hIcon, GdiKind::Icon)) {
            // The icon is drawn at the system icon size at the top-left corner.
            painter.drawImage(QPoint(0, 0), IconImageAt(*icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
        }
        return;
    }
    // Text is always aligned to the top. SS_CENTER, SS_RIGHT and the default left style wrap,
    // while SS_LEFTNOWORDWRAP and SS_SIMPLE do not.
    int flags = Qt::AlignTop;
    switch (type) {
    case SS_CENTER: flags |= Qt::AlignHCenter | Qt::TextWordWrap; break;
    case SS_RIGHT: flags |= Qt::AlignRight | Qt::TextWordWrap; break;
    case SS_LEFTNOWORDWRAP:
    case SS_SIMPLE: flags |= Qt::AlignLeft; break;
    default: flags |= Qt::AlignLeft | Qt::TextWordWrap; break;
    }
    const QString& text = m_text;
    if ((Style() & SS_NOPREFIX) == 0) {
        // Without SS_NOPREFIX, an ampersand marks a mnemonic and is hidden without an underline,
        // so "&Name" shows as "Name". With SS_NOPREFIX the ampersand is drawn as it stands.
        flags |= Qt::TextHideMnemonic;
    }
    painter.setFont(font());
    // A disabled static always uses COLOR_GRAYTEXT, whatever colour the parent gave.
    painter.setPen(ToQColor(isEnabled() ? colours.text : SysColor(COLOR_GRAYTEXT)));
    if (colours.opaque) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(ToQColor(colours.background));
    }
    const bool wraps = (flags & Qt::TextWordWrap) != 0;
    // Only wrapping text is passed through VisibleText with the area and the font's line spacing;
    // text that does not wrap is drawn as stored.
    painter.drawText(area, flags, wraps ? VisibleText(text, area, painter.fontMetrics().lineSpacing()) : text);
}

}  // namespace afx
