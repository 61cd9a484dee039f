/*
 * Decides the removal run's file, folder, shortcut and registry actions on the current machine
 * without changing it. Each call records an entry in m_actions; when the answer is "deleted", the
 * target is also remembered in m_goneHost, m_goneKeys or m_goneValues. Later queries (Exists,
 * GetAttributes, IsEmptyFolder, registry lookups) consult these sets before the machine, so they
 * answer as the machine would after the earlier removals. Files are compared as resolved host
 * paths, registry keys as lowercase names without trailing backslashes, and attributes the run
 * sets are kept in m_attributes over the real ones.
 */
#include "PlannedActions.h"

#include "RemovalWorker.h"

#include "machine/Sharing.h"
#include "win32/Windows.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Registry names compare without case; trailing separators name the same key.
std::string KeyName(const CString& subkey)
{
    // Both "Software\\Vantrel\\" and "software\\vantrel" become "software\\vantrel". The cast to
    // unsigned char keeps tolower defined for bytes above 127.
    std::string key(static_cast<LPCSTR>(subkey));
    while (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

bool IsWithin(const std::string& path, const std::string& ancestor, char separator)
{
    // True for the path itself or anything below it; the separator test keeps "/m/ab" from
    // counting as inside "/m/a".
    return path == ancestor || (path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
                                path[ancestor.size()] == separator);
}

// Someone holds the file open without letting it be deleted (as the deletion itself checks).
bool IsHeldOpen(const std::string& host)
{
    // A file the host cannot open at all counts as not held, so it is not refused as in use.
    // Otherwise the answer is whether recordOpen would refuse an open that asks for delete access
    // while sharing everything.
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const machine::Status opened = machine::host::recordOpen(fd, machine::share::Delete, machine::share::All);
    ::close(fd);
    return !opened;
}

bool ParentIsReadOnly(const std::string& host)
{
    // Deleting an entry needs write permission on the folder holding it, so the host parent is
    // tested, not the file.
    std::string parent = std::filesystem::path(host).parent_path().string();
    return ::access(parent.c_str(), W_OK) != 0;
}

// "HKEY_CURRENT_USER\\subkey", as the manifest names it.
std::string KeyPath(HKEY hRoot, const CString& subkey)
{
    // Each root name is mapped back through RootKeyFromName to find the one for hRoot. An empty
    // subkey gives the root name alone; an unrecognised handle gives the subkey alone.
    static const char* const kRoots[] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
                                         "HKEY_USERS",            "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG",
                                         "HKEY_DYN_DATA"};
    for (const char* pszRoot : kRoots) {
        if (RootKeyFromName(pszRoot) == hRoot) {
            const std::string root(pszRoot);
            return subkey.IsEmpty() ? root : root + "\\" + static_cast<LPCSTR>(subkey);
        }
    }
    return static_cast<LPCSTR>(subkey);
}

} // namespace

// The manifest's host path is resolved once here so that FileRefusal can skip the in-use check for
// it.
CPlannedActions::CPlannedActions(const machine::Machine& machine, LPCSTR pszManifestPath)
    : m_machine(machine), m_manifestHost(HostOf(pszManifestPath))
{
}

void CPlannedActions::Record(std::string action, std::string target, std::string outcome, std::string value)
{
    m_actions.push_back({std::move(action), std::move(target), std::move(value), std::move(outcome)});
}

std::string CPlannedActions::HostOf(LPCSTR pszPath) const
{
    // An unresolvable name yields an empty string, which callers treat as not found.
    auto resolved = m_machine.resolve(pszPath);
    if (!resolved) {
        return {};
    }
    std::string host = resolved->host;
    // Trailing slashes are trimmed, keeping a lone "/", so "/m/dir/" and "/m/dir" land on the same
    // entry in the gone set and the attribute map.
    while (host.size() > 1 && host.back() == '/') {
        host.pop_back();
    }
    return host;
}

