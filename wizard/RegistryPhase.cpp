// The registry phase: the listed keys and values, each with its row at the end of the list.
#include "RemovalWorker.h"

#include "ManifestRules.h"

#include "win32/Windows.h"

namespace {

struct RootName {
    const char* pszName;
    HKEY hKey;
};

const RootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// A key or value that was not there to begin with is no failure.
BOOL IsRegistryEntryGone(LSTATUS lStatus)
{
    return lStatus == ERROR_SUCCESS || lStatus == ERROR_FILE_NOT_FOUND || lStatus == ERROR_PATH_NOT_FOUND;
}

}  // namespace

HKEY RootKeyFromName(const CString& strRoot)
{
    for (const RootName& root : kRootNames) {
        if (strRoot == root.pszName) {
            return root.hKey;
        }
    }
    return nullptr;
}

void CRemovalWorker::RemoveRegistryEntries()
{
    InsertRow(m_nRowBase + 1, "Deleting Registry Enteries");
    const auto onEntry = [&](const CString& strLine) { ProcessRegistryEntry(strLine); };
    const auto onPassedOver = [&](const CString&) { NoteLeftAlone(); };
    NoteManifestRead(ScanRegistrySection(m_strManifestPath, onEntry, onPassedOver));
}

void CRemovalWorker::ProcessRegistryEntry(const CString& strLine)
{
    m_nRowBase = GetRowCount();
    const RegistryEntryFields fields = SplitRegistryEntry(strLine);
    const HKEY hRoot = RootKeyFromName(fields.root);

    // Only what the entry names and is still there counts against the run. A line without a
    // bar (a repeated section marker, say) and a root alone (never deleted) name nothing; a
    // root the registry does not have (a typo) names a key that stays where it is; a damaged
    // line is never acted on, so whatever it meant to name stays.
    BOOL bLeftBehind = FALSE;
    if (IsDamagedLine(strLine)) {
        bLeftBehind = TRUE;
    } else if (hRoot == nullptr) {
        bLeftBehind = FindManifestChar(strLine, '|') >= 0;
    } else if (!fields.valueName.IsEmpty()) {
        bLeftBehind = !IsRegistryEntryGone(m_actions.RemoveRegistryValue(hRoot, fields.subkey, fields.valueName));
    } else if (!fields.subkey.IsEmpty()) {
        bLeftBehind = !IsRegistryEntryGone(m_actions.RemoveRegistryKey(hRoot, fields.subkey));
    }
    if (bLeftBehind) {
        NoteLeftAlone();
    }
    InsertRow(m_nRowBase + 1, fields.rowText);
    Pause();
}
