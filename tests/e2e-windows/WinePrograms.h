// Programs started by the end-to-end tests under Wine, as a person or a shell starts them: a
// process of its own, with the test's environment plus a few variables, its standard error
// kept in a file so that a test can read what the program told the user.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

class StartedProgram {
public:
    // Starts `program` with no working folder of its own, as the shell starts one; its
    // standard output and error go to `errorFile`. Throws when the program cannot start.
    StartedProgram(const std::string& program, const std::vector<std::string>& args, const Environment& env,
                   const std::string& errorFile);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    DWORD Pid() const { return m_process.dwProcessId; }
    // The exit status, or nothing when the program has not ended within `milliseconds`.
    std::optional<DWORD> WaitForExit(DWORD milliseconds);

private:
    PROCESS_INFORMATION m_process = {};
};

// A running process that `parentPid` started from an image of that file name (compared
// without regard to case), or nothing.
std::optional<DWORD> FindChildProcess(DWORD parentPid, const std::string& imageName);

// Ends a process that a failed test left running, so that it cannot hold the test run open.
void EndProcess(DWORD pid);

// True when the process has ended within `milliseconds` (or was not there to begin with).
bool WaitForProcessEnd(DWORD pid, DWORD milliseconds);

// The text of the message box that process `pid` shows, once one is on screen; the box is then
// answered with OK, as a person answers it. Nothing when no box came within `milliseconds`.
std::optional<std::string> AnswerMessageBox(DWORD pid, DWORD milliseconds);

// The top-level window of that title, once one is on screen; null after `milliseconds`.
HWND WaitForWindow(const std::string& title, DWORD milliseconds);

// Clicks control `id` of a dialog, as a person clicks it, once it is shown and enabled; false
// when it was not within `milliseconds`.
bool ClickWhenEnabled(HWND dialog, int id, DWORD milliseconds);

// Runs a command line to its end; its exit status, or nothing when it could not start or did
// not end within a minute.
std::optional<DWORD> RunCommand(const std::string& commandLine);

std::string ReadWholeFile(const std::string& path);
