/*
 * Runs a program with stdin from /dev/null and stdout and stderr appended to one log file. It
 * inherits the environment, with extraEnv replacing entries of the same name. WaitForExit records
 * the exit status once. A run whose exit was never collected is killed and reaped by the
 * destructor. AdoptOrphans with WaitForProcessEnd lets a test wait for processes the program
 * leaves behind.
 */
#include "support/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int StatusCode(int status)
{
    // A signal death is mapped to 128 plus the signal, so SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const Environment& extraEnv, const std::filesystem::path& log)
{
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        // The name is the text before the first '=', or the whole entry when it has none.
        const std::string_view name = text.substr(0, text.find('='));
        bool bReplaced = false;
        for (const auto& [extraName, value] : extraEnv) {
            bReplaced = bReplaced || name == extraName;
        }
        if (!bReplaced) {
            envp.emplace_back(text);
        }
    }
    for (const auto& [name, value] : extraEnv) {
        envp.push_back(name + "=" + value);
    }
    std::vector<char*> argvPtr;
    std::vector<char*> envPtr;
    for (std::string& a : argv) {
        argvPtr.push_back(a.data());
    }
    argvPtr.push_back(nullptr);
    for (std::string& e : envp) {
        envPtr.push_back(e.data());
    }
    envPtr.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Order matters here: descriptor 1 is opened on the log first, and then 2 is made its copy, so
    // both streams share one append position in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPtr.data(), envPtr.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
    m_pid = pid;
}

ProgramRun::~ProgramRun()
{
    // An empty m_status means the exit was never collected, so the process is killed and reaped
    // rather than left running or as a zombie.
    if (!m_status && m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds limit)
{
    if (m_status) {
        return m_status;
    }
    WaitUntil(
        [this] {
            int status = 0;
            // m_status is set only when waitpid reports this pid. An empty result therefore means
            // the exit was not seen within the limit.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = StatusCode(status);
            }
            return m_status.has_value();
        },
        limit);
    return m_status;
}

void ProgramRun::AdoptOrphans()
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool ProgramRun::WaitForProcessEnd(int pid, std::chrono::milliseconds limit)
{
    const bool bEnded = WaitUntil(
        [pid] {
            int status = 0;
            // It counts as ended when this process reaped it, or when it is not this process's
            // child and no longer takes signals.
            const pid_t rc = ::waitpid(pid, &status, WNOHANG);
            // ECHILD: collected by its own parent before it was handed to us.
            return rc == pid || (rc < 0 && errno == ECHILD && ::kill(pid, 0) != 0);
        },
        limit);
    // On timeout the process is killed and collected, so it does not outlive the test.
    if (!bEnded) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return bEnded;
}
