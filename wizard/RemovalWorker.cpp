/*
 * The shared steps of the removal run, plus its files phase, install-folder phase and completion.
 * Run calls the phases in a fixed order. Each phase reads the manifest through the manifest rules,
 * changes the machine only through m_actions, and reports rows through m_progress. Failures pile
 * up in m_nFailures and manifests that could not be read set m_bListUnread; CompleteRun turns
 * either one into the incomplete texts. The shortcut and registry phases set m_nRowBase, which
 * decides where the completion row goes.
 */
#include "RemovalWorker.h"

#include "ManifestRules.h"

#include "win32/Windows.h"

const char* const kFirstProgressRow = "Deleting Files:";

CompletionTexts SuccessTexts(const CString& strProductName)
{
    return {"Uninstallation Complete", "Uninstall was completed successfully. ",
            strProductName + " was successfully removed. Click Finish to close this wizard. "};
}

BOOL FolderHoldsOnly(const CString& strFolder, const std::function<bool(const CString&)>& isGone)
{
    // The prefix gets a backslash only when it lacks one, so "C:\App" and "C:\App\" both search
    // "C:\App\*.*".
    CString strPrefix = strFolder;
    if (!EndsWithBackslash(strPrefix)) {
        strPrefix += '\\';
    }
    const CString strPattern = strPrefix + "*.*";
    // A pattern of 260 or more characters is handled like a folder that cannot be searched.
    if (strPattern.GetLength() >= MAX_PATH) {
        return FALSE;
    }
    WIN32_FIND_DATAA findData;
    HANDLE hFind = FindFirstFileA(strPattern, &findData);
    if (hFind == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    BOOL bOnlyGone = TRUE;
    do {
        const CString strName = findData.cFileName;
        // The first real entry that isGone rejects ends the search with FALSE; "." and ".." never
        // count.
        if (strName != "." && strName != ".." && !isGone(strPrefix + strName)) {
            bOnlyGone = FALSE;
            break;
        }
    } while (FindNextFileA(hFind, &findData));
    FindClose(hFind);
    return bOnlyGone;
}

BOOL EndsWithBackslash(const CString& strPath)
{
    // The last backslash the manifest rules find must be the final character: for "C:\A\" (length
    // 5) it is at index 4, so the result is TRUE.
    return !strPath.IsEmpty() && ReverseFindManifestChar(strPath, '\\') == strPath.GetLength() - 1;
}

CRemovalWorker::CRemovalWorker(IRemovalActions& actions, IRemovalProgress& progress, LPCSTR pszManifestPath,
                               const CString& strRunProductName)
    : m_actions(actions), m_progress(progress), m_strManifestPath(pszManifestPath),
      m_strRunProductName(strRunProductName)
{
}

void CRemovalWorker::Run()
{
    m_progress.BeginRun();
    RemoveFiles();
    RemoveInstallFolderChain();
    RemoveShortcuts();
    RemoveRegistryEntries();
    CompleteRun();
}

BOOL CRemovalWorker::ListedItemExists(LPCSTR pszPath, DWORD& dwAttributes)
{
    // The attributes are reset first, so a name that fails either test leaves them invalid.
    dwAttributes = INVALID_FILE_ATTRIBUTES;
    if (!m_actions.Exists(pszPath)) {
        return FALSE;
    }
    dwAttributes = m_actions.GetAttributes(pszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES;
}

void CRemovalWorker::RemoveIfEmptyFolder(const CString& strPath)
{
    // Looks inside before anything is changed, so a folder that still holds something keeps
    // its attributes.
    const DWORD dwAttributes = m_actions.GetAttributes(strPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !m_actions.IsEmptyFolder(strPath)) {
        return;
    }
    // Normal attributes let a read-only folder be removed; if removal still fails, the folder gets
    // back the attributes it started with.
    m_actions.SetAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
    if (!m_actions.RemoveFolder(strPath)) {
        m_actions.SetAttributes(strPath, dwAttributes);
    }
}

void CRemovalWorker::NoteRemoval(const CString& strPath, DWORD dwAttributes, BOOL bRemoved)
{
    // A failed action on an item that is gone anyway (another run removed it first) removed
    // what was listed: only an item still there counts against the run.
    DWORD dwNow;
    // Only whether the item still exists matters here; dwNow is discarded.
    if (!bRemoved && ListedItemExists(strPath, dwNow)) {
        m_actions.SetAttributes(strPath, dwAttributes);
        ++m_nFailures;
    }
}

void CRemovalWorker::NoteManifestRead(BOOL bRead)
{
    // Only FALSE changes the flag, and a later successful read never clears it, so one unread
    // phase marks the whole run.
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
        // An item that is already missing gets no row and counts as no failure.
        if (!ListedItemExists(strLine, dwAttributes)) {
            return;
        }
        m_actions.SetAttributes(strLine, FILE_ATTRIBUTE_NORMAL);
        BOOL bRemoved;
        CString strRow;
        // A trailing backslash marks a folder entry.
        if (EndsWithBackslash(strLine)) {
            bRemoved = m_actions.RemoveFolder(strLine);
            strRow = "Deleting Folder: " + strLine;
        } else {
            bRemoved = m_actions.RemoveFile(strLine);
            strRow = "Deleting file: " + strLine;
        }
        NoteRemoval(strLine, dwAttributes, bRemoved);
        InsertRow(nEntry, strRow);
        Pause();
        ++nEntry;
    };
    NoteManifestRead(ScanFileSection(m_strManifestPath, onEntry, [&] { nEntry = 1; }));
}

void CRemovalWorker::RemoveInstallFolderChain()
{
    const int nRowCount = GetRowCount();
    // Each existing level is inserted at the same row just below this one, so the shallowest
    // folder, which is climbed last, ends up first.
    InsertRow(nRowCount, "Removing Directory");
    CString strHeader[2];
    if (!ReadManifestHeader(m_strManifestPath, 2, strHeader)) {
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
    // Example: "C:\P\App\bin" is cut to "C:\P\App", then "C:\P", then "C:", and the loop stops
    // once no backslash is left. Levels that do not exist are skipped without a row.
    for (int nCut = ReverseFindManifestChar(strPath, '\\'); nCut >= 0;
         nCut = ReverseFindManifestChar(strPath, '\\')) {
        strPath = strPath.Left(nCut);
        if (!m_actions.Exists(strPath)) {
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
    // m_nRowBase is the row count recorded by the last shortcut or registry entry, so the
    // completion row goes directly below that entry's row.
    InsertRow(m_nRowBase + 1, "Uninstallation Complete");
    if (m_nFailures > 0 || m_bListUnread) {
        CString strWhy;
        if (m_nFailures > 0) {
            // Example: two failures and an unread list give "2 item(s) could not be removed, and
            // the list of items could not be read".
            strWhy.Format("%d item(s) could not be removed", m_nFailures);
        }
        if (m_bListUnread) {
            strWhy += m_nFailures > 0 ? ", and the list of items could not be read"
                                      : "the list of items could not be read";
        }
        m_progress.SetIncompleteTexts(m_strRunProductName + " was not completely removed: " + strWhy +
                                          ". Click Finish to close this wizard. ",
                                      "Some items could not be removed. ");
    }
    m_progress.ShowCompletion();
}
