/*
 * Starts and watches Windows processes for the end-to-end tests, and drives their windows as a
 * person would. StartedProgram owns one process handle from construction to destruction and sends
 * the process's standard output and error into a file. The free functions find a child process by
 * parent id and image name, end or wait for a process by id, run a command line to its end and
 * read a whole file. The window helpers poll every 100 ms for a message box, a titled window or an
 * enabled control, and count each pass as 100 ms.
 */
#include "WinePrograms.h"

#include "CommandLine.h"

#include <tlhelp32.h>

#include <stdexcept>


StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const Environment& env, const std::string& errorFile)
{
    // The file handle must be inheritable, and CreateProcessA's inherit flag TRUE, for the child
    // to receive it as its standard output and error.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errors = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot write " + errorFile);
    }
    std::string commandLine = CommandLineFor(program, args);
    std::string environment = EnvironmentBlockWith(env);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = errors;
    startup.hStdError = errors;
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        environment.data(), nullptr, &startup, &m_process);
    // The error is read before CloseHandle, which could replace the thread's last error code.
    const DWORD error = GetLastError();
    // Once started, the child holds its own inherited copy, so the parent's copy is closed whether
    // or not the start succeeded.
    CloseHandle(errors);
    if (!started) {
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));
    }
    // Only the process handle is kept; the destructor closes it.
    CloseHandle(m_process.hThread);
}

StartedProgram::~StartedProgram()
{
    // A program that outlived its test must not outlive the test program too.
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        // Exit code 99 marks a forced end; the wait of up to 10 s lets the process go before its
        // handle is closed.
        TerminateProcess(m_process.hProcess, 99);
        WaitForSingleObject(m_process.hProcess, 10000);
    }
    CloseHandle(m_process.hProcess);
}

std::optional<DWORD> StartedProgram::WaitForExit(DWORD milliseconds)
{
    // A timeout and a failed wait both give nothing; WaitForExit(0) on a running program returns
    // nothing at once.
    if (WaitForSingleObject(m_process.hProcess, milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}

std::optional<DWORD> FindChildProcess(DWORD parentPid, const std::string& imageName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<DWORD> found;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    // The loop stops at the first match, so of two children with the same image, the one earlier
    // in the snapshot is returned.
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parentPid && _stricmp(entry.szExeFile, imageName.c_str()) == 0) {
            found = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    return found;
}

void EndProcess(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process != nullptr) {
        TerminateProcess(process, 99);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
}

bool WaitForProcessEnd(DWORD pid, DWORD milliseconds)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    // A process that cannot be opened counts as ended, as when no process has that id.
    if (process == nullptr) {
        return true;
    }
    const bool ended = WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::optional<DWORD> RunCommand(const std::string& commandLine)
{
    // CreateProcessA may write into the command-line buffer, so it gets a modifiable copy.
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    std::optional<DWORD> status;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code;
    } else {
        // After 60 s the command is ended with code 99 and no status is returned.
        TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hProcess);
    return status;
}

std::string ReadWholeFile(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string content;
    char buffer[65536];
    DWORD read = 0;
    // Reads 64 KiB at a time until ReadFile fails or reports zero bytes at end of file. A file
    // that cannot be opened gives the same empty string as an empty file.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        content.append(buffer, read);
    }
    CloseHandle(file);
    return content;
}

namespace {

// The process to match, and the dialog found, which stays null until FindShownDialog sets it.
struct BoxSearch {
    DWORD pid;
    HWND box;
};

// A dialog of that process on screen. A page that reports a failure from its initialisation
// is not shown yet, so the one dialog on screen is the box.
BOOL CALLBACK FindShownDialog(HWND window, LPARAM context)
{
    BoxSearch& search = *reinterpret_cast<BoxSearch*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the system dialog class; longer class names are cut to 15 characters and never
    // match. Returning FALSE stops EnumWindows at the first match.
    if (pid == search.pid && IsWindowVisible(window) && std::string(className) == "#32770") {
        search.box = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::optional<std::string> AnswerMessageBox(DWORD pid, DWORD milliseconds)
{
    // The system's message box shows its text in the static control 0xFFFF.
    constexpr int kMessageText = 0xFFFF;
    BoxSearch search = {pid, nullptr};
    // With milliseconds 250 the loop makes three passes, at 0, 100 and 200.
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        EnumWindows(FindShownDialog, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) {
            char text[1024] = "";
            GetDlgItemTextA(search.box, kMessageText, text, sizeof text);
            // The text is read before the click, while the box still exists; posting the click
            // does not block on the box's process.
            PostMessageA(GetDlgItem(search.box, IDOK), BM_CLICK, 0, 0);
            return std::string(text);
        }
        Sleep(100);
    }
    return std::nullopt;
}

HWND WaitForWindow(const std::string& title, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        HWND window = FindWindowA(nullptr, title.c_str());
        // A hidden window of that title does not count, and polling goes on.
        if (window != nullptr && IsWindowVisible(window)) {
            return window;
        }
        Sleep(100);
    }
    return nullptr;
}

bool ClickWhenEnabled(HWND dialog, int id, DWORD milliseconds)
{
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        HWND control = GetDlgItem(dialog, id);
        if (control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control)) {
            // The click is posted, so it takes effect when the dialog's thread handles it, after
            // this returns true.
            PostMessageA(control, BM_CLICK, 0, 0);
            return true;
        }
        Sleep(100);
    }
    return false;
}
