#include "afx/UiThread.h"

#include "afx/Backend.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace afx {
namespace {

// The user-interface thread's call queue. A call is queued only while the lock is held and
// the queue is present, so Detach cannot destroy it between the look-up and the queueing.
// Calls still pending when it is destroyed are dropped by the backend.
std::mutex g_queueMutex;
std::unique_ptr<backend::CallQueue> g_queue;

// The caller's side of one carried call: released when the call has run, or when the backend drops
// it unrun (the receiver went away), whichever comes first.
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;

    void Finish(bool hasRun)
    {
        std::lock_guard lock(mutex);
        if (!finished) {
            finished = true;
            ran = hasRun;
            done.notify_all();
        }
    }
};

// Owned by the queued call: its destruction, run or dropped, releases the caller.
class CompletionGuard {
public:
    explicit CompletionGuard(std::shared_ptr<Completion> completion) : m_completion(std::move(completion)) {}
    CompletionGuard(CompletionGuard&&) = default;
    CompletionGuard(const CompletionGuard&) = delete;
    ~CompletionGuard()
    {
        if (m_completion) {
            m_completion->Finish(false);
        }
    }
    void Ran() { m_completion->Finish(true); }

private:
    std::shared_ptr<Completion> m_completion;
};

bool Queue(std::function<void()> fn)
{
    std::lock_guard lock(g_queueMutex);
    if (!g_queue) {
        return false;
    }
    g_queue->Post(std::move(fn));
    return true;
}

}  // namespace

void UiThread::Attach()
{
    std::lock_guard lock(g_queueMutex);
    if (!g_queue) {
        g_queue = backend::NewCallQueue();
    }
}

void UiThread::Detach()
{
    std::unique_ptr<backend::CallQueue> queue;
    {
        std::lock_guard lock(g_queueMutex);
        queue = std::move(g_queue);
    }
    // Destroyed outside the lock: dropping its pending calls releases their callers.
}

bool UiThread::IsCurrent()
{
    return backend::IsUiThread();
}

bool UiThread::Invoke(const std::function<void()>& fn)
{
    if (IsCurrent()) {
        fn();
        return true;
    }
    auto completion = std::make_shared<Completion>();
    auto guard = std::make_shared<CompletionGuard>(completion);
    const bool queued = Queue([guard, &fn] {
        fn();
        guard->Ran();
    });
    guard.reset();
    if (!queued) {
        return false;
    }
    std::unique_lock lock(completion->mutex);
    completion->done.wait(lock, [&] { return completion->finished; });
    return completion->ran;
}

bool UiThread::Post(std::function<void()> fn)
{
    return Queue(std::move(fn));
}

void UiThread::Pump()
{
    backend::ProcessEvents(false);
}

}  // namespace afx
