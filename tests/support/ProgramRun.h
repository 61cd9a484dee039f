// A program of the kit run as a separate process, the way a person or an installer starts it,
// with every wait bounded. Its stdout and stderr go to a log file beside the test machine, and
// the programs it starts in turn inherit that log.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProgramRun {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `program` with this process's environment plus `extraEnv`.
    ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& args,
               const Environment& extraEnv, const std::filesystem::path& log);
    // Kills the process if it still runs.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    int pid() const { return m_pid; }
    // The exit status (128 + signal for a killed process); nothing if it did not end in time.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);

    // Makes processes orphaned below this one (a program started by a program started here)
    // children of this process, so that WaitForProcessEnd can see them end.
    static void AdoptOrphans();
    // Waits for a process of this process's family to end; true when it has (or is not ours
    // to wait for any more, having been collected by its parent). Kills it when it has not.
    static bool WaitForProcessEnd(int pid, std::chrono::milliseconds limit);

private:
    int m_pid = -1;
    std::optional<int> m_status;
};

// Polls `condition` until it holds or `limit` passes; true when it held.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit);

#include <thread>

template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
