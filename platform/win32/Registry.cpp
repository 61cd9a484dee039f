// Registry functions over the machine's store. They return the error code instead of setting
// the last error, as on the platform.
#include "win32/Registry.h"

#include "machine/ClassesView.h"
#include "machine/CodePage.h"
#include "machine/RegistryStore.h"
#include "win32/ApiSupport.h"
#include "win32/ErrorMapping.h"
#include "win32/Errors.h"
#include "win32/HandleTable.h"

#include <cstdio>
#include <cstring>
#include <optional>

using machine::KeyId;
using machine::RegistryStore;
using machine::TraceRecord;

namespace {

class KeyObject : public win32::KernelObject {
public:
    explicit KeyObject(KeyId key) : key(key) {}
    const KeyId key;
};

constexpr ULONG_PTR kFirstRoot = 0x80000000u;
constexpr ULONG_PTR kLastRoot = 0x80000006u;

bool isPredefined(HKEY hKey)
{
    auto value = reinterpret_cast<ULONG_PTR>(hKey);
    return value >= kFirstRoot && value <= kLastRoot;
}

// The store's key behind a handle, or nothing for a handle that is not open.
std::optional<KeyId> keyOf(HKEY hKey)
{
    if (isPredefined(hKey)) {
        return RegistryStore::rootKey(static_cast<machine::RegistryRoot>(reinterpret_cast<ULONG_PTR>(hKey) - kFirstRoot));
    }
    if (auto object = win32::HandleTable::instance().get<KeyObject>(reinterpret_cast<HANDLE>(hKey))) {
        return object->key;
    }
    return std::nullopt;
}

HKEY newHandle(KeyId key)
{
    return reinterpret_cast<HKEY>(win32::HandleTable::instance().add(std::make_shared<KeyObject>(key)));
}

std::string keyLabel(HKEY hKey)
{
    if (isPredefined(hKey)) {
        return RegistryStore::rootName(static_cast<machine::RegistryRoot>(reinterpret_cast<ULONG_PTR>(hKey) - kFirstRoot));
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(hKey)));
    return text;
}

LSTATUS finish(TraceRecord& trace, LSTATUS status)
{
    win32::finishValue(trace, status, false);
    return status;
}

LSTATUS statusOf(const machine::Error& error)
{
    return static_cast<LSTATUS>(win32::toWindowsError(error));
}

// Names and subkey paths arrive in the machine's code page; the store keeps UTF-8.
std::string toStore(LPCSTR ansi)
{
    return ansi ? machine::ansiToUtf8(std::string_view(ansi)) : std::string();
}

// The value's bytes as an ANSI caller sees them: text converted, with its terminator when it
// was given one.
std::string toCaller(const machine::RegistryValue& value)
{
    if (!machine::regtype::isText(value.type)) {
        return value.data;
    }
    std::string out = machine::utf8ToAnsi(std::string_view(value.data));
    if (value.terminated) {
        out += '\0';
    }
    return out;
}

// The caller's bytes as the store keeps them: exactly as given, text converted and without
// the one closing zero, whose presence the value records. A multi-string's closing zero is
// the one after its last entry's.
struct StoredBytes {
    std::string data;
    bool terminated;
};
StoredBytes fromCaller(DWORD type, const BYTE* data, DWORD size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        return {std::string(bytes), true};
    }
    bool terminated = !bytes.empty() && bytes.back() == '\0';
    if (type == REG_MULTI_SZ && bytes.size() >= 2) {
        terminated = terminated && bytes[bytes.size() - 2] == '\0';
    }
    if (terminated) {
        bytes.remove_suffix(1);
    }
    return {machine::ansiToUtf8(bytes), terminated};
}

// Copies `bytes` into the caller's buffer by the query rules: the size is always reported;
// a buffer too small gets ERROR_MORE_DATA and stays as it was.
LSTATUS deliver(const std::string& bytes, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!lpcbData) {
        return ERROR_SUCCESS;
    }
    DWORD available = *lpcbData;
    *lpcbData = static_cast<DWORD>(bytes.size());
    if (!lpData) {
        return ERROR_SUCCESS;
    }
    if (available < bytes.size()) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// The store's key behind `hKey` for a call on `subKey` below it (null: the key itself), handed
// to `body` with the store; the status `body` returns (or the reason the key could not be
// reached) becomes the call's result in the trace. HKEY_CLASSES_ROOT is a view: it stands for
// the user's or the machine's classes key, whichever holds `subKey`; `writes` makes the
// machine's classes key when it is missing.
template <typename Body>
LSTATUS withKeyBelow(TraceRecord& trace, HKEY hKey, LPCSTR subKey, bool writes, Body body)
{
    auto machine = machine::Machine::current();
    if (!machine) {
        return finish(trace, ERROR_NOT_READY);
    }
    auto key = keyOf(hKey);
    if (!key) {
        return finish(trace, ERROR_INVALID_HANDLE);
    }
    if (hKey == HKEY_CLASSES_ROOT) {
        auto side = machine::classes::sideFor(machine->registry(), toStore(subKey), writes);
        if (side) {
            key = *side;
        } else if (subKey && *subKey) {
            return finish(trace, statusOf(side.error()));
        }
        // Without any classes yet the view itself still exists, empty.
    }
    return finish(trace, body(machine->registry(), *key));
}

