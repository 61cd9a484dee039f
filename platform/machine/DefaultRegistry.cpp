/*
 * Fills a new machine registry with the values Windows programs expect: environment variables for
 * the machine, the user and the volatile session, program-file locations and the shell folders.
 * The list is built from the machine's configuration and directories; the directories are ANSI
 * strings and are converted to UTF-8 for storage. writeDefaultRegistry runs in one registry
 * transaction and writes nothing when HKLM\Software already exists, so a second call leaves an
 * existing registry as it is.
 */
#include "machine/DefaultRegistry.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/RegistryStore.h"
#include "machine/ShellFolders.h"

namespace machine {

namespace {

// One registry value to create: the root, the key path below it, the value name, its regtype and
// the data.
struct DefaultValue {
    RegistryRoot root;
    std::string key;
    std::string name;
    std::uint32_t type;
    std::string data; // UTF-8
};

std::vector<DefaultValue> defaults(const Machine& machine)
{
    const unsigned cp = machine.config().codePage;
    // Directories come from the machine in its code page and are converted before storage; the
    // user and computer names are stored as they are.
    auto utf8 = [cp](const std::string& ansi) { return ansiToUtf8(cp, ansi); };
    const std::string profile = utf8(machine.userProfileDirectory());
    const std::string programFiles = utf8(machine.programFilesDirectory());
    const std::string windows = utf8(machine.windowsDirectory());
    const std::string user = machine.config().userName;
    const std::string currentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";
    using R = RegistryRoot;
    // ExpandString values keep their %variables% unresolved, while String values hold resolved
    // paths; HOMEPATH drops the first two characters of the profile, the drive, so "C:\Users\name"
    // gives "\Users\name".
    std::vector<DefaultValue> values = {
        {R::LocalMachine, currentVersion, "ProgramFilesPath", regtype::ExpandString, "%ProgramFiles%"},
        {R::LocalMachine, currentVersion, "ProgramFilesDir", regtype::String, programFiles},
        {R::LocalMachine, currentVersion, "CommonFilesDir", regtype::String, programFiles + "\\Common Files"},
        {R::LocalMachine, kMachineEnvironmentKey, "ComputerName", regtype::String, machine.config().computerName},
        {R::LocalMachine, kMachineEnvironmentKey, "OS", regtype::String, "Windows_NT"},
        {R::LocalMachine, kMachineEnvironmentKey, "SystemDrive", regtype::String, "C:"},
        {R::LocalMachine, kMachineEnvironmentKey, "SystemRoot", regtype::String, windows},
        {R::LocalMachine, kMachineEnvironmentKey, "windir", regtype::ExpandString, "%SystemRoot%"},
        {R::LocalMachine, kMachineEnvironmentKey, "ProgramFiles", regtype::String, programFiles},
        {R::LocalMachine, kMachineEnvironmentKey, "CommonProgramFiles", regtype::String, programFiles + "\\Common Files"},
        {R::LocalMachine, kMachineEnvironmentKey, "PUBLIC", regtype::String, "C:\\Users\\Public"},
        {R::LocalMachine, kMachineEnvironmentKey, "Path", regtype::ExpandString, "%SystemRoot%\\system32;%SystemRoot%"},
        {R::LocalMachine, kMachineEnvironmentKey, "PATHEXT", regtype::String, ".COM;.EXE;.BAT;.CMD"},
        {R::LocalMachine, kMachineEnvironmentKey, "TEMP", regtype::ExpandString, "%SystemRoot%\\TEMP"},
        {R::LocalMachine, kMachineEnvironmentKey, "TMP", regtype::ExpandString, "%SystemRoot%\\TEMP"},
        {R::CurrentUser, kUserEnvironmentKey, "TEMP", regtype::ExpandString, "%USERPROFILE%\\AppData\\Local\\Temp"},
        {R::CurrentUser, kUserEnvironmentKey, "TMP", regtype::ExpandString, "%USERPROFILE%\\AppData\\Local\\Temp"},
        {R::CurrentUser, kVolatileEnvironmentKey, "USERNAME", regtype::String, user},
        {R::CurrentUser, kVolatileEnvironmentKey, "USERPROFILE", regtype::String, profile},
        {R::CurrentUser, kVolatileEnvironmentKey, "HOMEDRIVE", regtype::String, "C:"},
        {R::CurrentUser, kVolatileEnvironmentKey, "HOMEPATH", regtype::String, profile.substr(2)},
        {R::CurrentUser, kVolatileEnvironmentKey, "APPDATA", regtype::String, profile + "\\AppData\\Roaming"},
        {R::CurrentUser, kVolatileEnvironmentKey, "LOCALAPPDATA", regtype::String, profile + "\\AppData\\Local"},
    };
    // Only shell folders with a value name are written; common folders go under the machine's root
    // and the others under the user's.
    for (const ShellFolder& folder : ShellFolders::all(machine)) {
        if (folder.valueName) {
            values.push_back({folder.common ? R::LocalMachine : R::CurrentUser, kShellFoldersKey, folder.valueName,
                              regtype::String, utf8(folder.defaultPath)});
        }
    }
    return values;
}

} // namespace

Status writeDefaultRegistry(Machine& machine)
{
    RegistryStore& store = machine.registry();
    return store.transaction([&]() -> Status {
        // An existing HKLM\Software marks a registry that is already set up, so returning success
        // keeps every value as it stands.
        if (store.openKey(RegistryStore::rootKey(RegistryRoot::LocalMachine), "Software")) {
            return success();
        }
        for (const DefaultValue& value : defaults(machine)) {
            auto key = store.createKey(RegistryStore::rootKey(value.root), value.key);
            // The first key or value that fails ends the loop, and its error is returned from the
            // transaction's function.
            if (!key) {
                return key.error();
            }
            if (auto rc = store.setValue(key->key, value.name, value.type, value.data); !rc) {
                return rc;
            }
        }
        return success();
    });
}

} // namespace machine
