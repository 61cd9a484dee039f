// A fresh machine in a temporary folder for one test.
//
// Construction creates the machine (default layout and registry), makes it the current
// machine of this process, and sets VANTREL_MACHINE (and VANTREL_TRACE=1 unless asked not to)
// so that child processes use the same machine, and VANTREL_OPENER=none so that no test hands a
// URL or document to the desktop. Destruction restores the variables, drops
// the machine and removes the folder. One TestMachine at a time per process.
#pragma once

#include "machine/Machine.h"
#include "machine/MachineConfig.h"
#include "machine/TraceReader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TestMachine {
public:
    struct Options {
        machine::MachineConfig config;
        bool trace = true;
    };
    TestMachine();
    explicit TestMachine(const Options& options);
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    machine::Machine& machine() const { return *m_machine; }

    // Host path of a Windows path (ANSI), resolved as the programs would (case-insensitive);
    // a path that does not exist yet keeps its last name as written.
    std::filesystem::path hostPath(std::string_view windowsPath) const;
    std::string windowsPath(const std::filesystem::path& hostPath) const;

    // Fixture helpers on Windows paths; they fail the running test on error.
    void writeFile(std::string_view windowsPath, std::string_view content = {}) const; // makes parents
    void makeFolder(std::string_view windowsPath) const;                               // makes parents
    std::string readFile(std::string_view windowsPath) const;
    bool exists(std::string_view windowsPath) const;

    // The trace of this machine, in order; optionally only one call's lines.
    std::vector<machine::TraceEvent> trace() const;
    std::vector<machine::TraceEvent> trace(std::string_view call) const;
    void clearTrace() const;

private:
    std::filesystem::path m_root;
    std::shared_ptr<machine::Machine> m_machine;
    std::optional<std::string> m_savedMachineEnv;
    std::optional<std::string> m_savedTraceEnv;
    std::optional<std::string> m_savedOpenerEnv;
};
