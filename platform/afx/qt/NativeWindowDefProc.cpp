// The default processing of the framework's windows (DefWindowProc), over Qt widgets.
#include "afx/WindowBridge.h"

#include "afx/DC.h"
#include "afx/DcState.h"
#include "afx/GdiTable.h"
#include "afx/qt/QtGdi.h"
#include "afx/Menu.h"
#include "afx/MenuData.h"
#include "afx/qt/QtPaintSurface.h"
#include "machine/CodePage.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace afx {

LRESULT NativeWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // A null lParam sets empty text.
        SetText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr || wParam == 0) {
            return 0;
        }
        const std::string text = Text();
        // wParam is the buffer size including the terminator. With wParam 5 and text "Hello", 4
        // bytes are copied, a null follows, and 4 is returned. A zero size or null buffer copies
        // nothing.
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        // The length in ANSI bytes of Text, without a terminator.
        return static_cast<LRESULT>(Text().size());
    case WM_SETFONT: {
        // The handle is stored even when it is no known font. In that case the widget font stays
        // unchanged, but WM_GETFONT still returns the handle.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (std::shared_ptr<GdiData> data = GdiTable::Find(m_hFont, GdiKind::Font)) {
            ApplyFont(FontOf(*data));
        }
        // A nonzero lParam asks for a redraw.
        if (lParam != 0 && m_widget) {
            m_widget->update();
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_SETICON: {
        // ICON_BIG selects the big slot; any other wParam selects the small one.
        HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // Only top-level widgets get a window icon. The icon is rebuilt from both slots, so
        // setting one keeps the other's images.
        if (m_widget && m_widget->isWindow()) {
            QIcon icon;
            for (HICON h : {m_hIconSmall, m_hIconBig}) {
                if (std::shared_ptr<GdiData> data = GdiTable::Find(h, GdiKind::Icon); data && data->hostImages) {
                    for (const QImage& image : data->hostImages->images) {
                        icon.addPixmap(QPixmap::fromImage(image));
                    }
                }
            }
            m_widget->setWindowIcon(icon);
        }
        // Returns the icon the slot held before.
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_hIconBig : m_hIconSmall);
    case WM_SYSCOMMAND:
        // The low four bits are masked off before the command is matched.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            WindowBridge::Send(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MOVE:
            if (m_widget && m_widget->windowHandle() != nullptr) {
                m_widget->windowHandle()->startSystemMove();
            }
            break;
        case SC_MINIMIZE:
            if (m_widget) {
                m_widget->showMinimized();
            }
            break;
        case SC_RESTORE:
            if (m_widget) {
                m_widget->showNormal();
            }
            break;
        case SC_KEYMENU:  // Alt+Space
            if (m_widget) {
                // Alt+Space opens the system menu at the widget's top-left corner.
                ShowSystemMenu(m_widget->mapToGlobal(QPoint(0, 0)));
            }
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        // The default returns 0 and does nothing more, so SC_CLOSE closes only through a handler
        // that acts on WM_CLOSE.
        return 0;
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        // Fills the whole widget with the 3D face colour when the HDC maps to a DC. It returns 1
        // either way.
        if (dc != nullptr && m_widget) {
            dc->FillSolidRect(0, 0, m_widget->width(), m_widget->height(), SysColor(COLOR_3DFACE));
        }
        return 1;
    }
    case WM_ICONERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc != nullptr && m_widget) {
            dc->FillSolidRect(0, 0, m_widget->width(), m_widget->height(), SysColor(COLOR_BACKGROUND));
        }
        return 1;
    }
    case WM_PAINT: {
        // Begin-paint and end-paint: the erase is the only drawing of the default.
        if (TakeEraseRequest() && m_paintSurface != nullptr) {
            CDC dc;
            dc.State().surface = m_paintSurface;
            WindowBridge::Send(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        }
        return 0;
    }
    case WM_QUERYDRAGICON:
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // Edit and list-box messages use the window colour and all others the 3D face colour. The
        // DC gets matching text and background colours, and the matching system brush is returned.
        const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            dc->SetTextColor(SysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(SysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        }
        return reinterpret_cast<LRESULT>(GdiTable::SysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    default:
        return 0;
    }
}

}  // namespace afx
