// The commands of vantrel-machine. Each file adds its commands to the tool with their
// options (the one definition behind parsing, --help, the docs page and the completion
// script) and says what runs when a command is named.
//
// Exit status everywhere: 0 done, 1 failed, 2 wrong usage. Messages go to stderr as
// "vantrel-machine COMMAND: message"; nothing is half-written when a command fails.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

// Runs a command once its options are parsed; returns its exit status.
using CommandRun = std::function<int()>;

class CommandTable {
public:
    void add(const CLI::App* command, CommandRun run) { m_runs[command] = std::move(run); }
    // The run of the innermost command the command line named; null when there is none.
    const CommandRun* find(const CLI::App* command) const
    {
        auto found = m_runs.find(command);
        return found == m_runs.end() ? nullptr : &found->second;
    }

private:
    std::map<const CLI::App*, CommandRun> m_runs;
};

// Writes "vantrel-machine COMMAND: message" to stderr; returns 1, the status of a failure.
inline int Fail(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "vantrel-machine %s: %s\n", command.c_str(), message.c_str());
    return 1;
}

// The same form, with a pointer to --help; returns 2, the status of wrong usage.
inline int UsageError(const std::string& command, const std::string& message)
{
    std::fprintf(stderr, "vantrel-machine %s: %s\nRun 'vantrel-machine %s --help' for usage.\n", command.c_str(),
                 message.c_str(), command.c_str());
    return 2;
}

void AddFileCommands(CLI::App& tool, CommandTable& table);   // create, path, ls, attrib, trace
void AddRegCommands(CLI::App& tool, CommandTable& table);    // reg query|set|delete|import|export
void AddInstallCommand(CLI::App& tool, CommandTable& table); // install
void AddDiffCommands(CLI::App& tool, CommandTable& table);   // snapshot, diff
void AddPlanCommand(CLI::App& tool, CommandTable& table);    // plan
void AddDocsCommand(CLI::App& tool, CommandTable& table);    // docs (hidden)

// The whole tool: every command above, and the hidden ones that print its documentation.
void DefineTool(CLI::App& tool, CommandTable& table);
// Parses the command line and runs what it names.
int RunTool(int argc, char** argv);
