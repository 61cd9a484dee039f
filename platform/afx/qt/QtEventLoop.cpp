// The event loop and the user-interface thread over Qt's: the thread that made the
// application is the user-interface thread.
#include "afx/Backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace afx::backend {
namespace {

class QtModalLoop final : public ModalLoop {
public:
    void Run() override
    {
        if (!m_ended) {
            m_loop.exec(QEventLoop::DialogExec);
        }
    }
    void End() override
    {
        m_ended = true;
        m_loop.exit(0);
    }

private:
    QEventLoop m_loop;
    bool m_ended = false;
};

}  // namespace

std::unique_ptr<ModalLoop> NewModalLoop()
{
    return std::make_unique<QtModalLoop>();
}

bool ProcessEvents(bool wait)
{
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    if (wait) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool IsUiThread()
{
    auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

}  // namespace afx::backend
