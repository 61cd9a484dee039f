#include "afx/Dialog.h"

#include "afx/Backend.h"
#include "afx/ModalStack.h"
#include "afx/WinApp.h"
#include "afx/WindowBridge.h"
#include "afx/core/Exceptions.h"
#include "afx/core/Resources.h"

#include <algorithm>

using afx::NativeWindow;
using afx::WindowBridge;

namespace {
std::vector<HWND>& Stack()
{
    static std::vector<HWND> stack;
    return stack;
}
}  // namespace

namespace afx {

void ModalStack::Push(HWND hWnd)
{
    Stack().push_back(hWnd);
}

void ModalStack::Pop(HWND hWnd)
{
    auto& stack = Stack();
    stack.erase(std::remove(stack.begin(), stack.end(), hWnd), stack.end());
}

HWND ModalStack::Top()
{
    return Stack().empty() ? nullptr : Stack().back();
}

std::vector<HWND> ModalStack::All()
{
    return Stack();
}

void ModalStack::EndAll(int nResult)
{
    std::vector<HWND> all = Stack();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (NativeWindow* window = WindowBridge::Find(*it)) {
            if (auto* dialog = dynamic_cast<CDialog*>(window->Object())) {
                dialog->EndDialog(nResult);
            }
        }
    }
}

}  // namespace afx

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    AFX_MSG_ENTRY(WM_INITDIALOG, 0, 0, 0, { return AFX_MSG_TARGET()->OnInitDialog(); })
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal()
{
    if (!afx::UiThread::IsCurrent()) {
        // A dialog belongs to the user-interface thread; run it there.
        return afx::UiThread::Call([this] { return DoModal(); }, INT_PTR{-1});
    }
    const afx::DialogTemplate* tmpl = afx::FindDialog(static_cast<int>(m_nIDTemplate));
    if (tmpl == nullptr || m_hWnd != nullptr) {
        return -1;
    }
    // The owner: the given parent, else the application's main window when it is another
    // window that is shown.
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        if (main != this) {
            pOwner = main;
        }
    }
    NativeWindow* owner = WindowBridge::Find(pOwner);

    m_bEnded = false;
    m_nResult = 0;
    NativeWindow* window = afx::backend::NewDialogWindow(*tmpl, owner);
    WindowBridge::Attach(this, window, true);
    const HWND hWnd = m_hWnd;
    afx::backend::CreateDialogControls(*window, *tmpl);
    afx::ModalStack::Push(hWnd);

    const bool focusDefault = WindowBridge::Send(hWnd, WM_INITDIALOG, 0, 0) != 0;
    if (!m_bEnded && WindowBridge::Find(hWnd) != nullptr) {
        window->SetStyleBits(WS_VISIBLE, true);
        window->ShowAs(NativeWindow::ShowState::Normal);
        window->BringToFront();
        if (focusDefault) {
            afx::backend::FocusFirstTabStop(*window);
        }
        const std::unique_ptr<afx::backend::ModalLoop> loop = afx::backend::NewModalLoop();
        m_pLoop = loop.get();
        if (!m_bEnded) {
            loop->Run();
        }
        m_pLoop = nullptr;
    }

    afx::ModalStack::Pop(hWnd);
    if (WindowBridge::Find(hWnd) != nullptr) {
        WindowBridge::Send(hWnd, WM_DESTROY, 0, 0);
        for (NativeWindow* control : window->Children()) {
            WindowBridge::Send(control->Handle(), WM_DESTROY, 0, 0);
        }
        window->ShowAs(NativeWindow::ShowState::Hidden);
        window->DestroyNow();  // detaches this object and every control object
    }
    PostNcDestroy();
    return m_nResult;
}

BOOL CDialog::OnInitDialog()
{
    // Binds the control members (DDX_Control) before the program fills the page.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::EndDialog(int nResult)
{
    afx::UiThread::Call([&] {
        if (!WindowBridge::IsLiveObject(this)) {
            return;
        }
        m_bEnded = true;
        m_nResult = nResult;
        if (NativeWindow* window = WindowBridge::Find(this)) {
            window->SetStyleBits(WS_VISIBLE, false);
            window->ShowAs(NativeWindow::ShowState::Hidden);
        }
        if (m_pLoop != nullptr) {
            m_pLoop->End();
        }
    });
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    return afx::UiThread::Call([&]() -> BOOL {
        CDataExchange dx(this, bSaveAndValidate);
        try {
            DoDataExchange(&dx);
        } catch (CUserException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    });
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr) {
        pWndCtrl->SetFocus();
    }
}

void CDialog::NextDlgCtrl() const
{
    afx::OnWindow(this, [](NativeWindow& window) { afx::backend::MoveDialogFocus(window, true); });
}

void CDialog::PrevDlgCtrl() const
{
    afx::OnWindow(this, [](NativeWindow& window) { afx::backend::MoveDialogFocus(window, false); });
}

void CDialog::SetDefID(UINT nID)
{
    SendMessage(DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(const_cast<CDialog*>(this)->SendMessage(DM_GETDEFID, 0, 0));
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
