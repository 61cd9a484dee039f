// machine.conf: the few facts about a machine that are not files or registry entries.
#pragma once

#include "machine/Error.h"

#include <filesystem>
#include <string>

namespace machine {

struct MachineConfig {
    std::string userName = "user";
    std::string computerName = "VANTREL-PC";
    unsigned codePage = 1252;
    unsigned languageId = 0x0409;
    // Where hidden, system and archive live: "auto" uses the user.DOSATTRIB extended attribute
    // and falls back to the side table where the file system refuses it; "table" always uses
    // the side table (for file systems that accept extended attributes but lose them).
    std::string attributeStore = "auto";

    // Reads `key=value` lines; unknown keys are kept out, missing ones keep their defaults.
    static Result<MachineConfig> load(const std::filesystem::path& file);
    // Writes through a temporary file and a rename, so a reader never sees half a file.
    Status save(const std::filesystem::path& file) const;
    // A code page, user or computer name the machine cannot work with.
    Status validate() const;
};

} // namespace machine
