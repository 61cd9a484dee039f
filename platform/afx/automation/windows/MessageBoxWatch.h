// Message boxes during a drive session: a watcher thread answers every box the process shows
// (with the answer queued for it, else its default button, since a scripted run has nobody to
// answer) by clicking the button, and keeps a record of each.
#pragma once

#include "afx/DriverHooks.h"

#include <vector>

namespace afx::automation::windows {

class MessageBoxWatch {
public:
    static void Start();
    static void Stop();

    static void QueueAnswer(int answer);
    static std::vector<MessageBoxRecord> Records();
};

}  // namespace afx::automation::windows
