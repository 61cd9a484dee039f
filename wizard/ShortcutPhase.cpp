// The shortcut phase: the .lnk files of the four per-user locations, then the empty folders
// of the program group and above it.
#include "RemovalWorker.h"

#include "ManifestRules.h"

#include "win32/Windows.h"

#include <cstring>

namespace {

const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kQuickLaunchTail = "\\Microsoft\\Internet Explorer\\Quick Launch";
const char* const kShortcutRowPrefix = "Deleting shortcut: ";

// The folder part of a location taken from the user's shell-folder values; empty when the
// key or the value cannot be read.
CString ShellFolderFromRegistry(LPCSTR pszValueName)
{
    char szFolder[MAX_PATH] = "";
    HKEY hKey = nullptr;
    if (RegOpenKeyA(HKEY_CURRENT_USER, kShellFoldersKey, &hKey) == ERROR_SUCCESS) {
        AppendShellFolderValue(hKey, szFolder, pszValueName);
    }
    return szFolder;
}

// Empty when the shell cannot give the folder (a path that does not fit in 260 bytes).
CString SpecialFolder(int nFolder)
{
    char szFolder[MAX_PATH] = "";
    const HRESULT hr =
        SHGetFolderPathA(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, szFolder);
    return SUCCEEDED(hr) ? CString(szFolder) : CString();
}

}  // namespace

void AppendShellFolderValue(HKEY hKey, LPSTR pszPath, LPCSTR pszValueName)
{
    char szValue[MAX_PATH];
    DWORD cbValue = sizeof(szValue);
    const LSTATUS lStatus =
        RegQueryValueExA(hKey, pszValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(szValue), &cbValue);
    RegCloseKey(hKey);
    if (lStatus != ERROR_SUCCESS) {
        pszPath[0] = '\0';
        return;
    }
    // Registry text need not carry its terminator; take at most what was returned.
    const size_t nValue = strnlen(szValue, cbValue);
    const size_t nPath = strlen(pszPath);
    if (nPath + nValue >= MAX_PATH) {
        pszPath[0] = '\0';
        return;
    }
    memcpy(pszPath + nPath, szValue, nValue);
    pszPath[nPath + nValue] = '\0';
}

BOOL CRemovalWorker::ReadProgramGroupName(CString& strName)
{
    return ReadProgramGroupLine(m_strManifestPath, strName);
}

void CRemovalWorker::RemoveShortcuts()
{
    m_nRowBase = GetRowCount();
    InsertRow(m_nRowBase, "Deleting shortcuts...");

    CString strGroupName;
    NoteManifestRead(ReadProgramGroupName(strGroupName));
    // A damaged group line names no group: the group's entries are then left alone.
    if (IsDamagedLine(strGroupName)) {
        strGroupName.Empty();
    }
    strGroupName = TrimTrailingWhiteSpace(strGroupName);

    CString strGroupFolder;
    const auto onEntry = [&](const CString& strLine) {
        ProcessShortcutEntry(strLine, strGroupName, strGroupFolder);
    };
    const auto onPassedOver = [&](const CString&) { NoteLeftAlone(); };
    NoteManifestRead(ScanShortcutSection(m_strManifestPath, onEntry, onPassedOver));
    RemoveProgramGroupFolders(strGroupFolder);
}

void CRemovalWorker::ProcessShortcutEntry(const CString& strLine, const CString& strGroupName,
                                          CString& strGroupFolder)
{
    m_nRowBase = GetRowCount();
    if (IsDamagedLine(strLine)) {
        NoteLeftAlone();
        return;
    }

    CString strLocation;
    CString strName;
    SplitShortcutEntry(strLine, strLocation, strName);
    const CString strFileName = "\\" + strName + ".lnk";

    CString strPath;
    if (strLocation == "Desktop") {
        strPath = SpecialFolder(CSIDL_DESKTOPDIRECTORY);
    } else if (strLocation == "Program Group") {
        // Without the group's name (an empty or missing line, or no manifest to read it from)
        // the entry would name a shortcut directly in the Programs folder, another product's,
        // and the folder chain would climb from Programs itself.
        if (strGroupName.IsEmpty()) {
            NoteLeftAlone();
            return;
        }
        strPath = SpecialFolder(CSIDL_PROGRAMS);
    } else if (strLocation == "Quick Launch") {
        strPath = ShellFolderFromRegistry("AppData");
    } else if (strLocation == "Start Menu") {
        strPath = ShellFolderFromRegistry("Start Menu");
    } else {
        return;
    }
    // A folder that cannot be had (too long for its buffer, or not set) is an empty text;
    // the path composed from the other parts alone would name a place under the root of the
    // drive, someone else's file or folder. The shortcut cannot be named: it is not touched,
    // and it is reported as left behind.
    if (strPath.IsEmpty()) {
        NoteLeftAlone();
        return;
    }
    if (strLocation == "Program Group") {
        strPath += "\\" + strGroupName;
        strGroupFolder = strPath;
    } else if (strLocation == "Quick Launch") {
        strPath += kQuickLaunchTail;
    }
    strPath += strFileName;

    // The path and its row both have to fit the platform's 259 characters; a shortcut that
    // cannot be named is not touched, and is reported as left behind.
    const CString strRow = kShortcutRowPrefix + strPath;
    if (strRow.GetLength() >= MAX_PATH) {
        NoteLeftAlone();
        return;
    }

    DWORD dwAttributes;
    if (!ListedItemExists(strPath, dwAttributes)) {
        return;
    }
    m_actions.SetAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
    NoteRemoval(strPath, dwAttributes, m_actions.RemoveShortcut(strPath));
    InsertRow(m_nRowBase, strRow);
    Pause();
}

void CRemovalWorker::RemoveProgramGroupFolders(const CString& strGroupFolder)
{
    ClimbFolderChain(strGroupFolder + "\\", m_nRowBase + 1);
}
