#include "VantrelDlg.h"

#include "ManifestRules.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

void CVantrelDlg::OnBnClickedUninstall()
{
    // One run per start: the button is disabled from here on.
    if (!m_btnUninstall.IsWindowEnabled()) {
        return;
    }

    // The manifest was readable when the page was filled; should it be gone now, the name
    // shown on the page stands in.
    CString strProductName;
    if (!ReadManifestHeader(m_szManifestPath, 1, &strProductName)) {
        strProductName = m_szProductName;
    }
    m_strRunProductName = strProductName;
    m_staticDoneMessage.SetWindowText(strProductName +
                                      " was successfully removed. Click Finish to close this wizard. ");

    m_btnUninstall.EnableWindow(FALSE);
    m_staticDoneHeading.SetWindowText("Uninstallation Complete");
    m_staticDoneSubHeading.SetWindowText("Uninstall was completed successfully. ");

    m_editInstallFolder.ShowWindow(SW_HIDE);
    m_staticFolderLabel.ShowWindow(SW_HIDE);
    m_staticIntro.ShowWindow(SW_HIDE);
    m_listProgress.ShowWindow(SW_SHOWNORMAL);

    InsertProgressRow(m_listProgress, 0, "Deleting Files:");

    // Set before the worker exists, so that the close box, Escape and Enter cannot end the
    // page under it; the worker's run-finished message clears it after its last change to the
    // page.
    m_bRemovalRunning = true;
    if (AfxBeginThread(RemovalThreadProc, nullptr, THREAD_PRIORITY_NORMAL, 0, 0, nullptr) == nullptr) {
        m_bRemovalRunning = false;
    }
}
