// CEdit: edit controls. A read-only or disabled edit asks its parent with
// WM_CTLCOLORSTATIC for its colours, an editable one with WM_CTLCOLOREDIT.
#pragma once

#include "afx/Wnd.h"

class CEdit : public CWnd {
public:
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    void LimitText(int nChars = 0);
};
