#include "VantrelApp.h"

#include "VantrelDlg.h"

namespace {

// Exit status of a run that could not start because the manifest was missing or unreadable.
constexpr int kExitNoManifest = 1;

}  // namespace

CVantrelApp theApp;

CVantrelApp::CVantrelApp() = default;

CVantrelApp::~CVantrelApp() = default;

BEGIN_MESSAGE_MAP(CVantrelApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CVantrelApp::InitInstance()
{
    INITCOMMONCONTROLSEX initCtrls;
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    SetRegistryKey("Local AppWizard-Generated Applications");

    CVantrelDlg dlg;
    m_pMainWnd = &dlg;
    // Only the page's own report of a missing manifest changes the exit status; how the
    // page was closed otherwise is not looked at.
    if (dlg.DoModal() == CVantrelDlg::kResultNoManifest) {
        m_nExitStatus = kExitNoManifest;
    }
    return FALSE;
}

int CVantrelApp::ExitInstance()
{
    CWinApp::ExitInstance();
    return m_nExitStatus;
}
