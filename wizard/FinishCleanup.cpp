// How the page ends: "Finish" empties and removes the staging folder the launcher started us
// from and opens the follow-up target; "Cancel" ends the page before any removal.
#include "VantrelDlg.h"

#include "ManifestRules.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

#include <cstring>

namespace {

const char* const kStagingFolderName = "$ddinstall\\";

// The temporary folder followed by "$ddinstall\", in a 260-byte buffer; FALSE when the
// temporary folder is unknown or the whole path would not fit.
BOOL BuildStagingPath(char (&szStaging)[MAX_PATH])
{
    const DWORD nTemp = GetTempPathA(MAX_PATH, szStaging);
    if (nTemp == 0 || nTemp + strlen(kStagingFolderName) >= MAX_PATH) {
        return FALSE;
    }
    strcat(szStaging, kStagingFolderName);
    return TRUE;
}

}  // namespace

bool FollowUpTargetPasses(const CString& strTarget)
{
    // The first seven bytes are a scheme or a drive and folder ("http://", "C:\Docs"); the
    // rest must read like a name with an extension or a host with a domain.
    const int nSkipped = 7;
    // A damaged target would open only the part before its NUL byte, which it does not name.
    if (strTarget.GetLength() <= nSkipped || IsDamagedLine(strTarget)) {
        return false;
    }
    const CString strRest = strTarget.Mid(nSkipped);
    const int nDot = strRest.Find('.');
    return nDot > 0 && nDot < strRest.GetLength() - 1;
}

void CVantrelDlg::OnBnClickedFinish()
{
    if (m_bRemovalRunning) {
        // Finish shows a moment before the worker lets go of the page. The click is not
        // dropped: it goes back into the queue, behind the worker's last changes, until the
        // worker has let go. The worker itself never touches the page after that.
        PostMessage(WM_COMMAND, MAKELONG(IDC_FINISH, BN_CLICKED),
                    reinterpret_cast<LPARAM>(m_btnFinish.GetSafeHwnd()));
        return;
    }
    char szStaging[MAX_PATH] = "";
    if (BuildStagingPath(szStaging) && _access(szStaging, 0) == 0) {
        DeleteFolderContents(szStaging);
        RemoveDirectoryA(szStaging);
        if (FollowUpTargetPasses(m_strFollowUpTarget)) {
            ShellExecuteA(nullptr, "open", m_strFollowUpTarget, nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
    OnOK();
}

void CVantrelDlg::ReleaseAfterRun()
{
    m_bRemovalRunning = false;
}

void CVantrelDlg::OnBnClickedCancel()
{
    OnCancel();
}

void CVantrelDlg::OnOK()
{
    if (!m_bRemovalRunning) {
        CDialog::OnOK();
    }
}

void CVantrelDlg::OnCancel()
{
    if (!m_bRemovalRunning) {
        CDialog::OnCancel();
    }
}

void CVantrelDlg::DeleteFolderContents(CString strFolder)
{
    if (!EndsWithBackslash(strFolder)) {
        strFolder += '\\';
    }
    const CString strPattern = strFolder + "*.*";
    // A pattern the platform could not search leaves the folder as it is.
    if (strPattern.GetLength() >= MAX_PATH) {
        return;
    }
    CFileFind finder;
    BOOL bMore = finder.FindFile(strPattern);
    while (bMore) {
        bMore = finder.FindNextFile();
        if (finder.IsDots()) {
            continue;
        }
        const CString strPath = strFolder + finder.GetFileName();
        if (finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT)) {
            // A link goes as a link; whatever it points to is not ours to empty.
            if (finder.IsDirectory()) {
                RemoveDirectoryA(strPath);
            } else {
                DeleteFileA(strPath);
            }
        } else if (finder.IsDirectory()) {
            DeleteFolderContents(strPath);
            RemoveDirectoryA(strPath);
        } else {
            DeleteFileA(strPath);
        }
    }
}
