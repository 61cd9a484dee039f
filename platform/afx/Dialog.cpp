/*
 * Runs a modal dialog on the backend. DoModal builds the native window and controls from the
 * template, attaches this object, sends WM_INITDIALOG, shows the window and runs a nested modal
 * loop. EndDialog records the result, hides the window and ends that loop through m_pLoop.
 * m_bEnded lets an EndDialog made during WM_INITDIALOG skip both the showing and the loop.
 * UpdateData turns the user exception raised by a failed exchange into FALSE.
 */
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

INT_PTR CDialog::DoModal()
{
    if (!afx::UiThread::IsCurrent()) {
        // A dialog belongs to the user-interface thread; run it there.
        return afx::UiThread::Call([this] { return DoModal(); }, INT_PTR{-1});
    }
    const afx::DialogTemplate* tmpl = afx::FindDialog(static_cast<int>(m_nIDTemplate));
    // -1 also when this object already has a window, so a second DoModal on a running dialog
    // starts nothing.
    if (tmpl == nullptr || m_hWnd != nullptr) {
        return -1;
    }
    // The owner: the given parent, else the application's main window when it is another
    // window that is shown.
    CWnd* pOwner = m_pParentWnd;
    if (pOwner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        // A dialog that is itself the main window gets no owner rather than owning itself.
        if (main != this) {
            pOwner = main;
        }
    }
    NativeWindow* owner = WindowBridge::Find(pOwner);

    m_bEnded = false;
    m_nResult = 0;
    NativeWindow* window = afx::backend::NewDialogWindow(*tmpl, owner);
    WindowBridge::Attach(this, window, true);
    // Copied so the same handle serves the modal stack's push and pop and the look-ups after the
    // loop, whatever happens to m_hWnd meanwhile.
    const HWND hWnd = m_hWnd;
    afx::backend::CreateDialogControls(*window, *tmpl);
    afx::ModalStack::Push(hWnd);

    // A nonzero answer from WM_INITDIALOG asks for focus on the first tab stop.
    const bool focusDefault = WindowBridge::Send(hWnd, WM_INITDIALOG, 0, 0) != 0;
    // Skips showing when the init handler ended the dialog or its window is gone.
    if (!m_bEnded && WindowBridge::Find(hWnd) != nullptr) {
        window->SetStyleBits(WS_VISIBLE, true);
        window->ShowAs(NativeWindow::ShowState::Normal);
        window->BringToFront();
        if (focusDefault) {
            afx::backend::FocusFirstTabStop(*window);
        }
        // The loop lives on this stack frame; m_pLoop exposes it to EndDialog only while it
        // exists.
        const std::unique_ptr<afx::backend::ModalLoop> loop = afx::backend::NewModalLoop();
        m_pLoop = loop.get();
        // Without this check, an EndDialog made after the first check would leave a loop running
        // that nothing ends.
        if (!m_bEnded) {
            loop->Run();
        }
        m_pLoop = nullptr;
    }

    // Popped on every path that pushed, including an early end.
    afx::ModalStack::Pop(hWnd);
    // The dialog gets WM_DESTROY before its controls, then the window is hidden and destroyed.
    if (WindowBridge::Find(hWnd) != nullptr) {
        WindowBridge::Send(hWnd, WM_DESTROY, 0, 0);
        for (NativeWindow* control : window->Children()) {
            WindowBridge::Send(control->Handle(), WM_DESTROY, 0, 0);
        }
        window->ShowAs(NativeWindow::ShowState::Hidden);
        window->DestroyNow();  // detaches this object and every control object
    }
    PostNcDestroy();
    // 0 when the window closed without EndDialog, since m_nResult was reset above.
    return m_nResult;
}

void CDialog::EndDialog(int nResult)
{
    afx::UiThread::Call([&] {
        // An object that is no longer a live window object is left untouched.
        if (!WindowBridge::IsLiveObject(this)) {
            return;
        }
        m_bEnded = true;
        m_nResult = nResult;
        if (NativeWindow* window = WindowBridge::Find(this)) {
            window->SetStyleBits(WS_VISIBLE, false);
            window->ShowAs(NativeWindow::ShowState::Hidden);
        }
        // Null when EndDialog comes before the loop exists (from OnInitDialog); then m_bEnded
        // alone stops DoModal.
        if (m_pLoop != nullptr) {
            m_pLoop->End();
        }
    });
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    return afx::UiThread::Call([&]() -> BOOL {
        CDataExchange dx(this, bSaveAndValidate);
        // Only CUserException is caught; any other exception leaves UpdateData.
        try {
            DoDataExchange(&dx);
        } catch (CUserException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    });
}

void CDialog::NextDlgCtrl() const
{
    // true moves focus forward through the tab stops, false backward.
    afx::OnWindow(this, [](NativeWindow& window) { afx::backend::MoveDialogFocus(window, true); });
}

void CDialog::PrevDlgCtrl() const
{
    afx::OnWindow(this, [](NativeWindow& window) { afx::backend::MoveDialogFocus(window, false); });
}
