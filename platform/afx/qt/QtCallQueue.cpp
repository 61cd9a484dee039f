// The user-interface thread's call queue over Qt's queued invocations: a plain QObject living
// on that thread receives them. Deleting it drops (destroys unrun) the calls still queued.
#include "afx/Backend.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace afx::backend {
namespace {

class QtCallQueue final : public CallQueue {
public:
    void Post(std::function<void()> call) override
    {
        QMetaObject::invokeMethod(&m_receiver, std::move(call), Qt::QueuedConnection);
    }

private:
    QObject m_receiver;
};

}  // namespace

std::unique_ptr<CallQueue> NewCallQueue()
{
    if (QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtCallQueue>();
}

}  // namespace afx::backend
