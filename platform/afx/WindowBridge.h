// Internal: the bridge between a window handle, its native window and its CWnd object.
//
// Every window of the framework is a NativeWindow (the backend's window), which registers
// the window under a handle of its own. Handles are never reused, so a stale handle
// finds nothing. Messages reach the window's CWnd through WindowBridge::Send, which looks
// the handle up first and drops the message (result 0) when the window is gone; the toolkit's
// events come in through the same function. All of this runs on the user-interface thread.
#pragma once

#include "afx/NativeWindow.h"
#include "afx/UiThread.h"
#include "afx/Wnd.h"

#include <type_traits>

namespace afx {

class WindowBridge {
public:
    static NativeWindow* Find(HWND hWnd);
    static NativeWindow* Find(const CWnd* pWnd);  // the window a live object is attached to

    // Sends a message to the window's object (its WindowProc); the framework's default
    // exception handling applies. 0 when the window is gone.
    static LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a message for the window; dropped if the window is gone by then.
    static bool Post(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Objects alive now (constructed, not yet destroyed). A call carried over from another
    // thread checks this before it touches the object.
    static void RegisterObject(CWnd* pWnd);
    static void UnregisterObject(CWnd* pWnd);
    static bool IsLiveObject(const CWnd* pWnd);

    // Attaches an object to a window (the window's messages go to it from then on).
    static bool Attach(CWnd* pWnd, NativeWindow* window, bool owns);
    static void Detach(CWnd* pWnd);

    // The message being handled now on this thread, for CWnd::Default.
    struct CurrentMessage {
        HWND hWnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    static const CurrentMessage* Current();

private:
    friend class NativeWindow;
    // A new window's handle, drawn from a counter and never reused; and its end.
    static HWND Register(NativeWindow* window);
    static void Unregister(HWND hWnd);
    // Lets go of a window that is being destroyed.
    static void Unbind(CWnd* pWnd);
};

// Runs fn(window) on the user-interface thread when the object is alive and attached to a
// live window; otherwise returns the fallback (R{} when not given) without touching it.
template <class F>
auto OnWindow(const CWnd* pWnd, F&& fn);
template <class F, class R>
R OnWindow(const CWnd* pWnd, F&& fn, R fallback);

template <class F, class R>
R OnWindow(const CWnd* pWnd, F&& fn, R fallback)
{
    return UiThread::Call(
        [&]() -> R {
            NativeWindow* window = WindowBridge::Find(pWnd);
            return window != nullptr ? fn(*window) : fallback;
        },
        fallback);
}

template <class F>
auto OnWindow(const CWnd* pWnd, F&& fn)
{
    using R = std::invoke_result_t<F, NativeWindow&>;
    if constexpr (std::is_void_v<R>) {
        UiThread::Call([&] {
            if (NativeWindow* window = WindowBridge::Find(pWnd)) {
                fn(*window);
            }
        });
    } else {
        return OnWindow(pWnd, std::forward<F>(fn), R{});
    }
}

}  // namespace afx
