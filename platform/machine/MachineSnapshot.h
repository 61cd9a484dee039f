// The state of a machine at one moment, to compare with another: every file and folder of
// drive C: (attributes, size and a hash of the content) and every registry key and value.
// Snapshots are written to and read from JSON files; comparing two gives what changed.
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace machine {

class Machine;

struct FileState {
    bool folder = false;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    std::string contentHash; // empty for a folder
    bool operator==(const FileState&) const = default;
};

struct ValueState {
    std::uint32_t type = 0;
    std::string data; // the raw bytes as stored
    bool operator==(const ValueState&) const = default;
};

struct MachineSnapshot {
    // Windows path (UTF-8) to its state; every file and folder below C:\.
    std::map<std::string, FileState> files;
    // Full key path ("HKEY_CURRENT_USER\Software\...") to its values by name ("" the default).
    std::map<std::string, std::map<std::string, ValueState>> keys;

    static MachineSnapshot capture(Machine& machine);
    static Result<MachineSnapshot> load(const std::filesystem::path& file);
    Status save(const std::filesystem::path& file) const;
};

struct MachineChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind;
    std::string what; // "file", "folder", "key" or "value"
    std::string path; // a Windows path or key path; for a value, its key path
    std::string name; // a value's name ("" the default); empty otherwise
    std::string detail; // for a change: what changed
};

// What changed from `before` to `after`, files first, in path order.
std::vector<MachineChange> compare(const MachineSnapshot& before, const MachineSnapshot& after);

// One line per change: "- file C:\x.txt", "~ file C:\y.txt: attributes -R--A -> ----A",
// "+ key HKEY_CURRENT_USER\Software\X", "- value HKEY_CURRENT_USER\Software\X: Name".
std::string describe(const MachineChange& change);

// "DRHSA" letters of attributes, a dash for each one not set, L for a link.
std::string attributeLetters(std::uint32_t attributes);

} // namespace machine
