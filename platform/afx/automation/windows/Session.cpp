/*
 * Runs code on the user-interface thread through a message-only window that Begin creates on that
 * thread and End destroys. Two atomics hold the state the methods share: the window and the
 * thread's id. Call sends a message that carries a PendingCall on the caller's stack, and rethrows
 * any exception the window procedure captured. Post moves the function to the heap and hands
 * ownership to the window procedure. Sync posts a set-event message and waits for it. Before Begin
 * or after End, Call runs inline, Sync returns true at once, and Post has no call window to post
 * to.
 */
#include "afx/automation/windows/Session.h"

#include <atomic>
#include <exception>
#include <memory>

namespace afx::automation::windows {
namespace {

// All three sit in the WM_APP range, so they do not clash with system messages.
constexpr UINT kRunCall = WM_APP + 0x3A0;   // lParam: the function to run
constexpr UINT kSetEvent = WM_APP + 0x3A1;  // lParam: the event to set
constexpr UINT kRunPosted = WM_APP + 0x3A2; // lParam: a function to run and delete
constexpr wchar_t kClassName[] = L"VantrelDriverCalls";

// Atomic because Call, Post and Sync read these on other threads while Begin and End write them on
// the user-interface thread.
std::atomic<HWND> g_callWindow{nullptr};
std::atomic<DWORD> g_uiThread{0};

// Lives on the calling thread's stack; that works because SendMessageW does not return until the
// window procedure has finished with it.
struct PendingCall {
    const std::function<void()>* fn;
    std::exception_ptr failure;
};

LRESULT CALLBACK CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kRunCall: {
        // The exception is stored rather than let out of the window procedure; Call rethrows it on
        // its own thread once SendMessageW returns.
        auto* call = reinterpret_cast<PendingCall*>(lParam);
        try {
            (*call->fn)();
        } catch (...) {
            call->failure = std::current_exception();
        }
        return 0;
    }
    case kRunPosted: {
        // Takes back the ownership Post released, so the function is deleted after it runs, even
        // if it throws.
        std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lParam));
        (*fn)();
        return 0;
    }
    case kSetEvent:
        SetEvent(reinterpret_cast<HANDLE>(lParam));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void Session::Begin()
{
    // A function-local static, so the class is registered once per process, by the first Begin.
    static const ATOM registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = CallWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc);
    }();
    (void)registered;
    g_uiThread = GetCurrentThreadId();
    // HWND_MESSAGE gives a window that is never shown but belongs to this thread, so any message
    // loop running here dispatches its messages.
    g_callWindow = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void Session::End()
{
    // The shared handle is cleared before the window is destroyed; a later Call or Sync then runs
    // inline, and a second End does nothing.
    if (HWND window = g_callWindow.exchange(nullptr)) {
        DestroyWindow(window);
    }
}

DWORD Session::UiThreadId()
{
    return g_uiThread;
}

void Session::Call(const std::function<void()>& fn)
{
    const HWND window = g_callWindow;
    // With no window there is nothing to send to. On the user-interface thread, fn is called
    // directly.
    if (window == nullptr || GetCurrentThreadId() == g_uiThread) {
        fn();
        return;
    }
    PendingCall call{&fn, nullptr};
    SendMessageW(window, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
    if (call.failure) {
        std::rethrow_exception(call.failure);
    }
}

void Session::Post(std::function<void()> fn)
{
    auto posted = std::make_unique<std::function<void()>>(std::move(fn));
    // Ownership passes to the window procedure only if the post succeeded. Otherwise the
    // unique_ptr frees the function and it never runs.
    if (PostMessageW(g_callWindow, kRunPosted, 0, reinterpret_cast<LPARAM>(posted.get()))) {
        posted.release();
    }
}

bool Session::Sync(std::chrono::milliseconds timeout)
{
    const HWND window = g_callWindow;
    if (window == nullptr || GetCurrentThreadId() == g_uiThread) {
        return true;
    }
    // Posted, not sent: a thread handles sent messages before posted ones, and the point is
    // to come after the input already posted.
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool handled = false;
    if (PostMessageW(window, kSetEvent, 0, reinterpret_cast<LPARAM>(done))) {
        handled = WaitForSingleObject(done, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    }
    // An event that may still be set later is left open rather than closed under the setter.
    if (handled) {
        CloseHandle(done);
    }
    return handled;
}

}  // namespace afx::automation::windows
