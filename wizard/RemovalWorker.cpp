#include "RemovalWorker.h"

#include "ManifestRules.h"

#include "win32/Windows.h"

UINT RemovalThreadProc(LPVOID /*pParam*/)
{
    CRemovalWorker worker(*g_pWizardDlg);
    worker.Run();
    // The worker's last access to the page: from this message on, the page may end.
    g_pWizardDlg->PostMessage(CVantrelDlg::WM_REMOVAL_FINISHED);
    return 1;
}

namespace {

// Looks inside before anything is changed, so a folder that still holds something keeps its
// attributes. A folder that cannot be searched counts as not empty.
BOOL IsEmptyFolder(const CString& strFolder)
{
    CString strPattern = strFolder;
    if (!EndsWithBackslash(strPattern)) {
        strPattern += '\\';
    }
    strPattern += "*.*";
    if (strPattern.GetLength() >= MAX_PATH) {
        return FALSE;
    }
    WIN32_FIND_DATAA findData;
    HANDLE hFind = FindFirstFileA(strPattern, &findData);
    if (hFind == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL bEmpty = TRUE;
    do {
        const CString strName = findData.cFileName;
        if (strName != "." && strName != "..") {
            bEmpty = FALSE;
            break;
        }
    } while (FindNextFileA(hFind, &findData));
    FindClose(hFind);
    return bEmpty;
}

// A folder of a chain: changed only when it is empty, and put back as it was if it could
// not be removed after all.
void RemoveIfEmptyFolder(const CString& strPath)
{
    const DWORD dwAttributes = GetFileAttributesA(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsEmptyFolder(strPath)) {
        return;
    }
    SetFileAttributesA(strPath, FILE_ATTRIBUTE_NORMAL);
    if (!RemoveDirectoryA(strPath)) {
        SetFileAttributesA(strPath, dwAttributes);
    }
}

}  // namespace

BOOL ListedItemExists(LPCSTR pszPath, DWORD& dwAttributes)
{
    dwAttributes = INVALID_FILE_ATTRIBUTES;
    if (_access(pszPath, 0) != 0) {
        return FALSE;
    }
    dwAttributes = GetFileAttributesA(pszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES;
}

void InsertProgressRow(CWnd& list, int nIndex, LPCSTR pszText)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = nIndex;
    item.iSubItem = 0;
    item.pszText = const_cast<LPSTR>(pszText);
    list.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

BOOL EndsWithBackslash(const CString& strPath)
{
    return !strPath.IsEmpty() && ReverseFindManifestChar(strPath, '\\') == strPath.GetLength() - 1;
}

CRemovalWorker::CRemovalWorker(CVantrelDlg& dlg)
    : m_dlg(dlg), m_pProgressList(dlg.GetDlgItem(IDC_PROGRESS_LIST))
{
}

void CRemovalWorker::Run()
{
    DisableControl(IDC_CANCEL);
    RemoveFiles();
    RemoveInstallFolderChain();
    RemoveShortcuts();
    RemoveRegistryEntries();
    CompleteRun();
}

void CRemovalWorker::ShowControl(int nID, int nCmdShow)
{
    if (CWnd* pControl = m_dlg.GetDlgItem(nID)) {
        pControl->ShowWindow(nCmdShow);
    }
}

void CRemovalWorker::DisableControl(int nID)
{
    if (CWnd* pControl = m_dlg.GetDlgItem(nID)) {
        pControl->EnableWindow(FALSE);
    }
}

int CRemovalWorker::GetRowCount()
{
    return m_pProgressList != nullptr ? static_cast<int>(m_pProgressList->SendMessage(LVM_GETITEMCOUNT, 0, 0)) : 0;
}

void CRemovalWorker::InsertRow(int nIndex, LPCSTR pszText)
{
    if (m_pProgressList != nullptr) {
        InsertProgressRow(*m_pProgressList, nIndex, pszText);
    }
}

void CRemovalWorker::Pause()
{
    Sleep(100);
}

void CRemovalWorker::NoteRemoval(const CString& strPath, DWORD dwAttributes, BOOL bRemoved)
{
    // A failed action on an item that is gone anyway (another run removed it first) removed
    // what was listed: only an item still there counts against the run.
    DWORD dwNow;
    if (!bRemoved && ListedItemExists(strPath, dwNow)) {
        SetFileAttributesA(strPath, dwAttributes);
        ++m_nFailures;
    }
}

void CRemovalWorker::NoteManifestRead(BOOL bRead)
{
    if (!bRead) {
        m_bListUnread = TRUE;
    }
}

void CRemovalWorker::NoteLeftAlone()
{
    ++m_nFailures;
}

void CRemovalWorker::RemoveFiles()
{
    // Rows go right under "Deleting Files:"; a repeated "[files]" starts them at 1 again.
    int nEntry = 1;
    const auto onEntry = [&](const CString& strLine) {
        if (IsDamagedLine(strLine)) {
            NoteLeftAlone();
            return;
        }
        DWORD dwAttributes;
        if (!ListedItemExists(strLine, dwAttributes)) {
            return;
        }
        SetFileAttributesA(strLine, FILE_ATTRIBUTE_NORMAL);
        BOOL bRemoved;
        CString strRow;
        if (EndsWithBackslash(strLine)) {
            bRemoved = RemoveDirectoryA(strLine);
            strRow = "Deleting Folder: " + strLine;
        } else {
            bRemoved = DeleteFileA(strLine);
            strRow = "Deleting file: " + strLine;
        }
        NoteRemoval(strLine, dwAttributes, bRemoved);
        InsertRow(nEntry, strRow);
        Pause();
        ++nEntry;
    };
    NoteManifestRead(ScanFileSection(m_dlg.ManifestPath(), onEntry, [&] { nEntry = 1; }));
}

void CRemovalWorker::RemoveInstallFolderChain()
{
    const int nRowCount = GetRowCount();
    InsertRow(nRowCount, "Removing Directory");
    CString strHeader[2];
    if (!ReadManifestHeader(m_dlg.ManifestPath(), 2, strHeader)) {
        NoteManifestRead(FALSE);
        return;
    }
    // A damaged install folder would climb from a folder the manifest does not name.
    if (IsDamagedLine(strHeader[1])) {
        NoteLeftAlone();
        return;
    }
    ClimbFolderChain(strHeader[1], nRowCount + 1);
}

void CRemovalWorker::ClimbFolderChain(CString strPath, int nRow)
{
    for (int nCut = ReverseFindManifestChar(strPath, '\\'); nCut >= 0;
         nCut = ReverseFindManifestChar(strPath, '\\')) {
        strPath = strPath.Left(nCut);
        if (_access(strPath, 0) != 0) {
            continue;
        }
        RemoveIfEmptyFolder(strPath);
        // Listed whether removed or not: a folder that still holds something is no failure.
        InsertRow(nRow, strPath);
        Pause();
    }
}

void CRemovalWorker::CompleteRun()
{
    InsertRow(m_nRowBase + 1, "Uninstallation Complete");
    if (m_nFailures > 0 || m_bListUnread) {
        CString strWhy;
        if (m_nFailures > 0) {
            strWhy.Format("%d item(s) could not be removed", m_nFailures);
        }
        if (m_bListUnread) {
            strWhy += m_nFailures > 0 ? ", and the list of items could not be read"
                                      : "the list of items could not be read";
        }
        m_dlg.SetDlgItemText(IDC_DONE_MESSAGE, m_dlg.RunProductName() + " was not completely removed: " + strWhy +
                                                   ". Click Finish to close this wizard. ");
        m_dlg.SetDlgItemText(IDC_DONE_SUBHEADING, "Some items could not be removed. ");
    }
    ShowControl(IDC_PROGRESS_LIST, SW_HIDE);
    ShowControl(IDC_DONE_MESSAGE, SW_SHOWNORMAL);
    ShowControl(IDC_UNINSTALL, SW_HIDE);
    DisableControl(IDC_CANCEL);
    ShowControl(IDC_HEADING, SW_HIDE);
    ShowControl(IDC_SUBHEADING, SW_HIDE);
    ShowControl(IDC_DONE_HEADING, SW_SHOWNORMAL);
    ShowControl(IDC_DONE_SUBHEADING, SW_SHOWNORMAL);
    m_dlg.InvalidateRect(nullptr, TRUE);
}
