// CButton: push buttons, check boxes, radio buttons and group boxes (BS_* styles).
#pragma once

#include "afx/Wnd.h"

class CButton : public CWnd {
public:
    int GetCheck() const;  // BST_CHECKED / BST_UNCHECKED
    void SetCheck(int nCheck);
    UINT GetButtonStyle() const { return GetStyle() & 0xff; }
};
