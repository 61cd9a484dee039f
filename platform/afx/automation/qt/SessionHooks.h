// The driver's side of the framework's hooks: answers queued for message boxes, the record of
// the boxes shown, and the list rows a script follows. Installed by the first drive session
// (or test set-up) of the process, so a program run without a script keeps none of this.
#pragma once

#include "afx/DriverHooks.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace afx {

class SessionHooks final : public DriverHooks {
public:
    // The process's one instance, installed on first use.
    static SessionHooks& Instance();

    void QueueAnswer(int answer);
    // Every box shown since the hooks were installed or last taken.
    std::vector<MessageBoxRecord> Records() const;
    std::vector<MessageBoxRecord> TakeRecords();

    // Called on the user-interface thread for every row inserted into a list view.
    using RowListener = std::function<void(int listId, int row, const std::vector<std::string>& texts)>;
    void SetRowListener(RowListener listener);

    std::optional<int> TakeMessageBoxAnswer() override;
    void MessageBoxShown(const MessageBoxRecord& box) override;
    void ListRowInserted(int listId, int row, const std::vector<std::string>& texts) override;

private:
    SessionHooks() = default;

    mutable std::mutex m_mutex;
    std::deque<int> m_answers;
    std::vector<MessageBoxRecord> m_records;
    RowListener m_rowListener;
};

}  // namespace afx
