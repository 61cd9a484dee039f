// The removal run's reports on the wizard's page. Every window operation is carried to the
// user-interface thread and waits there, so rows exist when InsertRow returns and the
// user-interface thread never waits for the worker. Once the page is gone they do nothing.
#pragma once

#include "RemovalProgress.h"
#include "VantrelDlg.h"

// The worker's controlling function (AfxBeginThread form): runs the removal on the page that
// g_pWizardDlg points to, then posts WM_REMOVAL_FINISHED to it; always returns 1.
UINT RemovalThreadProc(LPVOID pParam);

class CPageProgress : public IRemovalProgress {
public:
    explicit CPageProgress(CVantrelDlg& dlg);

    void BeginRun() override;
    int GetRowCount() override;
    void InsertRow(int nIndex, LPCSTR pszText) override;
    void Pause() override;
    void SetIncompleteTexts(const CString& strMessage, const CString& strSubheading) override;
    void ShowCompletion() override;

private:
    void DisableControl(int nID);

    CVantrelDlg& m_dlg;
    // Looked up once: every row goes to it, and each lookup is a trip to the user-interface
    // thread. Null when the page was gone before the run began.
    CWnd* m_pProgressList;
};

// Inserts a text row into the progress list with LVM_INSERTITEMA (at or past the end it is
// appended, otherwise later rows move down).
void InsertProgressRow(CWnd& list, int nIndex, LPCSTR pszText);
