// A drive session runs code on the user-interface thread while a driver function
// runs on its own thread (tests and automation scripts). Message boxes never block during a
// session.
#pragma once

#include "afx/automation/Driver.h"

#include <functional>

namespace afx {

class DriveSession {
public:
    // Runs body here and drive on the driver thread; returns when both have finished,
    // pumping events meanwhile. With endOpenDialogs, dialogs still open when drive returns
    // are ended with testing::kNotEndedByDriver.
    static void Run(const std::function<void()>& body, const testing::DriveFn& drive, bool endOpenDialogs);
    // True once the session's body has returned: no dialog will appear any more, so waits
    // give up at once.
    static bool BodyFinished();
    // Ends every dialog of the session still open with `result` (from any thread).
    static void EndOpenDialogs(INT_PTR result);
};

}  // namespace afx
