/*
 * Keeps every resource a program registers in one process-wide Store, keyed by number (binaries by
 * kind and number), and serves lookups from it. Each register and lookup function takes the
 * store's mutex. Registering the same key again replaces the earlier entry, and the manifest and
 * version info each hold one value, the last one registered. Lookups return null for a number that
 * was never registered.
 */
#include "afx/core/Resources.h"

#include <map>
#include <mutex>
#include <regex>

namespace afx {
namespace {

// Registrations come from static objects of the programs, before main() and in any order,
// so every table is made on first use.
struct Store {
    std::mutex mutex;
    std::map<int, DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    std::map<std::pair<BinaryKind, int>, std::vector<unsigned char>> binaries;
    std::string manifest;
    VersionInfo version;
};

// A function-local static is built on the first call from any registration, whatever order the
// static objects run in. Since C++11 its initialisation is thread-safe.
Store& GetStore()
{
    static Store store;
    return store;
}

}  // namespace

void RegisterDialog(int id, DialogTemplate tmpl)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    s.dialogs[id] = std::move(tmpl);
}

void RegisterString(int id, std::string text)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    s.strings[id] = std::move(text);
}

void RegisterBinary(BinaryKind kind, int id, const unsigned char* data, std::size_t size)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    // Copies size bytes from data. A null data registers an empty vector under the key, whatever
    // size says.
    s.binaries[{kind, id}] = data != nullptr ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

void RegisterManifest(std::string xml)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    s.manifest = std::move(xml);
}

void RegisterVersionInfo(VersionInfo info)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    s.version = std::move(info);
}

// Lookups hand out pointers into the tables; registration happens before main(), so the
// entries do not move while the program runs.
const DialogTemplate* FindDialog(int id)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    auto it = s.dialogs.find(id);
    return it == s.dialogs.end() ? nullptr : &it->second;
}

const std::string* FindString(int id)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    auto it = s.strings.find(id);
    return it == s.strings.end() ? nullptr : &it->second;
}

const std::vector<unsigned char>* FindBinary(BinaryKind kind, int id)
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    auto it = s.binaries.find({kind, id});
    return it == s.binaries.end() ? nullptr : &it->second;
}

const std::string& ApplicationManifest()
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    return s.manifest;
}

std::string RequestedExecutionLevel()
{
    const std::string& xml = ApplicationManifest();
    // Captures the level attribute's value in group 1 and allows a namespace prefix on the element
    // and either quote character. For <requestedExecutionLevel level="asInvoker"
    // uiAccess="false"/> the function returns "asInvoker".
    static const std::regex pattern(R"re(<\s*(?:[A-Za-z0-9_]+:)?requestedExecutionLevel\b[^>]*?\blevel\s*=\s*["']([^"']*)["'])re");
    std::smatch match;
    if (std::regex_search(xml, match, pattern)) {
        return match[1].str();
    }
    return {};
}

const VersionInfo& ApplicationVersionInfo()
{
    Store& s = GetStore();
    std::lock_guard lock(s.mutex);
    return s.version;
}

}  // namespace afx
