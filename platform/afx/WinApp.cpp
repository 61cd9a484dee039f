// The application object and the framework's program-wide functions, the same on every
// target; what the program's module is comes from the target (ProgramModule.h).
#include "afx/WinApp.h"

#include "afx/ProgramModule.h"

namespace {

CWinApp* g_pApp = nullptr;

}  // namespace

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    // The most recently constructed application becomes the one AfxGetApp returns. The destructor
    // clears it only while it still points here, so destroying an older object leaves a newer one
    // in place.
    g_pApp = this;
    m_hInstance = afx::ProgramInstance();
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
        // m_pszAppName points into m_strAppName's buffer, so it stays valid while the object
        // lives. When the constructor gets null, InitInstance fills the name in from the
        // executable.
        m_pszAppName = m_strAppName;
    }
}

CWinApp::~CWinApp()
{
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

const AFX_MSGMAP* CWinApp::GetThisMessageMap()
{
    // The table holds a single all-zero entry, so CWinApp adds no handlers of its own and lookups
    // go on to CCmdTarget's map.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWinApp::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CWinApp::InitInstance()
{
    // The executable's name stands in for an application name the program did not give.
    if (m_strExeName.IsEmpty()) {
        const std::string stem = afx::ProgramStem();
        m_strExeName = CString(std::string_view(stem));
        m_pszExeName = m_strExeName;
    }
    // Only a name the constructor did not get is replaced. A name given to the constructor stays,
    // even when it is empty.
    if (m_pszAppName == nullptr) {
        m_strAppName = m_strExeName;
        m_pszAppName = m_strAppName;
    }
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    ++m_nRegistryKeyCalls;
    m_strRegistryKey = lpszRegistryKey;
    m_pszRegistryKey = m_strRegistryKey;
    // The profile name follows the application name if there is one, else the executable name.
    // Before InitInstance has run, both can still be empty.
    m_strProfileName = m_pszAppName != nullptr ? CString(m_pszAppName) : m_strExeName;
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    // MAKEINTRESOURCEA carries the numeric id in the name pointer, which LoadIconA needs because
    // it rejects string names.
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName);
}

HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const
{
    return ::LoadIconA(nullptr, lpszIconName);
}

void CWinApp::OnHelp() {}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return afx::ProgramInstance();
}

HINSTANCE AfxGetResourceHandle()
{
    return afx::ProgramInstance();
}

LPCTSTR AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    // Never null: an empty string when there is no application or it has no name yet.
    return app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
}

void AfxEnableControlContainer() {}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    std::string caption = AfxGetAppName();
    if (caption.empty()) {
        // Falls back to the executable's stem when no application exists or its name is still
        // empty, e.g. a message box shown before InitInstance.
        caption = afx::ProgramStem();
    }
    // OwnerHandle reads the main window's handle on the user-interface thread, so a worker can
    // call this too. With no main window, the box has no owner.
    return MessageBoxA(afx::OwnerHandle(AfxGetMainWnd()), lpszText, caption.c_str(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp);
}
