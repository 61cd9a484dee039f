// CDialog over the system's dialog manager: DoModal runs DialogBoxParam, whose modal loop,
// keyboard navigation and default processing are the system's.
#include "afx/Dialog.h"

#include "afx/WinApp.h"
#include "afx/core/Exceptions.h"
#include "afx/windows/DialogTemplateMemory.h"
#include "afx/windows/WindowBridge.h"

using afx::WindowBridge;

namespace {

// A dialog of the resource tables being built on this thread, until its controls exist.
struct TableBuild {
    const afx::DialogTemplate* tmpl = nullptr;
    afx::TemplateImages images;
};
thread_local std::vector<TableBuild*> t_tableBuilds;

}  // namespace

namespace afx {

void DialogControlsMade(HWND hDlg)
{
    if (t_tableBuilds.empty() || t_tableBuilds.back()->tmpl == nullptr) {
        return;
    }
    TableBuild& build = *t_tableBuilds.back();
    build.images.SetOn(hDlg, *build.tmpl);
    build.tmpl = nullptr;  // a dialog it opens is not this one
}

}  // namespace afx

INT_PTR CDialog::DoModal()
{
    if (m_hWnd != nullptr) {
        return -1;
    }
    // The owner: the given parent, else the application's main window when it is another
    // window that is shown.
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        if (main != this && main != nullptr && main->m_hWnd != nullptr && ::IsWindowVisible(main->m_hWnd)) {
            pOwner = main;
        }
    }
    const HWND hOwner = pOwner != nullptr ? pOwner->m_hWnd : nullptr;
    const HINSTANCE hInstance = AfxGetResourceHandle();
    LPCSTR name = MAKEINTRESOURCEA(m_nIDTemplate);
    const auto param = reinterpret_cast<LPARAM>(this);

    m_bEnded = false;
    if (FindResourceA(hInstance, name, MAKEINTRESOURCEA(5) /* RT_DIALOG */) != nullptr) {
        return DialogBoxParamA(hInstance, name, hOwner, &WindowBridge::DialogProcedure, param);
    }
    const afx::DialogTemplate* tmpl = afx::FindDialog(static_cast<int>(m_nIDTemplate));
    if (tmpl == nullptr) {
        return -1;
    }
    const std::vector<WORD> memory = afx::BuildDialogTemplate(*tmpl);
    TableBuild build;
    build.tmpl = tmpl;
    t_tableBuilds.push_back(&build);
    const INT_PTR result = DialogBoxIndirectParamA(hInstance, reinterpret_cast<LPCDLGTEMPLATEA>(memory.data()),
                                                   hOwner, &WindowBridge::DialogProcedure, param);
    t_tableBuilds.pop_back();
    return result;
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd == nullptr) {
        return;
    }
    m_bEnded = true;
    m_nResult = nResult;
    const HWND hWnd = m_hWnd;
    WindowBridge::RunOnWindowThread(hWnd, [&] { ::EndDialog(hWnd, nResult); });
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}
