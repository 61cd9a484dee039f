#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/Font.h"
#include "afx/GdiTable.h"
#include "afx/HostApplication.h"
#include "afx/Menu.h"
#include "afx/WinApp.h"
#include "afx/WindowBridge.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

using afx::NativeWindow;
using afx::OnWindow;
using afx::WindowBridge;

namespace {

thread_local UINT t_ctlColorKind = CTLCOLOR_STATIC;

RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

UINT AfxCurrentCtlColorKind()
{
    return t_ctlColorKind;
}

CWnd::CWnd()
{
    WindowBridge::RegisterObject(this);
}

CWnd::~CWnd()
{
    WindowBridge::UnregisterObject(this);
    afx::UiThread::Call([&] {
        NativeWindow* window = WindowBridge::Find(m_hWnd);
        if (window == nullptr || window->AttachedObject() != this) {
            return;
        }
        if (m_bOwnsWindow) {
            delete window->Widget();
        } else {
            WindowBridge::Detach(this);
        }
    });
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return afx::UiThread::Call([&]() -> CWnd* {
        NativeWindow* window = WindowBridge::Find(hWnd);
        return window != nullptr ? window->Object() : nullptr;
    });
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    return afx::UiThread::Call([&]() -> BOOL {
        if (!WindowBridge::IsLiveObject(this) || !WindowBridge::Attach(this, WindowBridge::Find(hWnd), false)) {
            return FALSE;
        }
        PreSubclassWindow();
        return TRUE;
    });
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    CWnd* item = pParent != nullptr ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return item != nullptr && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    return afx::UiThread::Call([&]() -> HWND {
        HWND hWnd = m_hWnd;
        if (!WindowBridge::IsLiveObject(this)) {
            return nullptr;
        }
        WindowBridge::Detach(this);
        return hWnd;
    });
}

BOOL CWnd::DestroyWindow()
{
    return OnWindow(this, [](NativeWindow& window) -> BOOL {
        WindowBridge::Send(window.Handle(), WM_DESTROY, 0, 0);
        if (QWidget* widget = window.Widget()) {
            widget->hide();
            widget->deleteLater();
        }
        return TRUE;
    });
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return OnWindow(this, [nID](NativeWindow& window) -> CWnd* {
        HWND child = ::GetDlgItem(window.Handle(), nID);
        NativeWindow* found = WindowBridge::Find(child);
        return found != nullptr ? found->Object() : nullptr;
    });
}

int CWnd::GetDlgCtrlID() const
{
    return OnWindow(this, [](NativeWindow& window) { return window.Id(); });
}

CWnd* CWnd::GetParent() const
{
    return OnWindow(this, [](NativeWindow& window) -> CWnd* {
        NativeWindow* parent = window.ParentWindow();
        return parent != nullptr ? parent->Object() : nullptr;
    });
}

DWORD CWnd::GetStyle() const
{
    return OnWindow(this, [](NativeWindow& window) { return window.Style(); });
}

DWORD CWnd::GetExStyle() const
{
    return OnWindow(this, [](NativeWindow& window) { return window.ExStyle(); });
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    const std::string text = lpszString != nullptr ? lpszString : "";
    OnWindow(this, [&](NativeWindow& window) {
        WindowBridge::Send(window.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    });
}

void CWnd::GetWindowText(CString& rString) const
{
    rString = CString(std::string_view(OnWindow(this, [](NativeWindow& window) { return window.Text(); })));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    const std::string text = OnWindow(this, [](NativeWindow& window) { return window.Text(); });
    const int n = std::min<int>(static_cast<int>(text.size()), nMaxCount - 1);
    std::memcpy(lpszStringBuf, text.data(), static_cast<std::size_t>(n));
    lpszStringBuf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const
{
    return OnWindow(this, [](NativeWindow& window) { return static_cast<int>(window.Text().size()); });
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* item = GetDlgItem(nID)) {
        item->SetWindowText(lpszString);
    }
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    if (CWnd* item = GetDlgItem(nID)) {
        item->GetWindowText(rString);
    }
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    CWnd* item = GetDlgItem(nID);
    if (item == nullptr) {
        if (lpStr != nullptr && nMaxCount > 0) {
            lpStr[0] = '\0';
        }
        return 0;
    }
    return item->GetWindowText(lpStr, nMaxCount);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return OnWindow(this, [nCmdShow](NativeWindow& window) -> BOOL {
        QWidget* widget = window.Widget();
        const BOOL wasVisible = (window.Style() & WS_VISIBLE) != 0 ? TRUE : FALSE;
        switch (nCmdShow) {
        case SW_HIDE:
            window.SetStyleBits(WS_VISIBLE, false);
            widget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            window.SetStyleBits(WS_VISIBLE, true);
            widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            window.SetStyleBits(WS_VISIBLE, true);
            widget->showMaximized();
            break;
        default:
            window.SetStyleBits(WS_VISIBLE, true);
            if (widget->isWindow() && widget->isMinimized()) {
                widget->showNormal();
            } else {
                widget->show();
            }
            break;
        }
        return wasVisible;
    });
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return OnWindow(this, [bEnable](NativeWindow& window) -> BOOL {
        const BOOL wasDisabled = (window.Style() & WS_DISABLED) != 0 ? TRUE : FALSE;
        window.SetStyleBits(WS_DISABLED, bEnable == FALSE);
        window.Widget()->setEnabled(bEnable != FALSE);
        WindowBridge::Send(window.Handle(), WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    });
}

BOOL CWnd::IsWindowVisible() const
{
    // Visible means: this window and every window it lies in have WS_VISIBLE.
    return OnWindow(this, [](NativeWindow& window) -> BOOL {
        for (NativeWindow* w = &window; w != nullptr; w = w->ParentWindow()) {
            if ((w->Style() & WS_VISIBLE) == 0) {
                return FALSE;
            }
        }
        return TRUE;
    });
}

BOOL CWnd::IsWindowEnabled() const
{
    return OnWindow(this, [](NativeWindow& window) -> BOOL { return (window.Style() & WS_DISABLED) == 0; });
}

BOOL CWnd::IsIconic() const
{
    return OnWindow(this, [](NativeWindow& window) -> BOOL {
        return window.ForcedIconic() || (window.Widget()->isWindow() && window.Widget()->isMinimized());
    });
}

CWnd* CWnd::SetFocus()
{
    return OnWindow(this, [](NativeWindow& window) -> CWnd* {
        CWnd* previous = CWnd::GetFocus();
        window.Widget()->setFocus(Qt::OtherFocusReason);
        return previous;
    });
}

CWnd* CWnd::GetFocus()
{
    return afx::UiThread::Call([]() -> CWnd* {
        for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
            if (auto* native = dynamic_cast<NativeWindow*>(w)) {
                return native->Object();
            }
        }
        return nullptr;
    });
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    const std::optional<RECT> rect = lpRect != nullptr ? std::optional<RECT>(*lpRect) : std::nullopt;
    OnWindow(this, [&](NativeWindow& window) {
        if (rect) {
            window.Widget()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
        } else {
            window.Widget()->update();
        }
    });
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::UpdateWindow()
{
    OnWindow(this, [](NativeWindow& window) { window.Widget()->repaint(); });
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = OnWindow(this, [](NativeWindow& window) { return ToRect(QRect(QPoint(0, 0), window.Widget()->size())); });
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = OnWindow(this, [](NativeWindow& window) {
        QWidget* widget = window.Widget();
        const QRect frame = widget->isWindow() ? widget->frameGeometry()
                                               : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        return ToRect(frame);
    });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    OnWindow(this, [=](NativeWindow& window) { window.Widget()->setGeometry(x, y, nWidth, nHeight); });
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect != nullptr) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    OnWindow(this, [](NativeWindow& window) {
        QWidget* widget = window.Widget();
        if (!widget->isWindow()) {
            return;
        }
        const QRect area = widget->screen() != nullptr ? widget->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
    });
}

BOOL CWnd::SetForegroundWindow()
{
    return OnWindow(this, [](NativeWindow& window) -> BOOL {
        afx::HostApplication::BringToFront(window.Widget());
        return TRUE;
    });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::UiThread::Call([&]() -> LRESULT {
        NativeWindow* window = WindowBridge::Find(this);
        return window != nullptr ? WindowBridge::Send(window->Handle(), message, wParam, lParam) : 0;
    });
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND hWnd = afx::UiThread::Call([&]() -> HWND {
        NativeWindow* window = WindowBridge::Find(this);
        return window != nullptr ? window->Handle() : nullptr;
    });
    return hWnd != nullptr && WindowBridge::Post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return OnWindow(this, [bBigIcon](NativeWindow& window) { return window.Icon(bBigIcon != FALSE); });
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return OnWindow(this, [bRevert](NativeWindow& window) -> CMenu* {
        if ((window.Style() & WS_SYSMENU) == 0) {
            return nullptr;
        }
        return window.SystemMenu(bRevert != FALSE);
    });
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return OnWindow(this, [](NativeWindow& window) { return CFont::FromHandle(window.Font()); });
}

LRESULT CWnd::Default()
{
    const WindowBridge::CurrentMessage* current = WindowBridge::Current();
    if (current == nullptr) {
        return 0;
    }
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::UiThread::Call([&]() -> LRESULT {
        NativeWindow* window = WindowBridge::Find(m_hWnd);
        return window != nullptr ? window->DefProc(message, wParam, lParam) : 0;
    });
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    UINT lookup = message;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The whole family goes to the one WM_CTLCOLOR entry, with the kind alongside.
        lookup = WM_CTLCOLOR;
    }
    const AFX_MSGMAP_ENTRY* entry = AfxFindMessageEntry(GetMessageMap(), lookup, 0, 0);
    if (entry == nullptr) {
        return FALSE;
    }
    const UINT savedKind = t_ctlColorKind;
    if (lookup == WM_CTLCOLOR) {
        t_ctlColorKind = message - WM_CTLCOLORMSGBOX;
    }
    *pResult = entry->pfnDispatch(this, wParam, lParam);
    t_ctlColorKind = savedKind;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    if (OnCmdMsg(nID, nCode)) {
        return TRUE;
    }
    // Commands nobody on the page handles go on to the application, as menu and
    // accelerator commands do on the platform.
    CWinApp* app = AfxGetApp();
    return app != nullptr && nCode == 0 && app->OnCmdMsg(nID, nCode) ? TRUE : FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    DefWindowProc(WM_SYSCOMMAND, nID, lParam);
}

void CWnd::OnPaint()
{
    DefWindowProc(WM_PAINT, 0, 0);
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(DefWindowProc(WM_QUERYDRAGICON, 0, 0));
}

BOOL CWnd::OnEraseBkgnd(CDC* pDC)
{
    return static_cast<BOOL>(DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(pDC != nullptr ? pDC->m_hDC : nullptr), 0));
}

HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    return reinterpret_cast<HBRUSH>(DefWindowProc(WM_CTLCOLORMSGBOX + nCtlColor,
                                                  reinterpret_cast<WPARAM>(pDC != nullptr ? pDC->m_hDC : nullptr),
                                                  reinterpret_cast<LPARAM>(pWnd != nullptr ? pWnd->m_hWnd : nullptr)));
}

void CWnd::OnClose()
{
    DefWindowProc(WM_CLOSE, 0, 0);
}

void CWnd::OnDestroy()
{
    DefWindowProc(WM_DESTROY, 0, 0);
}