bool CPlannedActions::IsGone(const std::string& host) const
{
    // A path counts as gone when it or any ancestor was removed, so files below a removed folder
    // vanish with it.
    return std::any_of(m_goneHost.begin(), m_goneHost.end(),
                       [&](const std::string& gone) { return IsWithin(host, gone, '/'); });
}

BOOL CPlannedActions::Exists(LPCSTR pszPath)
{
    // A path exists only when it is really there and not planned away. "find ... not found" is
    // recorded only on failure; a successful find leaves no entry.
    if (_access(pszPath, 0) == 0 && !IsGone(HostOf(pszPath))) {
        return TRUE;
    }
    Record("find", pszPath, "not found");
    return FALSE;
}

DWORD CPlannedActions::GetAttributes(LPCSTR pszPath)
{
    const std::string host = HostOf(pszPath);
    if (IsGone(host)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    const DWORD dwNow = GetFileAttributesA(pszPath);
    auto set = m_attributes.find(host);
    // A set attribute is used only while the entry really exists; a stored value for a missing
    // path is ignored.
    if (dwNow == INVALID_FILE_ATTRIBUTES || set == m_attributes.end()) {
        return dwNow;
    }
    // A set attribute keeps the kind of entry: a folder stays a folder.
    return (set->second & ~FILE_ATTRIBUTE_DIRECTORY) | (dwNow & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CPlannedActions::IsEmptyFolder(const CString& strFolder)
{
    // The folder counts as empty when every entry left in it is one the run would already have
    // removed. Only a kept folder is recorded.
    if (FolderHoldsOnly(strFolder, [this](const CString& path) { return IsGone(HostOf(path)); })) {
        return TRUE;
    }
    Record("remove folder", static_cast<LPCSTR>(strFolder), "kept, not empty");
    return FALSE;
}

BOOL CPlannedActions::SetAttributes(LPCSTR pszPath, DWORD dwAttributes)
{
    const std::string host = HostOf(pszPath);
    // Nothing is written: the new attributes are only remembered, and only for a path that
    // resolves, is not gone and exists now.
    if (host.empty() || IsGone(host) || GetFileAttributesA(pszPath) == INVALID_FILE_ATTRIBUTES) {
        return FALSE;
    }
    m_attributes[host] = dwAttributes;
    return TRUE;
}

std::string CPlannedActions::FileRefusal(LPCSTR pszPath)
{
    // The checks run in this order, and the first that fails names the refusal: missing, a folder
    // (by attributes or a trailing backslash), read-only, a read-only parent, then in use.
    const DWORD dwAttributes = GetAttributes(pszPath);
    const std::string host = HostOf(pszPath);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || host.empty()) {
        return "not found";
    }
    if ((dwAttributes & FILE_ATTRIBUTE_DIRECTORY) || EndsWithBackslash(pszPath)) {
        return "refused, a folder";
    }
    if (dwAttributes & FILE_ATTRIBUTE_READONLY) {
        return "refused, read-only";
    }
    if (ParentIsReadOnly(host)) {
        return "refused, read-only folder";
    }
    // The preview itself holds the manifest open while reading it, so that open must not count as
    // a holder.
    if (host != m_manifestHost && IsHeldOpen(host)) {
        return "refused, in use";
    }
    return {};
}

BOOL CPlannedActions::DecideFile(const char* pszAction, LPCSTR pszPath)
{
    const std::string refusal = FileRefusal(pszPath);
    if (!refusal.empty()) {
        Record(pszAction, pszPath, refusal);
        return FALSE;
    }
    // Only a deletion that would succeed marks the path gone; refused files stay visible to later
    // decisions.
    m_goneHost.insert(HostOf(pszPath));
    Record(pszAction, pszPath, "deleted");
    return TRUE;
}

BOOL CPlannedActions::RemoveFile(LPCSTR pszPath)
{
    return DecideFile("delete file", pszPath);
}

BOOL CPlannedActions::RemoveShortcut(LPCSTR pszPath)
{
    return DecideFile("delete shortcut", pszPath);
}

BOOL CPlannedActions::RemoveFolder(LPCSTR pszPath)
{
    // Unlike the file path, exactly one entry is recorded here for every call, "deleted" included,
    // and the outcome string itself decides the result.
    const DWORD dwAttributes = GetAttributes(pszPath);
    const std::string host = HostOf(pszPath);
    std::string outcome = "deleted";
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || host.empty()) {
        outcome = "not found";
    } else if (!(dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        outcome = "refused, not a folder";
    } else if (!FolderHoldsOnly(pszPath, [this](const CString& path) { return IsGone(HostOf(path)); })) {
        outcome = "kept, not empty";
    } else if (ParentIsReadOnly(host)) {
        outcome = "refused, read-only folder";
    }
    Record("remove folder", pszPath, outcome);
    if (outcome != "deleted") {
        return FALSE;
    }
    m_goneHost.insert(host);
    return TRUE;
}

bool CPlannedActions::IsKeyGone(HKEY hRoot, const std::string& key) const
{
    return std::any_of(m_goneKeys.begin(), m_goneKeys.end(), [&](const std::pair<HKEY, std::string>& gone) {
        return gone.first == hRoot && IsWithin(key, gone.second, '\\');
    });
}

LSTATUS CPlannedActions::RemoveRegistryValue(HKEY hRoot, const CString& subkey, const CString& valueName)
{
    const std::string key = KeyName(subkey);
    // A value is identified by its lowercased key and lowercased name joined by a newline, so one
    // set holds values of every key.
    const std::pair<HKEY, std::string> value{hRoot, key + '\n' + KeyName(valueName)};
    LSTATUS lStatus = ERROR_FILE_NOT_FOUND;
    // A value under a removed key, or one already deleted, is absent without asking the registry.
    if (!IsKeyGone(hRoot, key) && m_goneValues.count(value) == 0) {
        HKEY hKey = hRoot;
        // An empty subkey queries the root itself; the handle is closed only when it was opened
        // here. KEY_WOW64_32KEY looks in the 32-bit view.
        lStatus = subkey.IsEmpty() ? ERROR_SUCCESS
                                   : RegOpenKeyExA(hRoot, subkey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &hKey);
        if (lStatus == ERROR_SUCCESS) {
            // With every output buffer null the query only tests that the value exists.
            lStatus = RegQueryValueExA(hKey, valueName, nullptr, nullptr, nullptr, nullptr);
            if (hKey != hRoot) {
                RegCloseKey(hKey);
            }
        }
    }
    const bool bDeleted = lStatus == ERROR_SUCCESS;
    if (bDeleted) {
        m_goneValues.insert(value);
    }
    // The target is the full key path as the manifest names it; the value name goes into the
    // separate value field.
    Record("delete registry value", KeyPath(hRoot, subkey), bDeleted ? "deleted" : "absent",
           static_cast<LPCSTR>(valueName));
    return lStatus;
}

LSTATUS CPlannedActions::RemoveRegistryKey(HKEY hRoot, const CString& subkey)
{
    const std::string key = KeyName(subkey);
    if (key.empty()) {
        // Separators alone name the root, which the registry never deletes.
        Record("delete registry key", KeyPath(hRoot, subkey), "refused, a root key");
        return ERROR_ACCESS_DENIED;
    }
    LSTATUS lStatus = ERROR_FILE_NOT_FOUND;
    // A deleted key hides every key and value below it through IsKeyGone. The open with KEY_READ
    // only tests existence and is closed at once.
    if (!IsKeyGone(hRoot, key)) {
        HKEY hKey = nullptr;
        lStatus = RegOpenKeyExA(hRoot, subkey, 0, KEY_READ | KEY_WOW64_32KEY, &hKey);
        if (lStatus == ERROR_SUCCESS) {
            RegCloseKey(hKey);
        }
    }
    const bool bDeleted = lStatus == ERROR_SUCCESS;
    if (bDeleted) {
        m_goneKeys.insert({hRoot, key});
    }
    Record("delete registry key", KeyPath(hRoot, subkey), bDeleted ? "deleted" : "absent");
    return lStatus;
}
