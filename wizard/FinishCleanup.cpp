#include "FinishCleanup.h"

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

// Empties a folder depth first; never descends into a link.
void DeleteFolderContents(CString strFolder)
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

void CleanUpStagingAndOpenFollowUp(const CString& strFollowUpTarget)
{
    char szStaging[MAX_PATH] = "";
    if (BuildStagingPath(szStaging) && _access(szStaging, 0) == 0) {
        DeleteFolderContents(szStaging);
        RemoveDirectoryA(szStaging);
        if (FollowUpTargetPasses(strFollowUpTarget)) {
            ShellExecuteA(nullptr, "open", strFollowUpTarget, nullptr, nullptr, SW_SHOWNORMAL);
        }
    }
}
