/*
 * Starts a program with pipes on its stdin and stdout, hands the test the other ends, and reaps it
 * once; it also runs the test program's helper role when the environment names one. The
 * constructor builds argv and a merged environment, then spawns the child. readLine and closeInput
 * work on the pipes, and wait caches the exit status in State so that kill, a second wait and the
 * destructor use it. The destructor closes stdin before it waits, so a child that runs until its
 * input ends can finish.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A value of -1 means no process or a closed pipe end. waited and status together hold the result
// of the one waitpid.
struct ChildProcess::State {
    int pid = -1;
    int in = -1;  // child's stdin (we write)
    int out = -1; // child's stdout (we read)
    bool waited = false;
    int status = 0;
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env)
    : m_state(std::make_unique<State>())
{
    int toChild[2];
    int fromChild[2];
    // O_CLOEXEC keeps the child from inheriting the parent's pipe ends. dup2 onto 0 and 1 clears
    // the flag on the new descriptors only.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    // An inherited entry is dropped when its name matches any given name, and the given pairs are
    // appended after the rest. With env {{"HOME","/tmp"}}, the inherited HOME=… is left out and
    // HOME=/tmp comes last.
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : env) {
            replaced = replaced || entry.substr(0, entry.find('=')) == name;
        }
        if (!replaced) {
            envp.emplace_back(entry);
        }
    }
    for (const auto& [name, value] : env) {
        envp.push_back(name + "=" + value);
    }
    // These pointers point into argv's and envp's strings, so those vectors must stay unchanged
    // until posix_spawn returns. Each array ends with nullptr.
    std::vector<char*> argvPtr, envPtr;
    for (auto& a : argv) argvPtr.push_back(a.data());
    argvPtr.push_back(nullptr);
    for (auto& e : envp) envPtr.push_back(e.data());
    envPtr.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPtr.data(), envPtr.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends were closed just above whether or not the spawn worked. This makes
    // closeInput the last writer the child sees and the child the only holder of the stdout end,
    // so readLine gets end of output when the child exits.
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
    m_state->pid = pid;
    m_state->in = toChild[1];
    m_state->out = fromChild[0];
}

ChildProcess::~ChildProcess()
{
    // Closing stdin first lets a child that waits for end of input exit, and without it wait could
    // block forever.
    closeInput();
    if (m_state->pid > 0) {
        wait();
    }
    if (m_state->out >= 0) {
        ::close(m_state->out);
    }
}

int ChildProcess::pid() const
{
    return m_state->pid;
}

std::filesystem::path ChildProcess::self()
{
    // This only works on Linux, through the /proc symlink to the running executable.
    return std::filesystem::read_symlink("/proc/self/exe");
}

ChildProcess ChildProcess::helper(const std::string& role, const std::vector<std::string>& args, std::filesystem::path program)
{
    // An empty program means the test program itself, started with the role in
    // VANTREL_TEST_HELPER.
    return ChildProcess(program.empty() ? self() : program, args, {{"VANTREL_TEST_HELPER", role}});
}

std::string ChildProcess::readLine()
{
    std::string line;
    char c = 0;
    while (m_state->out >= 0) {
        // It reads one byte at a time, so nothing past the newline is taken from the pipe before
        // the next call. EINTR is retried, and end of file or an error returns whatever was read.
        ssize_t n = ::read(m_state->out, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || c == '\n') {
            break;
        }
        line += c;
    }
    return line;
}

void ChildProcess::closeInput()
{
    if (m_state->in >= 0) {
        ::close(m_state->in);
        m_state->in = -1;
    }
}

void ChildProcess::kill(int signal)
{
    // No signal is sent after the reap, since the pid may then belong to another process.
    if (m_state->pid > 0 && !m_state->waited) {
        ::kill(m_state->pid, signal);
    }
}

int ChildProcess::wait()
{
    if (m_state->waited || m_state->pid <= 0) {
        return m_state->status;
    }
    int status = 0;
    while (::waitpid(m_state->pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_state->waited = true;
    // A child killed by SIGKILL (9) gives 137.
    m_state->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m_state->status;
}

HelperRegistration::HelperRegistration(const char* role, HelperRole run)
{
    // A process with no role, or with another role, returns at once, so normal test runs go on to
    // main().
    const char* wanted = std::getenv("VANTREL_TEST_HELPER");
    if (!wanted || std::strcmp(wanted, role) != 0) {
        return;
    }
    // The helper must not pass the role on to processes it starts.
    ::unsetenv("VANTREL_TEST_HELPER");
    std::vector<std::string> args;
    std::string cmdline;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        int ch;
        while ((ch = std::fgetc(f)) != EOF) {
            cmdline += static_cast<char>(ch);
        }
        std::fclose(f);
    }
    // /proc/self/cmdline is NUL-separated with a trailing NUL, and the program path is skipped.
    // "prog\0a\0b\0" gives start 4 → "a", start 6 → "b", then start 8 stops because 9 is not below
    // the size.
    size_t start = cmdline.find('\0');
    while (start != std::string::npos && start + 1 < cmdline.size()) {
        size_t end = cmdline.find('\0', start + 1);
        args.push_back(cmdline.substr(start + 1, end - start - 1));
        start = end;
    }
    int status = run(args);
    // std::_Exit need not flush stdio, and a piped stdout is buffered, so without this the
    // parent's readLine could miss the helper's output.
    std::fflush(stdout);
    std::_Exit(status);
}
