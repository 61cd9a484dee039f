// CDialog: a modal dialog built from a dialog template resource (Resources.h).
//
// DoModal builds the window and its controls from the template (positions in dialog units,
// base units 6 x 13), sends WM_INITDIALOG (OnInitDialog) before the window is shown, shows it
// and runs a nested event loop until EndDialog. EndDialog inside OnInitDialog ends the dialog
// before it is ever shown. Must be called on the user-interface thread.
//
// Keyboard as on the platform: Tab / Shift+Tab move through the WS_TABSTOP controls in
// template order, skipping disabled and hidden ones; Space clicks a focused button; Enter
// clicks the focused push button, or else the default button (BS_DEFPUSHBUTTON, IDOK when
// there is none); Escape sends IDCANCEL; the close box and the system menu's Close send
// SC_CLOSE, whose default processing ends up in OnCancel; Alt+Space opens the system menu.
#pragma once

#include "afx/DataExchange.h"
#include "afx/Wnd.h"

namespace afx::backend {
class ModalLoop;
}

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // IDOK / IDCANCEL / the value given to EndDialog; -1 if the template is missing.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);

    // Controls <-> members; FALSE if DoDataExchange failed (and the dialog stays open).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

protected:
    virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* pDX) {}

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend class afx::WindowBridge;
    bool m_bEnded = false;
    int m_nResult = 0;
    afx::backend::ModalLoop* m_pLoop = nullptr;  // the running modal loop, while DoModal runs
};
