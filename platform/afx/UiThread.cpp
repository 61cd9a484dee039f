#include "afx/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace afx {
namespace {

// The receiver of queued calls; lives on the user-interface thread. A call is queued only
// while the lock is held and the receiver is present, so Detach cannot delete it between the
// look-up and the queueing. Calls still pending when it is deleted are dropped by Qt.
std::mutex g_receiverMutex;
std::unique_ptr<QObject> g_receiver;

// The caller's side of one carried call: released when the call has run, or when Qt drops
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
    std::lock_guard lock(g_receiverMutex);
    if (!g_receiver) {
        return false;
    }
    QMetaObject::invokeMethod(g_receiver.get(), std::move(fn), Qt::QueuedConnection);
    return true;
}

}  // namespace

void UiThread::Attach()
{
    std::lock_guard lock(g_receiverMutex);
    if (!g_receiver) {
        g_receiver = std::make_unique<QObject>();
    }
}

void UiThread::Detach()
{
    std::unique_ptr<QObject> receiver;
    {
        std::lock_guard lock(g_receiverMutex);
        receiver = std::move(g_receiver);
    }
    // Deleted outside the lock: dropping its pending calls releases their callers.
}

bool UiThread::IsCurrent()
{
    auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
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
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace afx
