// Starting one of the kit's programs under test and finding its windows from outside, as a
// person sees them: top-level windows of the process, their captions and the texts inside.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace testing_windows {

// A program started from a copy in a folder of its own; ended at the latest when this goes.
class StartedProgram {
public:
    StartedProgram(const std::string& exePath, const std::string& folder);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return m_process != nullptr; }
    DWORD ProcessId() const { return m_processId; }
    // The exit code once the program has ended within the time; nothing otherwise.
    bool WaitForExit(std::chrono::milliseconds timeout, DWORD& exitCode);

private:
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
};

// The visible top-level windows of a process.
std::vector<HWND> VisibleWindowsOf(DWORD processId);
// The first visible dialog-class window of the process to appear within the time; null if none.
HWND WaitForDialogOf(DWORD processId, std::chrono::milliseconds timeout);

std::string WindowText(HWND hWnd);
std::string ClassName(HWND hWnd);
// The texts of the window's children of one class, in child order; empty texts left out.
std::vector<std::string> ChildTexts(HWND hWnd, const std::string& className);

// A folder under the temporary folder, made empty for one test and removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace testing_windows
