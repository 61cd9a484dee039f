// The framework's entry point on Windows: the program's own code starts in its application
// object's InitInstance, as on the other target.
#include "afx/WinApp.h"
#include "afx/WinUser.h"
#include "afx/core/Exceptions.h"

namespace {

constexpr int kCannotStart = 2;

int ShowExceptionReport(LPCSTR lpszText, UINT nType)
{
    return AfxMessageBox(lpszText, nType);
}

// One run of the program: InitInstance, then, for a program that keeps a window open after
// start-up, the message loop until it quits. A scripted run wraps exactly this.
void RunProgram(CWinApp& app)
{
    if (!app.InitInstance()) {
        return;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CWinApp* theApp = AfxGetApp();
    if (theApp == nullptr) {
        MessageBoxA(nullptr, "The program has no application object.", nullptr, MB_OK | MB_ICONERROR);
        return kCannotStart;
    }
    AfxSetExceptionReportSink(&ShowExceptionReport);

    try {
        RunProgram(*theApp);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }

    // The program does not end under a running worker.
    afx::WaitForWorkers();
    return theApp->ExitInstance();
}