template <typename Body>
LSTATUS withKey(TraceRecord& trace, HKEY hKey, Body body)
{
    return withKeyBelow(trace, hKey, nullptr, false, body);
}

// The view's root stands for a whole side: deleting it through the view is refused like
// deleting any root.
bool namesClassesRoot(HKEY hKey, LPCSTR subKey)
{
    if (hKey != HKEY_CLASSES_ROOT) {
        return false;
    }
    for (const char* p = subKey ? subKey : ""; *p; ++p) {
        if (*p != '\\') {
            return false;
        }
    }
    return true;
}

LSTATUS statusOf(const machine::Status& rc)
{
    return rc ? ERROR_SUCCESS : statusOf(rc.error());
}

// Opens the subkey of `parent` into a handle of its own.
LSTATUS openIntoNewHandle(TraceRecord& trace, RegistryStore& store, KeyId parent, LPCSTR lpSubKey, PHKEY phkResult)
{
    auto key = store.openKey(parent, toStore(lpSubKey));
    if (!key) {
        return statusOf(key.error());
    }
    *phkResult = newHandle(*key);
    trace.arg("hkResult", keyLabel(*phkResult));
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    TraceRecord trace("RegOpenKeyA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey);
    if (!phkResult) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    return withKeyBelow(trace, hKey, lpSubKey, false, [&](RegistryStore& store, KeyId parent) -> LSTATUS {
        // An empty name gives back the very handle passed in, nothing new to close.
        if (!lpSubKey || !*lpSubKey) {
            *phkResult = hKey;
            return ERROR_SUCCESS;
        }
        return openIntoNewHandle(trace, store, parent, lpSubKey, phkResult);
    });
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    TraceRecord trace("RegOpenKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey).arg("samDesired", static_cast<std::int64_t>(samDesired));
    if (!phkResult) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    return withKeyBelow(trace, hKey, lpSubKey, false, [&](RegistryStore& store, KeyId parent) -> LSTATUS {
        // Unlike RegOpenKeyA, an empty name opens a new handle, except on a root.
        if ((!lpSubKey || !*lpSubKey) && isPredefined(hKey)) {
            *phkResult = hKey;
            return ERROR_SUCCESS;
        }
        return openIntoNewHandle(trace, store, parent, lpSubKey, phkResult);
    });
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    TraceRecord trace("RegCreateKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey).arg("samDesired", static_cast<std::int64_t>(samDesired));
    if (!phkResult || !lpSubKey) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    return withKeyBelow(trace, hKey, lpSubKey, true, [&](RegistryStore& store, KeyId parent) -> LSTATUS {
        auto created = store.createKey(parent, toStore(lpSubKey));
        if (!created) {
            return statusOf(created.error());
        }
        *phkResult = newHandle(created->key);
        if (lpdwDisposition) {
            *lpdwDisposition = created->createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        trace.arg("hkResult", keyLabel(*phkResult)).arg("created", static_cast<std::int64_t>(created->createdNew));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    TraceRecord trace("RegSetValueExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName).arg("dwType", static_cast<std::int64_t>(dwType))
        .arg("cbData", static_cast<std::int64_t>(cbData));
    if (!lpData && cbData > 0) {
        return finish(trace, ERROR_NOACCESS);
    }
    return withKeyBelow(trace, hKey, nullptr, true, [&](RegistryStore& store, KeyId key) {
        const StoredBytes stored = fromCaller(dwType, lpData, cbData);
        return statusOf(store.setValue(key, toStore(lpValueName), dwType, stored.data, stored.terminated));
    });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    TraceRecord trace("RegQueryValueExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName);
    if (lpcbData) {
        trace.arg("cbData", static_cast<std::int64_t>(*lpcbData));
    }
    return withKey(trace, hKey, [&](RegistryStore& store, KeyId key) -> LSTATUS {
        auto value = store.queryValue(key, toStore(lpValueName));
        if (!value) {
            return statusOf(value.error());
        }
        if (lpType) {
            *lpType = value->type;
        }
        LSTATUS status = deliver(toCaller(*value), lpData, lpcbData);
        if (status == ERROR_SUCCESS && machine::regtype::isText(value->type)) {
            trace.arg("data", machine::utf8ToAnsi(std::string_view(value->data)));
        }
        return status;
    });
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    TraceRecord trace("RegDeleteValueA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName);
    return withKey(trace, hKey, [&](RegistryStore& store, KeyId key) { return statusOf(store.deleteValue(key, toStore(lpValueName))); });
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    TraceRecord trace("RegDeleteKeyA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey);
    if (!lpSubKey) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    if (namesClassesRoot(hKey, lpSubKey)) {
        return finish(trace, ERROR_ACCESS_DENIED);
    }
    return withKeyBelow(trace, hKey, lpSubKey, false,
                        [&](RegistryStore& store, KeyId key) { return statusOf(store.deleteKey(key, toStore(lpSubKey))); });
}

namespace {

// Shared by both enumerations: the entry at `index` of `entries`, its ANSI name copied out by
// the enumeration's buffer rules, then `rest` for whatever else the call returns.
template <typename Entries, typename NameOf, typename Rest>
LSTATUS enumerate(TraceRecord& trace, const machine::Result<Entries>& entries, DWORD index, LPSTR name, LPDWORD nameSize,
                  NameOf nameOf, Rest rest)
{
    if (!entries) {
        return statusOf(entries.error());
    }
    if (index >= entries->size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    std::string ansi = machine::utf8ToAnsi(std::string_view(nameOf((*entries)[index])));
    if (!win32::copyOut(ansi, name, *nameSize)) {
        return ERROR_MORE_DATA;
    }
    *nameSize = static_cast<DWORD>(ansi.size());
    trace.arg("name", ansi);
    return rest((*entries)[index]);
}

} // namespace

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR, LPDWORD, FILETIME*)
{
    TraceRecord trace("RegEnumKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("dwIndex", static_cast<std::int64_t>(dwIndex));
    if (!lpName || !lpcchName) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    const bool view = hKey == HKEY_CLASSES_ROOT;
    return withKey(trace, hKey, [&](RegistryStore& store, KeyId key) {
        return enumerate(
            trace, view ? machine::classes::subkeys(store) : store.subkeys(key), dwIndex, lpName, lpcchName, [](const std::string& n) { return n; },
            [](const std::string&) -> LSTATUS { return ERROR_SUCCESS; });
    });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData)
{
    TraceRecord trace("RegEnumValueA");
    trace.arg("hKey", keyLabel(hKey)).arg("dwIndex", static_cast<std::int64_t>(dwIndex));
    if (!lpValueName || !lpcchValueName) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    return withKey(trace, hKey, [&](RegistryStore& store, KeyId key) {
        return enumerate(
            trace, store.values(key), dwIndex, lpValueName, lpcchValueName,
            [](const machine::RegistryValue& v) { return v.name; },
            [&](const machine::RegistryValue& v) {
                if (lpType) {
                    *lpType = v.type;
                }
                return deliver(toCaller(v), lpData, lpcbData);
            });
    });
}

LSTATUS RegCloseKey(HKEY hKey)
{
    TraceRecord trace("RegCloseKey");
    trace.arg("hKey", keyLabel(hKey));
    if (isPredefined(hKey)) {
        return finish(trace, ERROR_SUCCESS);
    }
    auto& table = win32::HandleTable::instance();
    if (!table.get<KeyObject>(reinterpret_cast<HANDLE>(hKey)) || !table.close(reinterpret_cast<HANDLE>(hKey))) {
        return finish(trace, ERROR_INVALID_HANDLE);
    }
    return finish(trace, ERROR_SUCCESS);
}

LSTATUS SHDeleteKeyA(HKEY hkey, LPCSTR pszSubKey)
{
    TraceRecord trace("SHDeleteKeyA");
    trace.arg("hkey", keyLabel(hkey)).arg("pszSubKey", pszSubKey);
    if (namesClassesRoot(hkey, pszSubKey)) {
        return finish(trace, ERROR_ACCESS_DENIED);
    }
    // The whole subtree goes in one transaction: a reader sees all of it or none.
    return withKeyBelow(trace, hkey, pszSubKey, false,
                        [&](RegistryStore& store, KeyId key) { return statusOf(store.deleteTree(key, toStore(pszSubKey))); });
}

LSTATUS SHDeleteValueA(HKEY hkey, LPCSTR pszSubKey, LPCSTR pszValue)
{
    TraceRecord trace("SHDeleteValueA");
    trace.arg("hkey", keyLabel(hkey)).arg("pszSubKey", pszSubKey).arg("pszValue", pszValue);
    return withKeyBelow(trace, hkey, pszSubKey, false, [&](RegistryStore& store, KeyId parent) -> LSTATUS {
        auto key = store.openKey(parent, toStore(pszSubKey));
        if (!key) {
            return statusOf(key.error());
        }
        return statusOf(store.deleteValue(*key, toStore(pszValue)));
    });
}
