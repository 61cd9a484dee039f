// The removal run. The phases run in a fixed order (files, install folder, shortcuts and
// program group, registry, completion) and each reads the manifest afresh through the
// manifest rules. Every change to the machine is an action and every report goes to the
// progress sink, so the same run previews an uninstall when its actions only decide.
//
// The progress list reports attempts: every action gets its row. Alongside, the worker counts
// what it could not remove, so that the completion texts do not claim a success that did not
// happen.
#pragma once

#include "RemovalActions.h"
#include "RemovalProgress.h"

class CRemovalWorker {
public:
    // strRunProductName: the name the completion texts give the product.
    CRemovalWorker(IRemovalActions& actions, IRemovalProgress& progress, LPCSTR pszManifestPath,
                   const CString& strRunProductName);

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
    int GetRowCount() { return m_progress.GetRowCount(); }
    void InsertRow(int nIndex, LPCSTR pszText) { m_progress.InsertRow(nIndex, pszText); }
    void Pause() { m_progress.Pause(); }
    // A listed file, folder or shortcut exists by both tests the run relies on (_access and
    // GetFileAttributesA); dwAttributes receives its attributes.
    BOOL ListedItemExists(LPCSTR pszPath, DWORD& dwAttributes);
    // A folder of a chain: changed only when it is empty, and put back as it was if it could
    // not be removed after all.
    void RemoveIfEmptyFolder(const CString& strPath);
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

    IRemovalActions& m_actions;
    IRemovalProgress& m_progress;
    const CString m_strManifestPath;
    const CString m_strRunProductName;
    int m_nRowBase = 0;
    int m_nFailures = 0;
    BOOL m_bListUnread = FALSE;
};

// TRUE when the last character of the path (not a trail byte) is a backslash.
BOOL EndsWithBackslash(const CString& strPath);

// The predefined key of a manifest root name ("HKEY_CURRENT_USER", ...), exact and
// case-sensitive; nullptr for any other text.
HKEY RootKeyFromName(const CString& strRoot);

// Queries a shell-folder value of hKey and appends its text to the 260-byte pszPath; on any
// failure (missing, too long, result would not fit) pszPath becomes empty. Closes hKey.
void AppendShellFolderValue(HKEY hKey, LPSTR pszPath, LPCSTR pszValueName);
