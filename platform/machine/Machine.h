// The simulated Windows machine: a folder on the host, like a prefix.
//
//   machine.conf   user, computer name, ANSI code page, language id
//   registry.db    the registry store (SQLite, WAL)
//   drive_c/       drive C:
//   trace.jsonl    the trace, written only when VANTREL_TRACE=1
//
// Drive Z: is the host's root. The current machine is chosen once per process from
// VANTREL_MACHINE, else $XDG_DATA_HOME/vantrel/machine (or ~/.local/share/vantrel/machine).
// Only create() makes a machine; opening one never writes to it, so a machine whose store is
// missing or damaged is reported, not silently replaced by a fresh one. The one exception is
// the default machine, made on first use when its folder does not exist at all: there is
// nothing there to lose. Tests switch machines with Machine::useFolder(); callers take a
// shared_ptr for the length of one call, so a switch never pulls a machine from under a call
// in flight.
#pragma once

#include "machine/Error.h"
#include "machine/MachineConfig.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace machine {

class PathResolver;
class RegistryStore;
class AttributeTable;

// A Windows path resolved to the host.
struct HostPath {
    std::string host;               // UTF-8 host path
    bool exists = false;            // the last component is there (lstat)
    struct stat st = {};            // lstat of it, when it exists
    bool trailingSeparator = false; // the caller demands a folder
    bool isRoot = false;            // a drive root
    std::string name;               // the last component as on the host (UTF-8), empty for a root
};

class Machine {
public:
    // Makes a new machine in `root` (created if missing): machine.conf from `config`, the
    // layout of drive C: and the registry with its default content. Refuses a folder that
    // already holds a machine or a registry store.
    static Result<std::shared_ptr<Machine>> create(const std::filesystem::path& root,
                                                   const MachineConfig& config = {});
    // Opens the machine in `root` as it is, writing nothing. A missing or broken machine.conf,
    // and a registry store that is missing, empty, damaged or cannot be written, are refused
    // with an error that names the file and the reason.
    static Result<std::shared_ptr<Machine>> open(const std::filesystem::path& root);

    // The current machine of this process, opened on first use, or why it cannot be.
    static Result<std::shared_ptr<Machine>> openCurrent();
    // The same, null when it cannot be opened (the reason written to stderr once).
    static std::shared_ptr<Machine> current();
    // Opens the machine in `root` and makes it current for this process (tests, tools).
    static Result<std::shared_ptr<Machine>> useFolder(const std::filesystem::path& root);
    // Drops the current machine; the next current() opens the one the environment names.
    static void forgetCurrent();
    // Where the current machine lives when VANTREL_MACHINE is not set.
    static std::filesystem::path defaultRoot();

    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const MachineConfig& config() const { return m_config; }
    std::filesystem::path drivePath(char drive) const; // empty when the drive does not exist
    std::filesystem::path tracePath() const { return m_root / "trace.jsonl"; }

    // Windows path (ANSI bytes of the machine's code page) to host path, and back.
    Result<HostPath> resolve(std::string_view windowsPath) const;
    std::string windowsPath(const std::filesystem::path& hostPath) const;
    // The folder relative paths start from: the host's working folder when it lies on a drive
    // of the machine's own (C:), else C:\ so that relative names stay inside the machine.
    std::string currentDirectory() const;

    // Well-known folders as Windows paths (ANSI), without a trailing backslash.
    std::string windowsDirectory() const { return "C:\\Windows"; }
    std::string systemDirectory() const { return "C:\\Windows\\System32"; }
    std::string programFilesDirectory() const { return "C:\\Program Files"; }
    std::string userProfileDirectory() const;

    RegistryStore& registry() const { return *m_registry; }
    AttributeTable& attributeTable() const { return *m_attributes; }
    PathResolver& resolver() const { return *m_resolver; }

private:
    Machine(std::filesystem::path root, MachineConfig config);
    Status createLayout() const;

    std::filesystem::path m_root;
    MachineConfig m_config;
    std::unique_ptr<PathResolver> m_resolver;
    std::unique_ptr<RegistryStore> m_registry;
    std::unique_ptr<AttributeTable> m_attributes;
};

} // namespace machine
