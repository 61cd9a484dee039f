/*
 * Maps the merged classes view onto the two real Software\Classes keys of a RegistryStore: the
 * current user's and the local machine's. sideFor picks the side for a path by its first
 * component, and subkeys lists both sides with case-insensitive duplicates removed.
 */
#include "machine/ClassesView.h"

#include "machine/CodePage.h"

#include <set>

namespace machine::classes {

namespace {

constexpr std::string_view kClasses = "Software\\Classes";

// Leading backslashes are skipped, so "\.txt\shell" gives ".txt"; an empty or all-backslash path
// gives an empty string.
std::string_view firstComponent(std::string_view path)
{
    while (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
    }
    return path.substr(0, path.find('\\'));
}

Result<KeyId> classesOf(RegistryStore& store, RegistryRoot root)
{
    return store.openKey(RegistryStore::rootKey(root), kClasses);
}

} // namespace

Result<KeyId> sideFor(RegistryStore& store, std::string_view subKey, bool create)
{
    std::string_view first = firstComponent(subKey);
    if (!first.empty()) {
        if (auto user = classesOf(store, RegistryRoot::CurrentUser); user && store.openKey(*user, first)) {
            return *user;
        }
    }
    // Readers fall back to the machine's classes, which fails when that key is absent; only
    // writers create it.
    if (!create) {
        return classesOf(store, RegistryRoot::LocalMachine);
    }
    auto machine = store.createKey(RegistryStore::rootKey(RegistryRoot::LocalMachine), kClasses);
    if (!machine) {
        return machine.error();
    }
    return machine->key;
}

Result<std::vector<std::string>> subkeys(RegistryStore& store)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        auto classes = classesOf(store, root);
        if (!classes) {
            continue;
        }
        auto below = store.subkeys(*classes);
        if (!below) {
            return below.error();
        }
        for (std::string& name : *below) {
            // Names are compared after foldCase, so the machine's "TXTFILE" is dropped when the
            // user has "txtfile", and the user's spelling is kept.
            if (seen.insert(foldCase(name)).second) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

} // namespace machine::classes
