/*
 * CLiveRemovalActions carries out each removal step on the real machine: every method hands its
 * arguments to one platform call or registry helper and returns that call's result unchanged.
 * Failures therefore reach the caller in the platform's own form: FALSE, an error status, or
 * INVALID_FILE_ATTRIBUTES.
 */
#include "RemovalActions.h"

#include "RegistryView.h"

#include "win32/Windows.h"

BOOL CLiveRemovalActions::Exists(LPCSTR pszPath)
{
    return _access(pszPath, 0) == 0;
}

DWORD CLiveRemovalActions::GetAttributes(LPCSTR pszPath)
{
    return GetFileAttributesA(pszPath);
}

// The test passed to FolderHoldsOnly accepts no entry at all.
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
    // _unlink reports success as 0, which becomes TRUE here.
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
