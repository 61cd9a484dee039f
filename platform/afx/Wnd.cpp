/*
 * Implements CWnd's methods over WindowBridge. Most bodies run through OnWindow, which executes on
 * the UI thread only while this object is live and resolves to its window, and otherwise returns a
 * zero-like fallback. Construction and destruction keep the object in the live set; the destructor
 * destroys an owned window or detaches a borrowed one. SendMessage and PostMessage resolve the
 * handle and hand the message to WindowBridge, and Default replays the message currently handled
 * on this thread through DefWindowProc to NativeWindow::DefProc. Text, font and icon setters go
 * through messages so WindowProc sees them, while GetWindowText, GetIcon and GetFont read
 * NativeWindow directly.
 */
#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/Font.h"
#include "afx/GdiTable.h"
#include "afx/Menu.h"
#include "afx/WinApp.h"
#include "afx/WindowBridge.h"

#include <algorithm>
#include <cstring>

using afx::NativeWindow;
using afx::OnWindow;
using afx::WindowBridge;

CWnd::CWnd()
{
    // Registered first, so IsLiveObject holds for the object's whole lifetime.
    WindowBridge::RegisterObject(this);
}

CWnd::~CWnd()
{
    // Unregistered before touching the window, so from here on Find(this) and every OnWindow call
    // on this object yield nothing. A window whose ~NativeWindow already ran has cleared m_hWnd,
    // and the lookup below then finds nothing.
    WindowBridge::UnregisterObject(this);
    afx::UiThread::Call([&] {
        NativeWindow* window = WindowBridge::Find(m_hWnd);
        if (window == nullptr || window->AttachedObject() != this) {
            return;
        }
        // An owned window is destroyed now. A borrowed (subclassed) one is only detached and keeps
        // living, and from then on it answers with its wrapper object.
        if (m_bOwnsWindow) {
            window->DestroyNow();
        } else {
            WindowBridge::Detach(this);
        }
    });
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return afx::UiThread::Call([&]() -> CWnd* {
        NativeWindow* window = WindowBridge::Find(hWnd);
        // Unattached windows give their wrapper, which the window owns and destroys with itself.
        // An unknown handle gives null.
        return window != nullptr ? window->Object() : nullptr;
    });
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    return afx::UiThread::Call([&]() -> BOOL {
        // Attached without ownership, so destroying this object detaches rather than destroys the
        // window. This fails when the handle is unknown, the window already has an object, or this
        // object already holds a handle. PreSubclassWindow runs only on success.
        if (!WindowBridge::IsLiveObject(this) || !WindowBridge::Attach(this, WindowBridge::Find(hWnd), false)) {
            return FALSE;
        }
        PreSubclassWindow();
        return TRUE;
    });
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // The item's current object may be its wrapper; only its handle is used, so this object takes
    // the window over.
    CWnd* item = pParent != nullptr ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return item != nullptr && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    return afx::UiThread::Call([&]() -> HWND {
        HWND hWnd = m_hWnd;
        // Returns the handle held before the detach; a destroyed object gets null.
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
        // WM_DESTROY is handled synchronously before the window's deletion is scheduled. An
        // unattached object gets FALSE from the fallback.
        WindowBridge::Send(window.Handle(), WM_DESTROY, 0, 0);
        window.DestroyLater();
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
    // Reads the window's text directly instead of sending WM_GETTEXT. An unattached object yields
    // an empty string.
    rString = CString(std::string_view(OnWindow(this, [](NativeWindow& window) { return window.Text(); })));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    const std::string text = OnWindow(this, [](NativeWindow& window) { return window.Text(); });
    // Example: nMaxCount 3 with text "abcd" writes "ab" and returns 2.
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
    // Emptied first, so a missing item gives an empty string and a length of 0.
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
        using ShowState = NativeWindow::ShowState;
        const BOOL wasVisible = (window.Style() & WS_VISIBLE) != 0 ? TRUE : FALSE;
        ShowState state = ShowState::Normal;
        // SW_HIDE hides the window, SW_SHOWMINIMIZED and SW_MINIMIZE minimize it, and
        // SW_SHOWMAXIMIZED maximizes it. Every other command, such as SW_SHOW, shows it normally.
        // The result is the WS_VISIBLE bit as it was before the call.
        switch (nCmdShow) {
        case SW_HIDE: state = ShowState::Hidden; break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: state = ShowState::Minimized; break;
        case SW_SHOWMAXIMIZED: state = ShowState::Maximized; break;
        default: break;
        }
        window.SetStyleBits(WS_VISIBLE, state != ShowState::Hidden);
        window.ShowAs(state);
        return wasVisible;
    });
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return OnWindow(this, [bEnable](NativeWindow& window) -> BOOL {
        const BOOL wasDisabled = (window.Style() & WS_DISABLED) != 0 ? TRUE : FALSE;
        // Updates the style bit and the widget's state, then sends WM_ENABLE with TRUE or FALSE.
        // The result is the WS_DISABLED bit as it was before.
        window.SetStyleBits(WS_DISABLED, bEnable == FALSE);
        window.SetNativeEnabled(bEnable != FALSE);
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
        // Iconic when minimizing was forced on the window or the widget itself is minimized.
        return window.ForcedIconic() || window.IsNativeMinimized();
    });
}

