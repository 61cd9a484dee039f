/*
 * Runs the removal on a worker thread and reports its progress on the wizard's dialog.
 * RemovalThreadProc builds the live actions and a CPageProgress over g_pWizardDlg, runs
 * CRemovalWorker, then posts WM_REMOVAL_FINISHED. CPageProgress answers the worker's progress
 * calls through the dialog's controls.
 */
#include "PageProgress.h"

#include "RemovalActions.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

UINT RemovalThreadProc(LPVOID /*pParam*/)
{
    {
        CLiveRemovalActions actions;
        CPageProgress progress(*g_pWizardDlg);
        CRemovalWorker worker(actions, progress, g_pWizardDlg->ManifestPath(), g_pWizardDlg->RunProductName());
        worker.Run();
    }
    // The worker's last access to the page: from this message on, the page may end.
    g_pWizardDlg->PostMessage(CVantrelDlg::WM_REMOVAL_FINISHED);
    return 1;
}

void InsertProgressRow(CWnd& list, int nIndex, LPCSTR pszText)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nIndex;
    item.iSubItem = 0;
    // LVITEMA takes a non-const pointer, so the cast is needed; inserting a row only reads the
    // text.
    item.pszText = const_cast<LPSTR>(pszText);
    list.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

CPageProgress::CPageProgress(CVantrelDlg& dlg) : m_dlg(dlg), m_pProgressList(dlg.GetDlgItem(IDC_PROGRESS_LIST))
{
}

void CPageProgress::BeginRun()
{
    DisableControl(IDC_CANCEL);
}

void CPageProgress::DisableControl(int nID)
{
    if (CWnd* pControl = m_dlg.GetDlgItem(nID)) {
        pControl->EnableWindow(FALSE);
    }
}

int CPageProgress::GetRowCount()
{
    // With no list found at construction, the run sees zero rows.
    return m_pProgressList != nullptr ? static_cast<int>(m_pProgressList->SendMessage(LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void CPageProgress::InsertRow(int nIndex, LPCSTR pszText)
{
    if (m_pProgressList != nullptr) {
        InsertProgressRow(*m_pProgressList, nIndex, pszText);
    }
}

void CPageProgress::Pause()
{
    // This blocks only the calling thread, for 100 ms.
    Sleep(100);
}

void CPageProgress::SetIncompleteTexts(const CString& strMessage, const CString& strSubheading)
{
    m_dlg.SetDlgItemText(IDC_DONE_MESSAGE, strMessage);
    m_dlg.SetDlgItemText(IDC_DONE_SUBHEADING, strSubheading);
}

void CPageProgress::ShowCompletion()
{
    // Sent, not made step by step from here: see CVantrelDlg::OnShowCompletion.
    m_dlg.SendMessage(CVantrelDlg::WM_SHOW_COMPLETION);
}
