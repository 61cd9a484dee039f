#include "RemovalActions.h"

#include "RegistryView.h"
#include "RemovalWorker.h"

#include "win32/Windows.h"

BOOL FolderHoldsOnly(const CString& strFolder, const std::function<bool(const CString&)>& isGone)
{
    CString strPrefix = strFolder;
    if (!EndsWithBackslash(strPrefix)) {
        strPrefix += '\\';
    }
    const CString strPattern = strPrefix + "*.*";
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
        if (strName != "." && strName != ".." && !isGone(strPrefix + strName)) {
            bOnlyGone = FALSE;
            break;
        }
    } while (FindNextFileA(hFind, &findData));
    FindClose(hFind);
    return bOnlyGone;
}

BOOL CLiveRemovalActions::Exists(LPCSTR pszPath)
{
    return _access(pszPath, 0) == 0;
}

DWORD CLiveRemovalActions::GetAttributes(LPCSTR pszPath)
{
    return GetFileAttributesA(pszPath);
}

BOOL CLiveRemovalActions::IsEmptyFolder(const CString& strFolder)
{
    return FolderHoldsOnly(strFolder, [](const CString&) { return false; });
}

BOOL CLiveRemovalActions::SetAttributes(LPCSTR pszPath, DWORD dwAttributes)
{
    return SetFileAttributesA(pszPath, dwAttributes);
}

BOOL CLiveRemovalActions::RemoveFile(LPCSTR pszPath)
{
    return DeleteFileA(pszPath);
}

BOOL CLiveRemovalActions::RemoveFolder(LPCSTR pszPath)
{
    return RemoveDirectoryA(pszPath);
}

BOOL CLiveRemovalActions::RemoveShortcut(LPCSTR pszPath)
{
    return _unlink(pszPath) == 0;
}

LSTATUS CLiveRemovalActions::RemoveRegistryValue(HKEY hRoot, const CString& subkey, const CString& valueName)
{
    return DeleteInstallerValue(hRoot, subkey, valueName);
}

LSTATUS CLiveRemovalActions::RemoveRegistryKey(HKEY hRoot, const CString& subkey)
{
    return DeleteInstallerKey(hRoot, subkey);
}
