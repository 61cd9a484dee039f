// A dialog's own commands: the same on every target. The backend builds, runs and ends the
// dialog (DoModal, EndDialog) and runs its data exchange (UpdateData).
#include "afx/Dialog.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    AFX_MSG_ENTRY(WM_INITDIALOG, 0, 0, 0, { return AFX_MSG_TARGET()->OnInitDialog(); })
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

BOOL CDialog::OnInitDialog()
{
    // Binds the control members (DDX_Control) before the program fills the page.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr) {
        pWndCtrl->SetFocus();
    }
}

void CDialog::SetDefID(UINT nID)
{
    SendMessage(DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(const_cast<CDialog*>(this)->SendMessage(DM_GETDEFID, 0, 0));
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