CWnd* CWnd::SetFocus()
{
    return OnWindow(this, [](NativeWindow& window) -> CWnd* {
        // The previous focus is read before this window takes focus, and that previous focus is
        // the result.
        CWnd* previous = CWnd::GetFocus();
        window.TakeFocus();
        return previous;
    });
}

CWnd* CWnd::GetFocus()
{
    return afx::UiThread::Call([]() -> CWnd* {
        NativeWindow* focused = NativeWindow::Focused();
        return focused != nullptr ? focused->Object() : nullptr;
    });
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    // The rectangle is copied so the UI-thread call works on its own copy; a null pointer means
    // the whole area.
    const std::optional<RECT> rect = lpRect != nullptr ? std::optional<RECT>(*lpRect) : std::nullopt;
    OnWindow(this, [&](NativeWindow& window) { window.InvalidateArea(rect ? &*rect : nullptr); });
}

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::UpdateWindow()
{
    OnWindow(this, [](NativeWindow& window) { window.RepaintNow(); });
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = OnWindow(this, [](NativeWindow& window) { return window.ClientRect(); });
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect == nullptr) {
        return;
    }
    *lpRect = OnWindow(this, [](NativeWindow& window) { return window.ScreenRect(); });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    OnWindow(this, [=](NativeWindow& window) { window.SetGeometry(x, y, nWidth, nHeight); });
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect != nullptr) {
        // Converts edges to a position and size: left 10, top 20, right 110, bottom 70 gives 10,
        // 20, 100, 50.
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    OnWindow(this, [](NativeWindow& window) { window.CenterOnScreen(); });
}

BOOL CWnd::SetForegroundWindow()
{
    return OnWindow(this, [](NativeWindow& window) -> BOOL {
        window.BringToFront();
        return TRUE;
    });
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::UiThread::Call([&]() -> LRESULT {
        // Find(this) needs the object to be live and to resolve to its window; otherwise the
        // result is 0.
        NativeWindow* window = WindowBridge::Find(this);
        return window != nullptr ? WindowBridge::Send(window->Handle(), message, wParam, lParam) : 0;
    });
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is resolved on the UI thread, then posted; Post checks the window again before
    // queueing.
    const HWND hWnd = afx::UiThread::Call([&]() -> HWND {
        NativeWindow* window = WindowBridge::Find(this);
        return window != nullptr ? window->Handle() : nullptr;
    });
    return hWnd != nullptr && WindowBridge::Post(hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // Sent as a message so WindowProc sees it. The result is the previous icon of that size.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return OnWindow(this, [bBigIcon](NativeWindow& window) { return window.Icon(bBigIcon != FALSE); });
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return OnWindow(this, [bRevert](NativeWindow& window) -> CMenu* {
        // A window without WS_SYSMENU yields null for either value of bRevert.
        if ((window.Style() & WS_SYSMENU) == 0) {
            return nullptr;
        }
        return window.SystemMenu(bRevert != FALSE);
    });
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // A null font sends a null handle. bRedraw becomes lParam, and DefProc repaints when it is
    // nonzero.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return OnWindow(this, [](NativeWindow& window) { return CFont::FromHandle(window.Font()); });
}

LRESULT CWnd::Default()
{
    // The message on top of this thread's stack, which is the one Send is handling now. Outside
    // any Send the result is 0.
    const WindowBridge::CurrentMessage* current = WindowBridge::Current();
    if (current == nullptr) {
        return 0;
    }
    return DefWindowProc(current->message, current->wParam, current->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return afx::UiThread::Call([&]() -> LRESULT {
        // Looked up by m_hWnd alone, without the live or attached check; an unknown handle gives
        // 0.
        NativeWindow* window = WindowBridge::Find(m_hWnd);
        return window != nullptr ? window->DefProc(message, wParam, lParam) : 0;
    });
}
