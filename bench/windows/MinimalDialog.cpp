// The start-up yardstick on Windows: the least a Win32 program does to show a dialog. It
// shows one dialog with a label and ends as soon as the dialog has been painted once; with
// --stay-open it stays, for an observer that times the first paint from outside and ends it.
#include "BenchIds.h"

#include <windows.h>

#include <cstring>

namespace {

bool g_stayOpen = false;

INT_PTR CALLBACK MinimalProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        if (!g_stayOpen) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    g_stayOpen = std::strstr(commandLine, "--stay-open") != nullptr;
    return static_cast<int>(DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MINIMAL), nullptr, MinimalProc, 0));
}
