#include "afx/automation/DriveSession.h"

#include "afx/automation/windows/MessageBoxWatch.h"
#include "afx/automation/windows/Session.h"
#include "afx/automation/windows/Windows.h"

#include <atomic>
#include <exception>
#include <thread>

namespace afx {
namespace {

using namespace automation::windows;

std::atomic<bool> g_bodyFinished{false};

void PumpUntil(HANDLE done)
{
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            return;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

}  // namespace

void DriveSession::EndOpenDialogs(INT_PTR result)
{
    // On the user-interface thread, front first: a dialog can only be ended by its own thread.
    Session::Post([result] {
        for (HWND dialog : ProcessDialogs()) {
            if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) {
                EndDialog(dialog, result);
            }
        }
    });
}

bool DriveSession::BodyFinished()
{
    return g_bodyFinished.load();
}

void DriveSession::Run(const std::function<void()>& body, const testing::DriveFn& drive, bool endOpenDialogs)
{
    g_bodyFinished = false;
    Session::Begin();
    MessageBoxWatch::Start();
    const HANDLE driveDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::exception_ptr failure;
    std::thread driver([&] {
        try {
            testing::Driver d;
            drive(d);
            if (endOpenDialogs) {
                // Let what the drive function posted last take effect first.
                d.Sync();
                EndOpenDialogs(testing::kNotEndedByDriver);
            }
        } catch (...) {
            failure = std::current_exception();
            EndOpenDialogs(testing::kNotEndedByDriver);
        }
        SetEvent(driveDone);
    });
    // What the program throws reaches the caller once the driver is done, as without a script.
    std::exception_ptr thrown;
    try {
        body();
    } catch (...) {
        thrown = std::current_exception();
    }
    g_bodyFinished = true;
    // The driver may still call on this thread until it is done.
    PumpUntil(driveDone);
    driver.join();
    CloseHandle(driveDone);
    MessageBoxWatch::Stop();
    Session::End();
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace afx
