/*
 * Starts a program of the kit for a test and looks at it from outside. StartedProgram holds the
 * process handle from CreateProcessA, lets WaitForExit read the exit code, and ends the program if
 * it still runs when the object goes. WaitForDialogOf polls VisibleWindowsOf every 50 ms for a
 * window of the dialog class, and WindowText, ClassName and ChildTexts read captions and control
 * texts by handle. ScratchFolder names its folder after the test and the process id, empties it
 * when made and removes it when destroyed.
 */
#include "ProgramWindows.h"

#include <shellapi.h>

#include <thread>

namespace testing_windows {

StartedProgram::StartedProgram(const std::string& exePath, const std::string& folder)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The path is quoted so one with spaces stays a single argument; CreateProcessA may write into
    // the command line, hence the string's mutable data.
    std::string commandLine = "\"" + exePath + "\"";
    if (CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &info)) {
        // Only the process handle is kept; when the start fails m_process stays null and Started
        // reports false.
        CloseHandle(info.hThread);
        m_process = info.hProcess;
        m_processId = info.dwProcessId;
    }
}

StartedProgram::~StartedProgram()
{
    if (m_process != nullptr) {
        // A zero wait tells whether the program still runs; only then it is terminated with code
        // 255 and awaited up to 5 seconds before the handle is closed.
        if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(m_process, 255);
            WaitForSingleObject(m_process, 5000);
        }
        CloseHandle(m_process);
    }
}

bool StartedProgram::WaitForExit(std::chrono::milliseconds timeout, DWORD& exitCode)
{
    // A timeout or failed wait returns false and leaves exitCode as it was.
    if (m_process == nullptr || WaitForSingleObject(m_process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return false;
    }
    return GetExitCodeProcess(m_process, &exitCode) != FALSE;
}

std::vector<HWND> VisibleWindowsOf(DWORD processId)
{
    struct Search {
        DWORD processId;
        std::vector<HWND> found;
    } search{processId, {}};
    EnumWindows(
        [](HWND hWnd, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hWnd, &owner);
            if (owner == s->processId && IsWindowVisible(hWnd)) {
                s->found.push_back(hWnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForDialogOf(DWORD processId, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        for (HWND hWnd : VisibleWindowsOf(processId)) {
            // #32770 is the system's dialog class, which message boxes also use.
            if (ClassName(hWnd) == "#32770") {
                return hWnd;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

std::string WindowText(HWND hWnd)
{
    // WM_GETTEXT reaches a window of another process, and its controls' texts too.
    char buffer[1024] = {};
    const LRESULT n = SendMessageA(hWnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    // A zero or negative count gives an empty string; longer texts come back cut to the buffer.
    return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string ClassName(HWND hWnd)
{
    char buffer[256] = {};
    const int n = GetClassNameA(hWnd, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::vector<std::string> ChildTexts(HWND hWnd, const std::string& className)
{
    std::vector<std::string> texts;
    // Only direct children are visited, in the order GetWindow returns them.
    for (HWND child = GetWindow(hWnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_stricmp(ClassName(child).c_str(), className.c_str()) == 0) {
            std::string text = WindowText(child);
            if (!text.empty()) {
                texts.push_back(std::move(text));
            }
        }
    }
    return texts;
}

namespace {

void RemoveTree(const std::string& path)
{
    // The path list of the shell's operation ends with two terminators.
    std::string from = path;
    from.push_back('\0');
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes running at once from sharing a folder.
    m_path = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
    // Removing first clears what an earlier run with the same id left; failures of either step are
    // not checked.
    RemoveTree(m_path);
    CreateDirectoryA(m_path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder()
{
    RemoveTree(m_path);
}

}  // namespace testing_windows
