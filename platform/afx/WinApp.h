// CWinApp: the application object. A program defines exactly one global object of a class
// derived from CWinApp; the framework's entry point (AfxMain.cpp) creates the window
// system's application, calls its InitInstance and ends the program when it returns (FALSE is
// the normal end of a dialog program), after every worker thread has finished.
#pragma once

#include "afx/core/String.h"
#include "afx/WinThread.h"

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Settings are never kept; the key is only recorded (see RegistryKey()).
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;

    // The framework's standard help handler (ID_HELP); there is no help file, so it does
    // nothing visible.
    afx_msg void OnHelp();

    LPCTSTR m_pszAppName = nullptr;      // the executable's name without extension by default
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;  // set by SetRegistryKey
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;

    // Number of SetRegistryKey calls, for tests of the application object.
    int RegistryKeyCount() const { return m_nRegistryKeyCalls; }

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
    CString m_strProfileName;
    int m_nRegistryKeyCalls = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCTSTR AfxGetAppName();
void AfxEnableControlContainer();
// A message box owned by the main window, captioned with the application's name.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
