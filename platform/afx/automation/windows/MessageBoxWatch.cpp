#include "afx/automation/windows/MessageBoxWatch.h"

#include "afx/automation/windows/Windows.h"

#include <atomic>
#include <deque>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace afx::automation::windows {
namespace {

struct Watch {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> records;
    std::set<HWND> answered;
    std::atomic<bool> running{false};
    // Set to end the watch at once rather than after its next pause.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread thread;
};

Watch& TheWatch()
{
    static Watch watch;
    return watch;
}

// The MB_* button set a box shows, from its buttons.
UINT ButtonSetOf(const std::set<int>& ids)
{
    const struct {
        std::set<int> ids;
        UINT type;
    } sets[] = {
        {{IDOK}, MB_OK},
        {{IDOK, IDCANCEL}, MB_OKCANCEL},
        {{IDABORT, IDRETRY, IDIGNORE}, MB_ABORTRETRYIGNORE},
        {{IDYES, IDNO, IDCANCEL}, MB_YESNOCANCEL},
        {{IDYES, IDNO}, MB_YESNO},
        {{IDRETRY, IDCANCEL}, MB_RETRYCANCEL},
        {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, MB_CANCELTRYCONTINUE},
    };
    for (const auto& set : sets) {
        if (set.ids == ids) {
            return set.type;
        }
    }
    return MB_OK;
}

// The button Enter would press: the one the dialog names as its default when it is one of
// the box's buttons, else the one drawn as the default, else the first.
int DefaultButton(HWND box, const std::vector<HWND>& buttons)
{
    const LRESULT defId = SendMessageW(box, DM_GETDEFID, 0, 0);
    for (HWND button : buttons) {
        if (HIWORD(defId) == DC_HASDEFID && GetDlgCtrlID(button) == LOWORD(defId)) {
            return GetDlgCtrlID(button);
        }
    }
    for (HWND button : buttons) {
        if ((GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
            return GetDlgCtrlID(button);
        }
    }
    return buttons.empty() ? 0 : GetDlgCtrlID(buttons.front());
}

void Answer(HWND box)
{
    Watch& watch = TheWatch();
    std::vector<HWND> shown;  // in the box's order
    std::set<int> buttons;
    for (HWND child : ChildrenOf(box)) {
        if (ClassOf(child) == "Button" && IsWindowVisible(child)) {
            shown.push_back(child);
            buttons.insert(GetDlgCtrlID(child));
        }
    }
    int answer = 0;
    {
        std::lock_guard lock(watch.mutex);
        if (!watch.answers.empty()) {
            answer = watch.answers.front();
            watch.answers.pop_front();
        }
    }
    if (buttons.count(answer) == 0) {
        answer = DefaultButton(box, shown);
    }
    MessageBoxRecord record;
    record.caption = TextOf(box);
    record.text = TextOf(GetDlgItem(box, 0xFFFF));
    record.type = ButtonSetOf(buttons);
    record.answer = answer;
    if (HWND button = GetDlgItem(box, answer)) {
        RECT r{};
        GetClientRect(button, &r);
        PostClick(button, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
    }
    std::cerr << "message box \"" << record.caption << "\": " << record.text << " -> " << record.answer << std::endl;
    std::lock_guard lock(watch.mutex);
    watch.records.push_back(record);
    watch.answered.insert(box);
}

void WatchLoop()
{
    Watch& watch = TheWatch();
    do {
        for (HWND dialog : ProcessDialogs()) {
            bool seen = false;
            {
                std::lock_guard lock(watch.mutex);
                seen = watch.answered.count(dialog) != 0;
            }
            // A box is answered once it can take the click: shown and enabled.
            if (!seen && IsWindowVisible(dialog) && IsWindowEnabled(dialog) && IsMessageBox(dialog)) {
                Answer(dialog);
            }
        }
        // Forget boxes that are gone: their handles may be given to new windows.
        {
            std::lock_guard lock(watch.mutex);
            for (auto it = watch.answered.begin(); it != watch.answered.end();) {
                it = IsWindow(*it) ? std::next(it) : watch.answered.erase(it);
            }
        }
    } while (WaitForSingleObject(watch.stop, 5) == WAIT_TIMEOUT);
}

}  // namespace

void MessageBoxWatch::Start()
{
    Watch& watch = TheWatch();
    if (!watch.running.exchange(true)) {
        ResetEvent(watch.stop);
        watch.thread = std::thread(WatchLoop);
    }
}

void MessageBoxWatch::Stop()
{
    Watch& watch = TheWatch();
    if (watch.running.exchange(false)) {
        SetEvent(watch.stop);
        watch.thread.join();
    }
}

void MessageBoxWatch::QueueAnswer(int answer)
{
    Watch& watch = TheWatch();
    std::lock_guard lock(watch.mutex);
    watch.answers.push_back(answer);
}

std::vector<MessageBoxRecord> MessageBoxWatch::Records()
{
    Watch& watch = TheWatch();
    std::lock_guard lock(watch.mutex);
    return watch.records;
}

}  // namespace afx::automation::windows
