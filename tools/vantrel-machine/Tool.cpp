// The tool's top level: the machine option, --help and --version, and the one way usage
// errors are reported.
#include "Commands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifndef VANTREL_VERSION
// A build that does not define the version makes --version print "vantrel-machine 0".
#define VANTREL_VERSION "0"
#endif

namespace {

// The innermost command the command line named, the tool itself when none.
const CLI::App* SelectedCommand(const CLI::App& tool)
{
    const CLI::App* command = &tool;
    // This follows the parsed subcommands one level at a time until it reaches a command with none
    // chosen below it. For example, "reg query KEY" goes from the tool to reg to query.
    for (auto chosen = command->get_subcommands(); !chosen.empty(); chosen = command->get_subcommands()) {
        command = chosen.front();
    }
    return command;
}

// "reg query" for that command; empty for the tool itself.
std::string CommandPath(const CLI::App* command)
{
    std::string path;
    for (; command && command->get_parent(); command = command->get_parent()) {
        // Each name is put in front of the path built so far, and the root has no parent, so it is
        // left out. For query under reg under the tool, the path becomes "query" and then "reg
        // query".
        path = command->get_name() + (path.empty() ? "" : " " + path);
    }
    return path;
}

} // namespace

void DefineTool(CLI::App& tool, CommandTable& table)
{
    tool.description("Create simulated machines, install a product from its uninstall manifest, look inside, "
                     "preview and compare.");
    tool.footer("The machine is --machine DIR, else $VANTREL_MACHINE, else the default machine of this user.");
    tool.set_version_flag("--version", std::string("vantrel-machine ") + VANTREL_VERSION);
    // Exactly one subcommand is required, so a bare invocation is a ParseError handled in RunTool.
    tool.require_subcommand(1);
    // The folder is written into VANTREL_MACHINE during parsing and replaces any value already
    // set, which is why the option comes first in the footer's order.
    tool.add_option_function<std::string>(
            "--machine", [](const std::string& folder) { ::setenv("VANTREL_MACHINE", folder.c_str(), 1); },
            "the machine's folder")
        ->type_name("DIR");
    AddFileCommands(tool, table);
    AddRegCommands(tool, table);
    AddInstallCommand(tool, table);
    AddDiffCommands(tool, table);
    AddDocsCommand(tool, table);
}

int RunTool(int argc, char** argv)
{
    CLI::App tool{"", "vantrel-machine"};
    CommandTable table;
    DefineTool(tool, table);
    try {
        tool.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return tool.exit(done); // --help, --version
    } catch (const CLI::ParseError& error) {
        const std::string path = CommandPath(SelectedCommand(tool));
        // The error belongs to the tool itself. If arguments are left over, the first of them is
        // reported as an unknown command, and the exit code is 2.
        if (path.empty()) {
            const std::vector<std::string> unknown = tool.remaining();
            std::string message = unknown.empty() ? error.what() : "unknown command '" + unknown.front() + "'";
            std::fprintf(stderr, "vantrel-machine: %s\nRun 'vantrel-machine --help' for usage.\n", message.c_str());
            return 2;
        }
        return UsageError(path, error.what());
    }
    // A selected command that has no run in the table gets the usage error "nothing to do".
    const CommandRun* run = table.find(SelectedCommand(tool));
    return run ? (*run)() : UsageError(CommandPath(SelectedCommand(tool)), "nothing to do");
}
