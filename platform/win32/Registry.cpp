// Registry functions over the machine's store. They return the error code instead of setting
// the last error, as on the platform.
#include "win32/Registry.h"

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

// The value's bytes as an ANSI caller sees them: text converted and terminated.
std::string toCaller(const machine::RegistryValue& value)
{
    if (!machine::regtype::isText(value.type)) {
        return value.data;
    }
    // A multi-string is kept as its entries, each with its zero; one more closes the list.
    std::string out = machine::utf8ToAnsi(std::string_view(value.data));
    out += '\0';
    return out;
}

// The caller's bytes as the store keeps them: text without its terminators.
std::string fromCaller(DWORD type, const BYTE* data, DWORD size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        bytes = bytes.substr(0, bytes.find('\0'));
    } else if (type == REG_MULTI_SZ) {
        while (bytes.size() >= 2 && bytes[bytes.size() - 1] == '\0' && bytes[bytes.size() - 2] == '\0') {
            bytes.remove_suffix(1);
        }
        if (bytes.size() == 1 && bytes[0] == '\0') {
            bytes = {};
        }
        std::string entries = machine::ansiToUtf8(bytes);
        if (!entries.empty() && entries.back() != '\0') {
            entries += '\0';
        }
        return entries;
    } else {
        return std::string(bytes);
    }
    return machine::ansiToUtf8(bytes);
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

struct Context {
    std::shared_ptr<machine::Machine> machine;
    KeyId key = 0;
    LSTATUS status = ERROR_SUCCESS;
};

Context open(HKEY hKey)
{
    Context context;
    context.machine = machine::Machine::current();
    if (!context.machine) {
        context.status = ERROR_NOT_READY;
        return context;
    }
    auto key = keyOf(hKey);
    if (!key) {
        context.status = ERROR_INVALID_HANDLE;
        return context;
    }
    context.key = *key;
    return context;
}

} // namespace

LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    TraceRecord trace("RegOpenKeyA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey);
    if (!phkResult) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    // An empty name gives back the very handle passed in, nothing new to close.
    if (!lpSubKey || !*lpSubKey) {
        *phkResult = hKey;
        return finish(trace, ERROR_SUCCESS);
    }
    auto key = context.machine->registry().openKey(context.key, toStore(lpSubKey));
    if (!key) {
        return finish(trace, statusOf(key.error()));
    }
    *phkResult = newHandle(*key);
    trace.arg("hkResult", keyLabel(*phkResult));
    return finish(trace, ERROR_SUCCESS);
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    TraceRecord trace("RegOpenKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey).arg("samDesired", static_cast<std::int64_t>(samDesired));
    if (!phkResult) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    if ((!lpSubKey || !*lpSubKey) && isPredefined(hKey)) {
        *phkResult = hKey;
        return finish(trace, ERROR_SUCCESS);
    }
    auto key = context.machine->registry().openKey(context.key, toStore(lpSubKey));
    if (!key) {
        return finish(trace, statusOf(key.error()));
    }
    *phkResult = newHandle(*key);
    trace.arg("hkResult", keyLabel(*phkResult));
    return finish(trace, ERROR_SUCCESS);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    TraceRecord trace("RegCreateKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey).arg("samDesired", static_cast<std::int64_t>(samDesired));
    if (!phkResult || !lpSubKey) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto created = context.machine->registry().createKey(context.key, toStore(lpSubKey));
    if (!created) {
        return finish(trace, statusOf(created.error()));
    }
    *phkResult = newHandle(created->key);
    if (lpdwDisposition) {
        *lpdwDisposition = created->createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    trace.arg("hkResult", keyLabel(*phkResult)).arg("created", static_cast<std::int64_t>(created->createdNew));
    return finish(trace, ERROR_SUCCESS);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    TraceRecord trace("RegSetValueExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName).arg("dwType", static_cast<std::int64_t>(dwType))
        .arg("cbData", static_cast<std::int64_t>(cbData));
    if (!lpData && cbData > 0) {
        return finish(trace, ERROR_NOACCESS);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto rc = context.machine->registry().setValue(context.key, toStore(lpValueName), dwType, fromCaller(dwType, lpData, cbData));
    return finish(trace, rc ? ERROR_SUCCESS : statusOf(rc.error()));
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    TraceRecord trace("RegQueryValueExA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName);
    if (lpcbData) {
        trace.arg("cbData", static_cast<std::int64_t>(*lpcbData));
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto value = context.machine->registry().queryValue(context.key, toStore(lpValueName));
    if (!value) {
        return finish(trace, statusOf(value.error()));
    }
    if (lpType) {
        *lpType = value->type;
    }
    std::string bytes = toCaller(*value);
    LSTATUS status = deliver(bytes, lpData, lpcbData);
    if (status == ERROR_SUCCESS && machine::regtype::isText(value->type)) {
        trace.arg("data", machine::utf8ToAnsi(std::string_view(value->data)));
    }
    return finish(trace, status);
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    TraceRecord trace("RegDeleteValueA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpValueName", lpValueName);
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto rc = context.machine->registry().deleteValue(context.key, toStore(lpValueName));
    return finish(trace, rc ? ERROR_SUCCESS : statusOf(rc.error()));
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    TraceRecord trace("RegDeleteKeyA");
    trace.arg("hKey", keyLabel(hKey)).arg("lpSubKey", lpSubKey);
    if (!lpSubKey) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto rc = context.machine->registry().deleteKey(context.key, toStore(lpSubKey));
    return finish(trace, rc ? ERROR_SUCCESS : statusOf(rc.error()));
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR, LPDWORD, FILETIME*)
{
    TraceRecord trace("RegEnumKeyExA");
    trace.arg("hKey", keyLabel(hKey)).arg("dwIndex", static_cast<std::int64_t>(dwIndex));
    if (!lpName || !lpcchName) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto names = context.machine->registry().subkeys(context.key);
    if (!names) {
        return finish(trace, statusOf(names.error()));
    }
    if (dwIndex >= names->size()) {
        return finish(trace, ERROR_NO_MORE_ITEMS);
    }
    std::string name = machine::utf8ToAnsi(std::string_view((*names)[dwIndex]));
    if (!win32::copyOut(name, lpName, *lpcchName)) {
        return finish(trace, ERROR_MORE_DATA);
    }
    *lpcchName = static_cast<DWORD>(name.size());
    trace.arg("name", name);
    return finish(trace, ERROR_SUCCESS);
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData)
{
    TraceRecord trace("RegEnumValueA");
    trace.arg("hKey", keyLabel(hKey)).arg("dwIndex", static_cast<std::int64_t>(dwIndex));
    if (!lpValueName || !lpcchValueName) {
        return finish(trace, ERROR_INVALID_PARAMETER);
    }
    Context context = open(hKey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    auto values = context.machine->registry().values(context.key);
    if (!values) {
        return finish(trace, statusOf(values.error()));
    }
    if (dwIndex >= values->size()) {
        return finish(trace, ERROR_NO_MORE_ITEMS);
    }
    const machine::RegistryValue& value = (*values)[dwIndex];
    std::string name = machine::utf8ToAnsi(std::string_view(value.name));
    if (!win32::copyOut(name, lpValueName, *lpcchValueName)) {
        return finish(trace, ERROR_MORE_DATA);
    }
    *lpcchValueName = static_cast<DWORD>(name.size());
    if (lpType) {
        *lpType = value.type;
    }
    trace.arg("name", name);
    return finish(trace, deliver(toCaller(value), lpData, lpcbData));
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
    Context context = open(hkey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    // The whole subtree goes in one transaction: a reader sees all of it or none.
    auto rc = context.machine->registry().deleteTree(context.key, toStore(pszSubKey));
    return finish(trace, rc ? ERROR_SUCCESS : statusOf(rc.error()));
}

LSTATUS SHDeleteValueA(HKEY hkey, LPCSTR pszSubKey, LPCSTR pszValue)
{
    TraceRecord trace("SHDeleteValueA");
    trace.arg("hkey", keyLabel(hkey)).arg("pszSubKey", pszSubKey).arg("pszValue", pszValue);
    Context context = open(hkey);
    if (context.status != ERROR_SUCCESS) {
        return finish(trace, context.status);
    }
    RegistryStore& store = context.machine->registry();
    auto key = store.openKey(context.key, toStore(pszSubKey));
    if (!key) {
        return finish(trace, statusOf(key.error()));
    }
    auto rc = store.deleteValue(*key, toStore(pszValue));
    return finish(trace, rc ? ERROR_SUCCESS : statusOf(rc.error()));
}
