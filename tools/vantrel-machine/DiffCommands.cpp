// snapshot and diff: what changed on a machine between two moments.
#include "Commands.h"

#include "machine/Machine.h"
#include "machine/MachineSnapshot.h"

#include <cstdio>
#include <memory>

namespace {

int RunSnapshot(const std::string& file)
{
    auto m = machine::Machine::current();
    if (!m) {
        return Fail("snapshot", "no machine (see the message above)");
    }
    auto saved = machine::MachineSnapshot::capture(*m).save(file);
    return saved ? 0 : Fail("snapshot", saved.error().describe());
}

// BEFORE is loaded first, so a bad file fails before the machine is read.
int RunDiff(const std::string& beforeFile, const std::string& afterFile)
{
    auto before = machine::MachineSnapshot::load(beforeFile);
    if (!before) {
        return Fail("diff", before.error().describe());
    }
    machine::MachineSnapshot after;
    // With AFTER omitted, the live machine is captured as the later side.
    if (afterFile.empty()) {
        auto m = machine::Machine::current();
        if (!m) {
            return Fail("diff", "no machine (see the message above)");
        }
        after = machine::MachineSnapshot::capture(*m);
    } else {
        auto loaded = machine::MachineSnapshot::load(afterFile);
        if (!loaded) {
            return Fail("diff", loaded.error().describe());
        }
        after = std::move(*loaded);
    }
    // Prints one line per change in the order compare returns them; with no changes nothing is
    // printed and the status is 0.
    for (const machine::MachineChange& change : machine::compare(*before, after)) {
        std::printf("%s\n", machine::describe(change).c_str());
    }
    return 0;
}

} // namespace

void AddDiffCommands(CLI::App& tool, CommandTable& table)
{
    // Held in shared pointers so the parsed value outlives this function and the run lambda reads
    // what CLI11 stored in it.
    auto snapshotFile = std::make_shared<std::string>();
    CLI::App* snapshot = tool.add_subcommand(
        "snapshot", "Save the machine's files, attributes and registry entries to a file, for diff.");
    snapshot->add_option("FILE", *snapshotFile, "the snapshot file to write (a host path)")->required();
    table.add(snapshot, [snapshotFile] { return RunSnapshot(*snapshotFile); });

    // first holds BEFORE and second AFTER; second stays empty when AFTER is not given, which
    // RunDiff takes as the current machine.
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* diff = tool.add_subcommand("diff", "Print what changed between two snapshots, or since one.");
    diff->add_option("BEFORE", files->first, "a snapshot file")->required();
    diff->add_option("AFTER", files->second, "a later snapshot file (default: the machine as it is now)");
    diff->footer("One line per change: + added, - removed, ~ changed, then file, folder, key or value and its "
                 "path;\na value's line ends with its name, a change with what changed.");
    table.add(diff, [files] { return RunDiff(files->first, files->second); });
}
