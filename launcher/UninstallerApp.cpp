#include "UninstallerApp.h"

#include "UninstallerDlg.h"

CUninstallerApp theApp;

CUninstallerApp::CUninstallerApp() = default;

CUninstallerApp::~CUninstallerApp() = default;

BEGIN_MESSAGE_MAP(CUninstallerApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CUninstallerApp::InitInstance()
{
    INITCOMMONCONTROLSEX initCtrls;
    initCtrls.dwSize = sizeof(initCtrls);
    initCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&initCtrls);

    CWinApp::InitInstance();

    AfxEnableControlContainer();

    SetRegistryKey("Local AppWizard-Generated Applications");

    CUninstallerDlg dlg;
    m_pMainWnd = &dlg;
    // The page ends inside its own initialisation; how it ended tells nothing.
    dlg.DoModal();

    // No message loop: the launcher's work is done once the wizard has been started.
    return FALSE;
}
