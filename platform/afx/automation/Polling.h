// The waits' common loop, for both drivers.
#pragma once

#include <chrono>
#include <functional>

namespace afx::automation {

// Calls `check` until it returns true (then true) or `timeout` has passed, or the session's
// code under test has returned, after which nothing can change any more (then false). Looks
// often at first, when the awaited change usually comes, then less often.
bool PollUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout);

}  // namespace afx::automation
