// The framework's entry point on Windows: the program's own code starts in its application
// object's InitInstance, as on the other target.
#include "afx/WinApp.h"
#include "afx/WinUser.h"
#include "afx/automation/ScriptedRun.h"
#include "afx/core/Exceptions.h"

#include <string>

namespace {

constexpr int kCannotStart = 2;

// The executable's file name ("Vantrel.exe"): it picks the automation script's section.
std::string ProgramName()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full(path);
    return full.substr(full.find_last_of("\\/") + 1);
}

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

    // Under VANTREL_AUTOMATION the run is driven by its script; without it, it simply runs.
    auto scripted = afx::automation::ScriptedRun::Succeeded;
    try {
        scripted = afx::automation::RunScripted(ProgramName(), [&] { RunProgram(*theApp); });
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }

    // The program does not end under a running worker.
    afx::WaitForWorkers();
    const int code = theApp->ExitInstance();
    return scripted != afx::automation::ScriptedRun::Succeeded ? static_cast<int>(scripted) : code;
}
