// The default processing of the framework's windows (DefWindowProc).
#include "afx/DC.h"
#include "afx/DcState.h"
#include "afx/GdiTable.h"
#include "afx/WindowBridge.h"

#include <algorithm>
#include <cstring>

namespace afx {

LRESULT NativeWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // A null text pointer sets an empty text.
        SetText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr || wParam == 0) {
            return 0;
        }
        const std::string text = Text();
        // At most wParam - 1 bytes are copied, leaving room for the terminator. For example,
        // "Hello" into a buffer of 4 copies "Hel" and returns 3.
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Text().size());
    case WM_SETFONT: {
        // The handle is stored even when the table does not know it, in which case the backend's
        // font is left as it was.
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (std::shared_ptr<GdiData> data = GdiTable::Find(m_hFont, GdiKind::Font)) {
            ApplyFont(*data);
        }
        // A nonzero lParam asks for a redraw of the whole client area.
        if (lParam != 0) {
            InvalidateArea(nullptr);
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_SETICON: {
        // Any wParam other than ICON_BIG goes to the small slot; the previous icon is returned.
        HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        ApplyIcons();
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_hIconBig : m_hIconSmall);
    case WM_SYSCOMMAND:
        // The low four bits are masked off before matching, so values that differ only there
        // select the same command.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            WindowBridge::Send(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MOVE:
            StartSystemMove();
            break;
        case SC_MINIMIZE:
            ShowAs(ShowState::Minimized);
            break;
        case SC_RESTORE:
            ShowAs(ShowState::Restored);
            break;
        case SC_KEYMENU:  // Alt+Space
            PopUpSystemMenu();
            break;
        default:
            break;
        }
        // Unknown system commands are ignored, and every one returns 0.
        return 0;
    case WM_CLOSE:
        return 0;
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
        // Return 1 reports the background as erased even when the handle is no device context.
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            const RECT client = ClientRect();
            // A normal erase uses the face colour; an icon erase (WM_ICONERASEBKGND) uses the
            // desktop background colour.
            const int colour = message == WM_ERASEBKGND ? COLOR_3DFACE : COLOR_BACKGROUND;
            dc->FillSolidRect(0, 0, client.right, client.bottom, SysColor(colour));
        }
        return 1;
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
        // Edit and list box controls get the window colours, and every other control kind gets the
        // face colour.
        const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            dc->SetTextColor(SysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(SysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        }
        // The brush returned has the same colour as the background just set.
        return reinterpret_cast<LRESULT>(GdiTable::SysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    default:
        return 0;
    }
}

}  // namespace afx
