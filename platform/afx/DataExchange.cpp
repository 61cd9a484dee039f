/*
 * Binds dialog controls to member objects. Each DDX_ function gets the control's handle from
 * PrepareCtrl, which goes through Fail, raising the user exception, when the dialog has no such
 * control.
 */
#include "afx/DataExchange.h"

#include "afx/core/Exceptions.h"
#include "afx/Wnd.h"

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    CWnd* control = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // Fail never returns, so control is non-null below.
    if (control == nullptr) {
        Fail();
    }
    return control->m_hWnd;
}

void CDataExchange::Fail()
{
    AfxThrowUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd != nullptr) {
        return;
    }
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hWnd)) {
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWnd = pDX->PrepareCtrl(nIDC);
    CWnd* control = CWnd::FromHandle(hWnd);
    // TRUE reads the control's text into value; FALSE writes value into the control.
    if (pDX->m_bSaveAndValidate) {
        control->GetWindowText(value);
    } else {
        control->SetWindowText(value);
    }
}
