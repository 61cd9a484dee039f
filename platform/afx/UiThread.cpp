#include "afx/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

namespace afx {
namespace {

// The receiver of queued calls; lives on the user-interface thread. Queued calls still
// pending when it is deleted are dropped and their callers released by Qt.
std::unique_ptr<QObject> g_receiver;
std::atomic<QObject*> g_receiverPtr{nullptr};

QObject* Receiver()
{
    return g_receiverPtr.load(std::memory_order_acquire);
}

}  // namespace

void UiThread::Attach()
{
    if (g_receiver) {
        return;
    }
    g_receiver = std::make_unique<QObject>();
    g_receiverPtr.store(g_receiver.get(), std::memory_order_release);
}

void UiThread::Detach()
{
    g_receiverPtr.store(nullptr, std::memory_order_release);
    g_receiver.reset();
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
    QObject* receiver = Receiver();
    if (receiver == nullptr) {
        return false;
    }
    bool ran = false;
    QMetaObject::invokeMethod(
        receiver,
        [&] {
            fn();
            ran = true;
        },
        Qt::BlockingQueuedConnection);
    return ran;
}

bool UiThread::Post(std::function<void()> fn)
{
    QObject* receiver = Receiver();
    if (receiver == nullptr) {
        return false;
    }
    QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
    return true;
}

void UiThread::Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace afx
