// The application object of Uninstaller.exe: runs the launcher page, which hands the uninstall
// over to the wizard while it is being created, and ends.
#pragma once

#include "afx/Afx.h"

class CUninstallerApp : public CWinApp {
public:
    CUninstallerApp();
    ~CUninstallerApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CUninstallerApp theApp;
