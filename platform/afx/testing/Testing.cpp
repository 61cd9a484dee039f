/*
 * Entry points for in-process tests, over the session hooks and DriveSession. EnsureApplication
 * creates the Qt application at most once; the other calls forward to DriveSession::Run or to the
 * hooks' answer queue and records. SessionHooks::Instance() is reached before the application
 * check, so the hooks exist even when a Qt application was already made elsewhere.
 */
#include "afx/testing/Testing.h"

#include "afx/Dialog.h"
#include "afx/qt/HostApplication.h"
#include "afx/automation/DriveSession.h"
#include "afx/automation/qt/SessionHooks.h"

#include <QApplication>

namespace afx::testing {

void EnsureApplication()
{
    SessionHooks::Instance();
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // argc and argv are static because QApplication keeps referring to them for its whole
    // lifetime.
    static int argc = 1;
    static char name[] = "afx-test";
    static char* argv[] = {name, nullptr};
    // The offscreen platform is used when ChoosePlatform gives none.
    const std::optional<std::string> platform = HostApplication::ChoosePlatform(true);
    // Kept to the end of the process: destroying it among the static destructors would run
    // after Qt's own globals are gone.
    static QApplication* app = HostApplication::Create(argc, argv, platform.value_or("offscreen")).release();
    (void)app;
}

INT_PTR RunModal(CDialog& dlg, const DriveFn& drive)
{
    // Stays -1 if the body never stores DoModal's result.
    INT_PTR result = -1;
    DriveSession::Run([&] { result = dlg.DoModal(); }, drive, true);
    return result;
}

void RunDriven(const std::function<void()>& body, const DriveFn& drive)
{
    DriveSession::Run(body, drive, true);
}

void QueueMessageBoxAnswer(int answer)
{
    SessionHooks::Instance().QueueAnswer(answer);
}

std::vector<MessageBoxRecord> TakeMessageBoxes()
{
    return SessionHooks::Instance().TakeRecords();
}

}  // namespace afx::testing
