// The application object of Vantrel.exe: runs the one wizard page and ends.
#pragma once

#include "afx/Afx.h"

class CVantrelApp : public CWinApp {
public:
    CVantrelApp();
    ~CVantrelApp() override;

    BOOL InitInstance() override;
    // The program's exit status: non-zero when the page could not start for want of the
    // manifest.
    int ExitInstance() override;

    DECLARE_MESSAGE_MAP()

private:
    int m_nExitStatus = 0;
};

extern CVantrelApp theApp;
