// How a window's messages reach its object: the message-map lookup, commands and the default
// handlers. The same on every target; the backend supplies DefWindowProc and delivery.
#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/WinApp.h"

namespace {

thread_local UINT t_ctlColorKind = CTLCOLOR_STATIC;

}  // namespace

UINT AfxCurrentCtlColorKind()
{
    return t_ctlColorKind;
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

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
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
