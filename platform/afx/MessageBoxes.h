// Internal: message boxes. With a person at a real display a box is a modal window that
// waits for an answer. When nobody can answer (offscreen, an automation script, a test
// session) a box never blocks: it takes the next queued answer, else its default button,
// and is written to standard error so that the run's output shows it. A driver sees every box
// through its hooks (DriverHooks); without one no box is kept.
#pragma once

#include "win32/Types.h"

#include <string>

namespace afx {

class MessageBoxes {
public:
    // UI thread. Returns IDOK, IDCANCEL, IDYES, ...
    static int Show(HWND owner, const std::string& textAnsi, const std::string& captionAnsi, UINT type);

    // A person can answer: a real display and no script or test session driving the run.
    static bool PersonCanAnswer();
    static void SetDriven(bool driven);

    // The answer of the default button for a box of this type.
    static int DefaultAnswer(UINT type);
};

}  // namespace afx
