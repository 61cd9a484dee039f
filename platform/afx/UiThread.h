// Internal: carrying calls to the user-interface thread.
//
// Every window belongs to the thread that created the application. A call from another
// thread is queued to that thread (the backend's call queue) and the caller blocks until it
// has run or been dropped; the user-interface thread itself never blocks on another thread. When
// there is no application (yet, or any more) the call does not run and the fallback result
// is returned.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>

namespace afx {

class UiThread {
public:
    // True on the user-interface thread, and on any thread while there is no application.
    static bool IsCurrent();
    // Runs fn on the user-interface thread and waits for it; false if it could not run.
    static bool Invoke(const std::function<void()>& fn);
    // Queues fn for the user-interface thread; false if there is no application.
    static bool Post(std::function<void()> fn);
    // Processes pending events of the user-interface thread once (UI thread only).
    static void Pump();

    // Runs fn on the user-interface thread and returns its result, or the fallback when it
    // could not run.
    template <class F, class R = std::invoke_result_t<F>>
    static R Call(F&& fn, R fallback)
    {
        if (IsCurrent()) {
            return fn();
        }
        std::optional<R> result;
        Invoke([&] { result.emplace(fn()); });
        return result ? std::move(*result) : std::move(fallback);
    }
    template <class F>
    static std::invoke_result_t<F> Call(F&& fn)
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            Invoke(std::function<void()>(std::forward<F>(fn)));
        } else {
            return Call(std::forward<F>(fn), R{});
        }
    }

    // Made by the application set-up on the user-interface thread; gone with the application.
    static void Attach();
    static void Detach();
};

}  // namespace afx
