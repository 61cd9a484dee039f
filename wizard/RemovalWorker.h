// The removal run on its worker thread. The phases run in a fixed order (files, install
// folder, shortcuts and program group, registry, completion) and each reads the manifest
// afresh through the manifest rules. The page is reached only through window operations on
// its controls and its two accessors: every window operation is carried to the
// user-interface thread and waits there, so rows exist when InsertRow returns and the
// user-interface thread never waits for the worker.
//
// The progress list reports attempts: every action gets its row. Alongside, the worker counts
// what it could not remove, so that the completion texts do not claim a success that did not
// happen.
#pragma once

#include "VantrelDlg.h"

// The worker's controlling function (AfxBeginThread form): runs the removal on the page that
// g_pWizardDlg points to, then posts WM_REMOVAL_FINISHED to it; always returns 1.
UINT RemovalThreadProc(LPVOID pParam);

class CRemovalWorker {
public:
    explicit CRemovalWorker(CVantrelDlg& dlg);

    // The whole run, from disabling "Cancel" to the completion state.
    void Run();

    void RemoveFiles();
    void RemoveInstallFolderChain();
    void RemoveShortcuts();
    // The program-group line, trailing white space not yet removed; FALSE when the manifest
    // could not be read.
    BOOL ReadProgramGroupName(CString& strName);
    void RemoveProgramGroupFolders(const CString& strGroupFolder);
    void RemoveRegistryEntries();
    void CompleteRun();

    // Listed items still there after their action, and entries that could not be acted on.
    int FailureCount() const { return m_nFailures; }

private:
    // Window operations on one of the page's controls; once the page is gone they do nothing.
    void ShowControl(int nID, int nCmdShow);
    void DisableControl(int nID);
    int GetRowCount();
    void InsertRow(int nIndex, LPCSTR pszText);
    void Pause();
    // Bookkeeping after a listed item's removal: one that is still there after a failed
    // action gets its attributes back and counts as not removed.
    void NoteRemoval(const CString& strPath, DWORD dwAttributes, BOOL bRemoved);
    // A phase that found no manifest to read (it vanished after the page was filled) leaves
    // what it lists unknown: the page then says the list could not be read, not a count.
    void NoteManifestRead(BOOL bRead);
    // Counts a listed entry that the run does not act on: it is left behind.
    void NoteLeftAlone();
    void ProcessShortcutEntry(const CString& strLine, const CString& strGroupName,
                              CString& strGroupFolder);
    void ProcessRegistryEntry(const CString& strLine);
    // Climbs from strPath one folder at a time (cutting at its last backslash), removing
    // the empty ones; every level that exists gets a row at nRow.
    void ClimbFolderChain(CString strPath, int nRow);

    CVantrelDlg& m_dlg;
    // Looked up once: every row goes to it, and each lookup is a trip to the user-interface
    // thread. Null when the page was gone before the run began.
    CWnd* m_pProgressList;
    int m_nRowBase = 0;
    int m_nFailures = 0;
    BOOL m_bListUnread = FALSE;
};

// Inserts a text row into the progress list with LVM_INSERTITEMA (at or past the end it is
// appended, otherwise later rows move down).
void InsertProgressRow(CWnd& list, int nIndex, LPCSTR pszText);

// A listed file, folder or shortcut exists by both tests the run relies on (_access and
// GetFileAttributesA); dwAttributes receives its attributes.
BOOL ListedItemExists(LPCSTR pszPath, DWORD& dwAttributes);

// TRUE when the last character of the path (not a trail byte) is a backslash.
BOOL EndsWithBackslash(const CString& strPath);

// The predefined key of a manifest root name ("HKEY_CURRENT_USER", ...), exact and
// case-sensitive; nullptr for any other text.
HKEY RootKeyFromName(const CString& strRoot);

// Queries a shell-folder value of hKey and appends its text to the 260-byte pszPath; on any
// failure (missing, too long, result would not fit) pszPath becomes empty. Closes hKey.
void AppendShellFolderValue(HKEY hKey, LPSTR pszPath, LPCSTR pszValueName);
