// CPaintDC: the device context of one WM_PAINT, the begin-paint / end-paint pair. The first
// begin-paint of a paint cycle sends the window WM_ERASEBKGND. Outside a paint cycle (a
// handler called directly) the device context draws nothing.
#pragma once

#include "afx/DC.h"
#include "afx/WinUser.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    HWND m_hWnd;
    PAINTSTRUCT m_ps;
};
