// CWnd over the system's windows. The system carries calls from other threads to the window's
// thread itself (a sent message waits for its answer), so most members call it directly.
#include "afx/Wnd.h"

#include "afx/Font.h"
#include "afx/Menu.h"
#include "afx/windows/WindowBridge.h"

#include <vector>

using afx::WindowBridge;

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Only the object attached to its handle acts here; a wrapper from FromHandle leaves the
    // window alone.
    if (m_hWnd == nullptr || WindowBridge::Find(m_hWnd) != this) {
        return;
    }
    if (WindowBridge::OwnsWindow(this)) {
        DestroyWindow();
    }
    // Destroying the window normally detaches this object through WM_NCDESTROY in
    // WindowBridge::WindowProcedure, leaving m_hWnd null; this covers a window that was not owned
    // or not destroyed.
    if (m_hWnd != nullptr) {
        WindowBridge::Detach(this);
    }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // The attached object, or a framework-kept wrapper that only carries the handle; null for a
    // null or gone window.
    return WindowBridge::Wrapper(hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attached as not owning, so the destructor detaches without destroying the window;
    // PreSubclassWindow runs only once attaching succeeded.
    if (!WindowBridge::Attach(this, hWnd, false)) {
        return FALSE;
    }
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // If the item already has an attached object, GetDlgItem returns that object and attaching
    // fails.
    CWnd* item = pParent != nullptr ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    return item != nullptr && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    const HWND hWnd = m_hWnd;
    // Only the attached object can let go; the handle is returned so the caller keeps the window.
    if (hWnd == nullptr || WindowBridge::Find(hWnd) != this) {
        return nullptr;
    }
    WindowBridge::Detach(this);
    return hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    BOOL destroyed = FALSE;
    const HWND hWnd = m_hWnd;
    // The capture by reference holds because the sent message returns only after the lambda ran;
    // from another thread, for a window with no attached carrier, nothing runs and FALSE comes
    // back.
    WindowBridge::RunOnWindowThread(hWnd, [&] { destroyed = ::DestroyWindow(hWnd); });
    return destroyed;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString != nullptr ? lpszString : "");
}

void CWnd::GetWindowText(CString& rString) const
{
    // The buffer has room for the terminator; text that grows between the two calls is cut to fit,
    // and n counts the chars copied.
    std::vector<char> buffer(static_cast<std::size_t>(GetWindowTextLength()) + 1);
    const int n = GetWindowText(buffer.data(), static_cast<int>(buffer.size()));
    rString = CString(buffer.data(), n);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    // Terminated first so the caller sees an empty string if the system call fails.
    lpszStringBuf[0] = '\0';
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    ::SetDlgItemTextA(m_hWnd, nID, lpszString != nullptr ? lpszString : "");
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Starts empty so a missing item yields an empty string and 0.
    rString.Empty();
    if (CWnd* item = GetDlgItem(nID)) {
        item->GetWindowText(rString);
    }
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    if (lpStr == nullptr || nMaxCount <= 0) {
        return 0;
    }
    lpStr[0] = '\0';
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    // The keyboard focus belongs to the window's own thread.
    HWND previous = nullptr;
    WindowBridge::RunOnWindowThread(m_hWnd, [&] { previous = ::SetFocus(m_hWnd); });
    // previous is null when nothing had the focus or the call did not run, and FromHandle then
    // gives null.
    return FromHandle(previous);
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    // A failed query leaves an all-zero rectangle instead of whatever the caller had.
    if (lpRect != nullptr && !::GetClientRect(m_hWnd, lpRect)) {
        *lpRect = RECT{0, 0, 0, 0};
    }
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect != nullptr && !::GetWindowRect(m_hWnd, lpRect)) {
        *lpRect = RECT{0, 0, 0, 0};
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect != nullptr) {
        // Corners become a size: {10, 20, 110, 70} moves to (10, 20) with width 100 and height 50.
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    // Over the owner when there is one, else on the work area of the window's monitor.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // An explicit owner wins over the window's own owner.
    HWND hOwner = pAlternateOwner != nullptr ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    RECT area{};
    // A missing, hidden or unreadable owner falls back to the work area of the window's monitor,
    // or of the primary one.
    if (hOwner == nullptr || !::IsWindowVisible(hOwner) || !::GetWindowRect(hOwner, &area)) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoA(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    // Centering keeps the size: a 400-wide window over a work area from 0 to 1920 gets x = (0 +
    // 1920 - 400) / 2 = 760.
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr ? ::SendMessageA(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr && ::PostMessageA(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // WM_SETICON answers with the icon it replaces, which the caller gets back.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    // The system menu's wrapper comes from CMenu's table and lasts as long as the process.
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // A null font sends a null handle, which WM_SETFONT takes as the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

LRESULT CWnd::Default()
{
    // Replays the innermost message this thread is handling to the default processing, on this
    // object's handle; outside a window procedure there is nothing to replay and 0 comes back.
    const WindowBridge::CurrentMessage* current = WindowBridge::Current();
    return current != nullptr ? DefWindowProc(current->message, current->wParam, current->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An attached window goes to the procedure it had before subclassing; a window without one
    // goes to the system default.
    if (WNDPROC previous = WindowBridge::PreviousProcedure(m_hWnd)) {
        return ::CallWindowProcA(previous, m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}
