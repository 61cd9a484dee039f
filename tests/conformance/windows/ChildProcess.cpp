// The test programs' child processes on Windows: CreateProcessA with pipes for stdin and
// stdout, and the environment of this process plus the variables given.
#include "support/ChildProcess.h"

#include "CommandLine.h"

#include "win32/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// `in` and `out` are this process's ends of the two pipes. `waited` and `status` cache the exit
// code, so wait() may be called more than once, the destructor's call included.
struct ChildProcess::State {
    PROCESS_INFORMATION process = {};
    HANDLE in = nullptr;  // child's stdin (we write)
    HANDLE out = nullptr; // child's stdout (we read)
    bool waited = false;
    int status = 0;
};


ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env)
    : m_state(std::make_unique<State>())
{
    // The pipes are made inheritable so that the child's ends pass through CreateProcessA, whose
    // bInheritHandles is TRUE.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!CreatePipe(&childIn, &m_state->in, &inherit, 0) || !CreatePipe(&m_state->out, &childOut, &inherit, 0)) {
        throw std::runtime_error("CreatePipe failed");
    }
    // Our ends stay with us.
    SetHandleInformation(m_state->in, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_state->out, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine = CommandLineFor(program.string(), args);
    std::string environment = EnvironmentBlockWith(env);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The command line is passed as a writable buffer because CreateProcessA may modify it. The
    // environment block is ANSI, matching creation flags 0. The child's stderr is this process's
    // own.
    BOOL started = CreateProcessA(program.string().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, environment.data(),
                                  nullptr, &startup, &m_state->process);
    // The error is taken before the CloseHandle calls can overwrite it.
    DWORD error = GetLastError();
    // The child's ends are closed here whether or not it started. Once the child exits, readLine
    // then sees end of file instead of waiting on a write end this process still holds.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) {
        CloseHandle(m_state->in);
        CloseHandle(m_state->out);
        throw std::runtime_error("cannot start " + program.string() + ": error " + std::to_string(error));
    }
    // Only the process handle is kept; the thread handle is not used.
    CloseHandle(m_state->process.hThread);
}

// Input is closed first so that a helper blocked in waitForEndOfInput can finish; otherwise wait()
// would never return.
ChildProcess::~ChildProcess()
{
    closeInput();
    wait();
    CloseHandle(m_state->out);
    CloseHandle(m_state->process.hProcess);
}

int ChildProcess::pid() const
{
    return static_cast<int>(m_state->process.dwProcessId);
}

std::filesystem::path ChildProcess::self()
{
    char name[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, name, MAX_PATH);
    return std::string(name, length);
}

ChildProcess ChildProcess::helper(const std::string& role, const std::vector<std::string>& args, std::filesystem::path program)
{
    // The child gets this process's environment plus the helper-role variable. An empty `program`
    // means this test program itself.
    return ChildProcess(program.empty() ? self() : program, args, {{"VANTREL_TEST_HELPER", role}});
}

std::string ChildProcess::readLine()
{
    std::string line;
    char c = 0;
    DWORD read = 0;
    // One byte is read at a time so nothing past the line is consumed. Carriage returns are
    // dropped. End of file or a failed read ends the line, so a child that has exited yields "" or
    // its unterminated last line.
    while (ReadFile(m_state->out, &c, 1, &read, nullptr) && read == 1 && c != '\n') {
        if (c != '\r') {
            line += c;
        }
    }
    return line;
}

void ChildProcess::closeInput()
{
    // A null handle marks input already closed, so a second call does nothing.
    if (m_state->in) {
        CloseHandle(m_state->in);
        m_state->in = nullptr;
    }
}

void ChildProcess::kill(int signal)
{
    // Once the child has been waited for, it is not terminated again. The exit code 128 + signal
    // follows the shell's convention, so signal 9 gives 137.
    if (!m_state->waited) {
        TerminateProcess(m_state->process.hProcess, 128 + signal);
    }
}

int ChildProcess::wait()
{
    if (!m_state->waited) {
        // Blocks without a time limit. The code is cached, so later calls return at once.
        WaitForSingleObject(m_state->process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(m_state->process.hProcess, &code);
        m_state->waited = true;
        m_state->status = static_cast<int>(code);
    }
    return m_state->status;
}

// A registration whose role does not match the variable returns and leaves the program alone. A
// matching one runs the role and ends the process with _Exit inside this constructor, so nothing
// after it in the program runs. stdout is flushed first because _Exit does not flush.
HelperRegistration::HelperRegistration(const char* role, HelperRole run)
{
    const char* wanted = std::getenv("VANTREL_TEST_HELPER");
    if (!wanted || std::strcmp(wanted, role) != 0) {
        return;
    }
    // The helper must not pass the role on to processes it starts.
    SetEnvironmentVariableA("VANTREL_TEST_HELPER", nullptr);
    // Both the Win32 environment and the C run-time's copy are cleared: EnvironmentBlockWith reads
    // the former, getenv the latter.
    _putenv("VANTREL_TEST_HELPER=");
    // __argv[0] is the program's own name and is skipped.
    std::vector<std::string> args(__argv + 1, __argv + __argc);
    int status = run(args);
    std::fflush(stdout);
    std::_Exit(status);
}
