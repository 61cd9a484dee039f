// CWnd: a window of the user-interface thread, identified by its handle m_hWnd.
//
// Threading: every window belongs to the user-interface thread (the one that created the
// application). Every CWnd member, and SendMessage, may be called from any thread: from
// another thread the call is carried to the user-interface thread, runs there and returns
// its result only when it has finished, so a worker that inserts a list row sees the row when
// SendMessage returns. The user-interface thread never waits for a worker. A call aimed at a
// window that has been destroyed does nothing and returns 0 / FALSE / null, so a worker that
// outlives its page cannot touch freed widgets.
//
// Texts cross the boundary in the machine's ANSI code page: SetWindowText takes bytes in
// that code page and GetWindowText gives them back byte for byte.
//
// Messages: WindowProc looks the message up in the object's message map (MessageMap.h);
// what no map handles goes to DefWindowProc, the window class's default processing. The
// On* handlers below are that default processing, so a derived handler can pass a message on
// with e.g. CDialog::OnPaint().
#pragma once

#include "afx/CmdTarget.h"
#include "afx/core/String.h"
#include "afx/WinUser.h"

class CDC;
class CFont;
class CMenu;

namespace afx {
class WindowBridge;
}

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;  // destroys the window if this object still owns one

    HWND m_hWnd = nullptr;

    // The object attached to hWnd; for a control without its own object, a framework-owned
    // wrapper that lives as long as the window. Null for null or destroyed handles.
    static CWnd* FromHandle(HWND hWnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    // Attaches this object to an existing window so that its messages reach this object's
    // map (what DDX_Control does). FALSE if the window is gone or already has an object.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    BOOL DestroyWindow();

    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;

    // Returns whether the window was visible before.
    BOOL ShowWindow(int nCmdShow);
    // Returns whether the window was disabled before.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();

    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL SetForegroundWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued for the user-interface thread; returns at once. FALSE if the window is gone.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    // The window's system menu; bRevert TRUE restores the standard items and returns null.
    CMenu* GetSystemMenu(BOOL bRevert) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // The default processing of the message being handled now.
    LRESULT Default();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, void* pHandlerInfo = nullptr) override;

protected:
    // Looks the message up in the maps; TRUE with *pResult set if a handler ran.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnClose();
    afx_msg void OnDestroy();

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    friend class afx::WindowBridge;
    bool m_bOwnsWindow = false;  // created by this object (a dialog), not attached to
};
