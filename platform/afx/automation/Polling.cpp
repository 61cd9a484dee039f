/*
 * Polls a condition with a deadline and stops early once the session's body has returned, checking
 * every millisecond for the first 100 ms and every 5 ms after that.
 */
#include "afx/automation/Polling.h"

#include "afx/automation/DriveSession.h"

#include <thread>

namespace afx::automation {

bool PollUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + timeout;
    for (;;) {
        // The body's state is read before the check. A change the body made just before it
        // finished is then still seen by this last check, and is not lost to a false "finished"
        // result.
        const bool finished = DriveSession::BodyFinished();
        if (check()) {
            return true;
        }
        if (finished || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        const bool early = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(early ? 1 : 5));
    }
}

}  // namespace afx::automation
