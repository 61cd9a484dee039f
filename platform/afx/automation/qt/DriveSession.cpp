/*
 * Runs the program's body on the calling thread while a second thread runs the drive function with
 * its own Driver. The atomic g_bodyFinished tells pollers that the body has returned. After the
 * body, the calling thread keeps processing events until the driver thread sets driveDone. It then
 * joins that thread and rethrows any exception the drive function threw.
 */
#include "afx/automation/DriveSession.h"

#include "afx/MessageBoxes.h"
#include "afx/ModalStack.h"
#include "afx/UiThread.h"
#include "afx/automation/qt/SessionHooks.h"

#include <QCoreApplication>

#include <atomic>
#include <exception>
#include <thread>

namespace afx {
namespace {

std::atomic<bool> g_bodyFinished{false};

}  // namespace

bool DriveSession::BodyFinished()
{
    return g_bodyFinished.load();
}

void DriveSession::EndOpenDialogs(INT_PTR result)
{
    // The ending is posted to the user-interface thread rather than done here, because the caller
    // may be the driver thread.
    UiThread::Post([result] { ModalStack::EndAll(static_cast<int>(result)); });
}

void DriveSession::Run(const std::function<void()>& body, const testing::DriveFn& drive, bool endOpenDialogs)
{
    // Reset for each session, so a flag left over from an earlier run does not end new waits at
    // once.
    g_bodyFinished = false;
    SessionHooks::Instance();  // from here on the driver sees every box and row
    MessageBoxes::SetDriven(true);
    std::atomic<bool> driveDone{false};
    std::exception_ptr failure;
    // The thread captures locals by reference; they stay alive because Run joins it before
    // returning.
    std::thread driver([&] {
        try {
            testing::Driver d;
            drive(d);
            if (endOpenDialogs) {
                // Let what the drive function posted last take effect first.
                for (int i = 0; i < 3; ++i) {
                    d.Sync();
                }
                EndOpenDialogs(testing::kNotEndedByDriver);
            }
        } catch (...) {
            failure = std::current_exception();
            // Open dialogs are ended after a failure too, so a body blocked in a modal loop can
            // return and the loop below can finish.
            EndOpenDialogs(testing::kNotEndedByDriver);
        }
        driveDone = true;
        // The empty task makes WaitForMoreEvents return so that driveDone is read again.
        UiThread::Post([] {});  // wakes the user-interface thread
    });
    body();
    g_bodyFinished = true;
    // Events keep being processed after the body returns, because the driver thread may still be
    // running work on this thread.
    while (!driveDone.load()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    driver.join();
    // Handles events the driver posted just before it finished.
    QCoreApplication::processEvents();
    MessageBoxes::SetDriven(false);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace afx
