// A child process for tests: the test program itself in a helper role (chosen by the
// environment variable VANTREL_TEST_HELPER), or any program. Its stdin and stdout are pipes,
// so a test can wait for "ready" and tell the child when to end by closing stdin. One
// implementation per target (this folder's for POSIX, tests/conformance/windows for Windows).
#pragma once

#include <filesystem>
#include <memory>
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

    int pid() const;
    // One line of the child's stdout without its newline; empty at end of output.
    std::string readLine();
    void closeInput();
    void kill(int signal);
    // Waits for the end; the exit status, or 128 + signal.
    int wait();

private:
    struct State; // the target's process and pipe handles
    std::unique_ptr<State> m_state;
};

// In a helper role, the helper's job; called before main() by a static initializer in the
// test program, exiting the process when a role is set. Returns normally otherwise.
using HelperRole = int (*)(const std::vector<std::string>& args);
struct HelperRegistration {
    HelperRegistration(const char* role, HelperRole run);
};
