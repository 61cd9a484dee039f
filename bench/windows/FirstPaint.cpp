// Times a program's start-up to its first paint from outside: from the moment it is started
// until its dialog is shown and neither the dialog nor any of its shown controls waits to be
// painted any more. Nothing of the measurement runs inside the observed program, so the same
// figure is taken the same way for the wizard and for the minimal dialog; the program is ended
// once it has been seen painted.
//
// Usage: bench_FirstPaint.exe PROGRAM.exe [ARGS...]
// Prints "first-paint-ms N" and exits 0, or says why not and exits 1.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kGiveUpMs = 30000;

std::wstring QuotedCommandLine(int argc, wchar_t** argv)
{
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += L' ';
        }
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

struct Search {
    DWORD processId;
    HWND dialog;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (owner == search->processId && IsWindowVisible(window) && std::wstring(className) == L"#32770") {
        search->dialog = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK NoteUnpaintedChild(HWND child, LPARAM param)
{
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(param) = true;
        return FALSE;
    }
    return TRUE;
}

// The program's shown dialog with nothing left to paint, or null.
HWND PaintedDialog(DWORD processId)
{
    Search search{processId, nullptr};
    EnumWindows(FindShownDialog, reinterpret_cast<LPARAM>(&search));
    if (search.dialog == nullptr || GetUpdateRect(search.dialog, nullptr, FALSE)) {
        return nullptr;
    }
    bool unpainted = false;
    EnumChildWindows(search.dialog, NoteUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
    return unpainted ? nullptr : search.dialog;
}

double MillisecondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_FirstPaint.exe PROGRAM.exe [ARGS...]\n");
        return 1;
    }
    std::wstring commandLine = QuotedCommandLine(argc, argv);
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "bench_FirstPaint: cannot start the program (error %lu)\n", GetLastError());
        return 1;
    }

    // Looked at every millisecond: seen this way, a dialog that stamps its own first paint
    // was found painted 1-2 ms after its stamp. Waiting for the program's first input-idle
    // instead came 10-20 ms after the paint under Wine.
    double painted = -1;
    while (MillisecondsSince(started) < kGiveUpMs) {
        if (PaintedDialog(process.dwProcessId) != nullptr) {
            painted = MillisecondsSince(started);
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
        Sleep(1);
    }

    // The program is only looked at, never driven: it is ended here, whatever it shows.
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (painted < 0) {
        std::fprintf(stderr, "bench_FirstPaint: the program showed no painted dialog\n");
        return 1;
    }
    std::printf("first-paint-ms %.2f\n", painted);
    return 0;
}
