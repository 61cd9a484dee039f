// A child process for tests: the test program itself in a helper role (chosen by the
// environment variable VANTREL_TEST_HELPER), or any program. Its stdin and stdout are pipes,
// so a test can wait for "ready" and tell the child when to end by closing stdin.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {});
    ~ChildProcess(); // closes stdin and waits
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts this test program in helper role `role`.
    static std::filesystem::path self();
    static ChildProcess helper(const std::string& role, const std::vector<std::string>& args = {},
                               std::filesystem::path program = {});

    int pid() const { return m_pid; }
    // One line of the child's stdout without its newline; empty at end of output.
    std::string readLine();
    void closeInput();
    void kill(int signal);
    // Waits for the end; the exit status, or 128 + signal.
    int wait();

private:
    ChildProcess() = default;
    int m_pid = -1;
    int m_in = -1;  // child's stdin (we write)
    int m_out = -1; // child's stdout (we read)
    bool m_waited = false;
    int m_status = 0;
};

// In a helper role, the helper's job; called before main() by a static initializer in the
// test program, exiting the process when a role is set. Returns normally otherwise.
using HelperRole = int (*)(const std::vector<std::string>& args);
struct HelperRegistration {
    HelperRegistration(const char* role, HelperRole run);
};
