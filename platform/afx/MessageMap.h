// Message maps: static tables, one per class, built by the familiar macros. A table is
// searched in order; the first entry that matches the message (and, for commands, the
// control identifier and notification code) handles it; otherwise the base class's table is
// searched, and finally the window's default processing runs.
//
//   // in the class:            DECLARE_MESSAGE_MAP()
//   // in the source:
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_WM_PAINT()
//       ON_BN_CLICKED(IDC_GO, &CMyDlg::OnBnClickedGo)
//   END_MESSAGE_MAP()
//
// Each entry carries a small dispatch function that unpacks WPARAM/LPARAM into the
// handler's MFC signature, so a handler with the wrong signature does not compile.
#pragma once

#include "win32/Types.h"

class CCmdTarget;

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_*; WM_COMMAND entries also match nCode and the id range
    UINT nCode;     // notification code for WM_COMMAND
    UINT nID;       // first control / command identifier
    UINT nLastID;   // last identifier of the range (== nID for one)
    // Calls the handler; returns the message's result.
    LRESULT (*pfnDispatch)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root
    const AFX_MSGMAP_ENTRY* lpEntries;     // ends with an entry whose nMessage is 0 and
                                           // pfnDispatch is null
};

// Finds the first entry for (nMessage, nCode, nID) in pMap or its bases; null if none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode,
                                            UINT nID);

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const AFX_MSGMAP* GetThisMessageMap();             \
    const AFX_MSGMAP* GetMessageMap() const override;         \
                                                              \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                          \
    const AFX_MSGMAP* theClass::GetMessageMap() const                   \
    {                                                                   \
        return GetThisMessageMap();                                     \
    }                                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                     \
    {                                                                   \
        using ThisClass [[maybe_unused]] = theClass;                    \
        using TheBaseClass = baseClass;                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                        \
    { 0, 0, 0, 0, nullptr }                                                      \
    }                                                                            \
    ;                                                                            \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap,      \
                                          &_messageEntries[0]};                  \
    return &messageMap;                                                          \
    }

// Helpers the entry macros expand to; not for direct use.
#define AFX_MSG_TARGET() (static_cast<ThisClass*>(pTarget))
#define AFX_MSG_ENTRY(msg, code, id, lastId, ...)                                   \
    {static_cast<UINT>(msg), static_cast<UINT>(code), static_cast<UINT>(id),        \
     static_cast<UINT>(lastId),                                                      \
     [](CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam) -> LRESULT __VA_ARGS__},

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                           \
    AFX_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, {                                          \
        AFX_MSG_TARGET()->OnSysCommand(static_cast<UINT>(wParam), lParam);           \
        return 0;                                                                    \
    })
// void OnPaint()
#define ON_WM_PAINT()                                                                \
    AFX_MSG_ENTRY(WM_PAINT, 0, 0, 0, {                                               \
        (void)wParam; (void)lParam;                                                  \
        AFX_MSG_TARGET()->OnPaint();                                                 \
        return 0;                                                                    \
    })
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                        \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, {                                       \
        (void)wParam; (void)lParam;                                                  \
        return reinterpret_cast<LRESULT>(AFX_MSG_TARGET()->OnQueryDragIcon());       \
    })
// BOOL OnEraseBkgnd(CDC* pDC)
#define ON_WM_ERASEBKGND()                                                           \
    AFX_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, {                                          \
        (void)lParam;                                                                \
        return AFX_MSG_TARGET()->OnEraseBkgnd(                                       \
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)));                         \
    })
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor); every WM_CTLCOLOR* message of
// the family arrives here with nCtlColor = CTLCOLOR_*.
#define ON_WM_CTLCOLOR()                                                             \
    AFX_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0, {                                            \
        return reinterpret_cast<LRESULT>(AFX_MSG_TARGET()->OnCtlColor(               \
            CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                          \
            CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),                        \
            AfxCurrentCtlColorKind()));                                              \
    })
// void OnClose()
#define ON_WM_CLOSE()                                                                \
    AFX_MSG_ENTRY(WM_CLOSE, 0, 0, 0, {                                               \
        (void)wParam; (void)lParam;                                                  \
        AFX_MSG_TARGET()->OnClose();                                                 \
        return 0;                                                                    \
    })
// void OnDestroy()
#define ON_WM_DESTROY()                                                              \
    AFX_MSG_ENTRY(WM_DESTROY, 0, 0, 0, {                                             \
        (void)wParam; (void)lParam;                                                  \
        AFX_MSG_TARGET()->OnDestroy();                                               \
        return 0;                                                                    \
    })
// void memberFxn() for a button's click
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// void memberFxn() for a command (menu item, accelerator, or a button: BN_CLICKED is 0)
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
// void memberFxn() for any notification code from a control
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                       \
    AFX_MSG_ENTRY(WM_COMMAND, wNotifyCode, id, id, {                                 \
        (void)wParam; (void)lParam;                                                  \
        (AFX_MSG_TARGET()->*(memberFxn))();                                          \
        return 1;                                                                    \
    })
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// LRESULT memberFxn(WPARAM, LPARAM) for a registered or private message
#define ON_MESSAGE(message, memberFxn)                                               \
    AFX_MSG_ENTRY(message, 0, 0, 0, {                                                \
        return (AFX_MSG_TARGET()->*(memberFxn))(wParam, lParam);                     \
    })

// The CTLCOLOR_* kind of the control-colour message being dispatched on this thread.
UINT AfxCurrentCtlColorKind();
