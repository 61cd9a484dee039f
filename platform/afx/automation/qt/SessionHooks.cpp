/*
 * Keeps the driver's side of the framework's hooks behind one mutex. A script queues answers,
 * reads or takes the records of shown boxes and sets a row listener. The framework calls
 * TakeMessageBoxAnswer, MessageBoxShown and ListRowInserted. Queued answers are handed out first
 * in, first out.
 */
#include "afx/automation/qt/SessionHooks.h"

#include <utility>

namespace afx {

SessionHooks& SessionHooks::Instance()
{
    // Never destroyed: a box shown while the process ends still finds its hooks.
    static SessionHooks* const hooks = [] {
        auto* created = new SessionHooks;
        // Install runs only inside the static's initializer, so even concurrent first calls
        // install a single instance.
        DriverHooks::Install(created);
        return created;
    }();
    return *hooks;
}

void SessionHooks::QueueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<MessageBoxRecord> SessionHooks::Records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<MessageBoxRecord> SessionHooks::TakeRecords()
{
    std::lock_guard lock(m_mutex);
    // The stored list is left empty, so a later Records call sees only boxes shown after this
    // take.
    return std::exchange(m_records, {});
}

void SessionHooks::SetRowListener(RowListener listener)
{
    std::lock_guard lock(m_mutex);
    m_rowListener = std::move(listener);
}

std::optional<int> SessionHooks::TakeMessageBoxAnswer()
{
    std::lock_guard lock(m_mutex);
    if (m_answers.empty()) {
        return std::nullopt;
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void SessionHooks::MessageBoxShown(const MessageBoxRecord& box)
{
    std::lock_guard lock(m_mutex);
    m_records.push_back(box);
}

void SessionHooks::ListRowInserted(int listId, int row, const std::vector<std::string>& texts)
{
    // The listener is copied under the lock and called after the lock is released. A listener that
    // calls SetRowListener or another locking member therefore doesn't deadlock on the
    // non-recursive mutex.
    RowListener listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_rowListener;
    }
    if (listener) {
        listener(listId, row, texts);
    }
}

}  // namespace afx
