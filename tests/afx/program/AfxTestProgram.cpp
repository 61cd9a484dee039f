// A program made of the framework and its test dialog, for tests that drive a program from
// another process (automation, the X11 smoke test). It prints the dialog's result.
#include "TestDialog.h"

#include <cstdio>

class CTestApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        SetRegistryKey("Local AppWizard-Generated Applications");
        CTestDlg dlg;
        m_pMainWnd = &dlg;
        const INT_PTR result = dlg.DoModal();
        std::printf("result %d ok %d cancel %d about %d ask %d\n", static_cast<int>(result), dlg.m_nOkCount,
                    dlg.m_nCancelCount, dlg.m_nAboutCount, dlg.m_nAskAnswer);
        std::fflush(stdout);
        return FALSE;
    }
};

CTestApp theApp;
