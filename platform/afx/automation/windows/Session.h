// What the Windows driver shares across a drive session: the program's user-interface thread
// and a way to run code on it (a message-only window of that thread, reached by sent and
// posted messages, which every message loop of the thread dispatches: the program's, a modal
// dialog's, a message box's).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace afx::automation::windows {

class Session {
public:
    // On the user-interface thread, before the program's code runs; End on the same thread.
    static void Begin();
    static void End();

    static DWORD UiThreadId();
    // Runs fn on the user-interface thread and returns when it has finished there (at once
    // when called there).
    static void Call(const std::function<void()>& fn);
    // Runs fn on the user-interface thread after what has been posted to it so far.
    static void Post(std::function<void()> fn);
    // Waits until the user-interface thread has handled every message posted to it before
    // this call (input included); false if that took longer than `timeout`.
    static bool Sync(std::chrono::milliseconds timeout);
};

}  // namespace afx::automation::windows
