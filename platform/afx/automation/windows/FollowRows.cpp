// follow-rows on Windows: a hook on the list's thread sees every insertion the list view
// answers (sent from a worker or made on the thread itself) right after it is made.
#include "afx/automation/Driver.h"

#include "afx/automation/windows/ListView.h"
#include "afx/automation/windows/Session.h"
#include "afx/automation/windows/Windows.h"

#include <commctrl.h>

#include <map>
#include <mutex>
#include <set>

namespace afx::testing {
namespace {

using namespace automation::windows;

struct Followers {
    std::mutex mutex;
    std::map<int, Driver::RowFn> byList;  // list id -> follower
    std::set<DWORD> hookedThreads;
};

Followers& TheFollowers()
{
    static Followers followers;
    return followers;
}

LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && (sent->message == LVM_INSERTITEMA || sent->message == LVM_INSERTITEMW) && sent->lResult >= 0
        && IsListView(sent->hwnd)) {
        Driver::RowFn follower;
        {
            Followers& followers = TheFollowers();
            std::lock_guard lock(followers.mutex);
            if (auto it = followers.byList.find(GetDlgCtrlID(sent->hwnd)); it != followers.byList.end()) {
                follower = it->second;
            }
        }
        if (follower) {
            const int row = static_cast<int>(sent->lResult);
            follower(row, RowTexts(sent->hwnd, row));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void Driver::FollowRows(int listId, RowFn onRow)
{
    // The rows there now and the hook's start both on the list's thread, where rows are
    // inserted, so none is missed or reported twice.
    Session::Call([&] {
        Followers& followers = TheFollowers();
        {
            std::lock_guard lock(followers.mutex);
            followers.byList[listId] = onRow;
            if (followers.hookedThreads.insert(GetCurrentThreadId()).second) {
                SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
            }
        }
        const HWND list = ControlOf(ActiveDialog(), listId);
        for (int r = 0; list != nullptr && IsListView(list) && r < RowCount(list); ++r) {
            onRow(r, RowTexts(list, r));
        }
    });
}

}  // namespace afx::testing
