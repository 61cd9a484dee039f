// CDataExchange and the DDX_ functions: binding dialog controls to member objects.
#pragma once

#include "afx/core/String.h"
#include "win32/Types.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls -> members; FALSE: members -> controls
    CWnd* m_pDlgWnd;

    // The control's handle; raises the validation failure if the dialog has no such control.
    HWND PrepareCtrl(int nIDC);
    [[noreturn]] void Fail();
};

// Attaches rControl to the dialog's control nIDC the first time (later calls do nothing).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
