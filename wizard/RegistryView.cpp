#include "RegistryView.h"

#include "ManifestRules.h"

#include "win32/Windows.h"

namespace {

constexpr REGSAM kInstallerView = KEY_WOW64_32KEY;

// Where a key path splits into the key a deletion works under and the name deleted below it:
// the last separator before the last name. A path whose trailing separators are its only
// ones, or whose only separator leads it, stays whole under the root.
int ParentSeparator(const CString& subkey)
{
    int end = subkey.GetLength();
    const std::vector<int> separators = FindEveryManifestChar(subkey, '\\');
    for (auto it = separators.rbegin(); it != separators.rend(); ++it) {
        if (*it != end - 1) {
            return *it > 0 ? *it : -1;
        }
        end = *it;
    }
    return -1;
}

// Runs `deletion` on the key `path` names under `hRoot` in the installer's view (the root
// itself for an empty path) and closes it again; a key that cannot be opened is not deleted.
template <typename Deletion>
LSTATUS UnderKeyInInstallerView(HKEY hRoot, const CString& path, REGSAM access, Deletion deletion)
{
    if (path.IsEmpty()) {
        return deletion(hRoot);
    }
    HKEY hKey = nullptr;
    const LSTATUS lOpened = RegOpenKeyExA(hRoot, path, 0, access | kInstallerView, &hKey);
    if (lOpened != ERROR_SUCCESS) {
        return lOpened;
    }
    const LSTATUS lStatus = deletion(hKey);
    RegCloseKey(hKey);
    return lStatus;
}

}  // namespace

LSTATUS DeleteInstallerValue(HKEY hRoot, const CString& subkey, const CString& valueName)
{
    return UnderKeyInInstallerView(hRoot, subkey, KEY_SET_VALUE,
                                   [&](HKEY hKey) { return RegDeleteValueA(hKey, valueName); });
}

LSTATUS DeleteInstallerKey(HKEY hRoot, const CString& subkey)
{
    // The view applies when a path is opened; a key opened in it holds its subkeys in it too,
    // so the subtree deleted below it is the installer's.
    const int separator = ParentSeparator(subkey);
    const CString parent = separator < 0 ? CString() : subkey.Left(separator);
    const CString name = separator < 0 ? subkey : subkey.Mid(separator + 1);
    return UnderKeyInInstallerView(hRoot, parent, KEY_READ, [&](HKEY hParent) { return SHDeleteKeyA(hParent, name); });
}
