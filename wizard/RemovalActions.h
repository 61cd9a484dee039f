// What the removal run does to the machine, apart from reading the manifest. The wizard acts
// for real; a preview decides what each action would do, acts on nothing and remembers what
// it would have removed, so that later decisions (a folder empty once its files are gone)
// come out as in the real run.
#pragma once

#include "afx/core/String.h"
#include "win32/Types.h"

#include <functional>

class IRemovalActions {
public:
    virtual ~IRemovalActions() = default;

    // The name is there (_access).
    virtual BOOL Exists(LPCSTR pszPath) = 0;
    // GetFileAttributesA; INVALID_FILE_ATTRIBUTES for a name that is not there.
    virtual DWORD GetAttributes(LPCSTR pszPath) = 0;
    // FALSE also for a folder that cannot be searched.
    virtual BOOL IsEmptyFolder(const CString& strFolder) = 0;
    virtual BOOL SetAttributes(LPCSTR pszPath, DWORD dwAttributes) = 0;
    virtual BOOL RemoveFile(LPCSTR pszPath) = 0;
    virtual BOOL RemoveFolder(LPCSTR pszPath) = 0;
    virtual BOOL RemoveShortcut(LPCSTR pszPath) = 0;
    // Status as the registry gives it: ERROR_FILE_NOT_FOUND for an entry that was not there.
    virtual LSTATUS RemoveRegistryValue(HKEY hRoot, const CString& subkey, const CString& valueName) = 0;
    virtual LSTATUS RemoveRegistryKey(HKEY hRoot, const CString& subkey) = 0;
};

// TRUE when the folder holds nothing but entries for which `isGone(full path)` is true;
// FALSE also when it cannot be searched.
BOOL FolderHoldsOnly(const CString& strFolder, const std::function<bool(const CString&)>& isGone);

// The actions on the current machine, as the wizard runs them.
class CLiveRemovalActions : public IRemovalActions {
public:
    BOOL Exists(LPCSTR pszPath) override;
    DWORD GetAttributes(LPCSTR pszPath) override;
    BOOL IsEmptyFolder(const CString& strFolder) override;
    BOOL SetAttributes(LPCSTR pszPath, DWORD dwAttributes) override;
    BOOL RemoveFile(LPCSTR pszPath) override;
    BOOL RemoveFolder(LPCSTR pszPath) override;
    BOOL RemoveShortcut(LPCSTR pszPath) override;
    LSTATUS RemoveRegistryValue(HKEY hRoot, const CString& subkey, const CString& valueName) override;
    LSTATUS RemoveRegistryKey(HKEY hRoot, const CString& subkey) override;
};
