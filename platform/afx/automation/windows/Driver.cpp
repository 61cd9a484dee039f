// The driver over the system's own windows, seen through the platform's API alone: the
// active dialog is the process's front shown and enabled dialog window; clicks and keys are
// posted to the controls as the system delivers a person's input; state is read with the
// window functions and the list view's messages, on the user-interface thread.
#include "afx/automation/Driver.h"

#include "afx/automation/DriveSession.h"
#include "afx/automation/Polling.h"
#include "afx/automation/windows/ListView.h"
#include "afx/automation/windows/MessageBoxWatch.h"
#include "afx/automation/windows/Session.h"
#include "afx/automation/windows/Windows.h"

#include <atomic>
#include <thread>
#include <vector>

namespace afx::testing {
namespace {

using namespace automation::windows;

template <typename T>
T OnUiThread(const std::function<T()>& fn)
{
    T result{};
    Session::Call([&] { result = fn(); });
    return result;
}

// A picture static's window text names its image resource; it shows no text, and its state
// has none, as on the other target.
bool ShowsText(HWND control)
{
    const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK;
    return ClassOf(control) != "Static" || (type != SS_BITMAP && type != SS_ICON && type != SS_ENHMETAFILE);
}

bool ShownControl(HWND control)
{
    return control != nullptr && IsWindowVisible(control);
}

RECT ClientRectOf(HWND control, HWND dialog)
{
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LPARAM KeyData(UINT vk, bool alt, bool release)
{
    LPARAM data = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
    if (alt) {
        data |= LPARAM{1} << 29;
    }
    if (release) {
        data |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    }
    return data;
}

// A key press and release posted to the focused control, as the keyboard delivers them (the
// dialog manager and the translation into characters take them from the queue). The
// modifiers are held in the thread's keyboard state meanwhile, where the dialog manager and
// the translation look for them, and let go by a message posted after the keys.
void PostKey(HWND target, UINT vk, unsigned modifiers)
{
    const bool alt = (modifiers & Alt) != 0;
    std::vector<BYTE> before(256);
    GetKeyboardState(before.data());
    std::vector<BYTE> held = before;
    held[VK_SHIFT] = (modifiers & Shift) != 0 ? 0x80 : 0;
    held[VK_CONTROL] = (modifiers & Control) != 0 ? 0x80 : 0;
    held[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(held.data());
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, KeyData(vk, alt, false));
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, KeyData(vk, alt, true));
    Session::Post([before] { SetKeyboardState(const_cast<BYTE*>(before.data())); });
}

// The dialog the last action went to: an action's input is taken before the next step, so a
// dialog it closed is gone by the time a script waits for it to close.
std::atomic<HWND> g_actedOn{nullptr};

// An action on the active dialog: `post` posts its input there (false: nothing to act on).
// The action is done once the user-interface thread has taken that input, so that the next
// step sees its effect (a state read is sent, and would come before posted input).
bool Act(Driver& driver, std::chrono::milliseconds timeout, const std::function<bool(HWND dialog)>& post)
{
    if (!driver.WaitForDialog()) {
        return false;
    }
    const bool posted = OnUiThread<bool>([&] {
        const HWND dialog = automation::windows::ActiveDialog();
        if (dialog == nullptr || !post(dialog)) {
            return false;
        }
        g_actedOn = dialog;
        return true;
    });
    if (posted) {
        Session::Sync(timeout);
    }
    return posted;
}

}  // namespace

Driver::Driver() = default;
Driver::~Driver() = default;

void Driver::SetTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

bool Driver::WaitUntil(const std::function<bool()>& condition)
{
    return automation::PollUntil([&] { return OnUiThread<bool>(condition); }, m_timeout);
}

void Driver::Sync()
{
    Session::Sync(m_timeout);
}

bool Driver::WaitForDialog(std::string_view titleUtf8)
{
    const std::string title(titleUtf8);
    return WaitUntil([&] {
        const HWND dialog = automation::windows::ActiveDialog();
        return dialog != nullptr && (title.empty() || TextOf(dialog) == title);
    });
}

bool Driver::WaitPainted()
{
    // Shown, and nothing of it waits to be painted any more.
    return WaitUntil([] {
        const HWND dialog = automation::windows::ActiveDialog();
        return dialog != nullptr && !GetUpdateRect(dialog, nullptr, FALSE);
    });
}

bool Driver::WaitForDialogToClose()
{
    // The dialog the last action went to may have closed already, or be closing: its input
    // was taken before this step.
    const HWND actedOn = g_actedOn.exchange(nullptr);
    const HWND active = ActiveDialog();
    if (actedOn != nullptr && active != actedOn) {
        return true;
    }
    return WaitUntil([&] { return automation::windows::ActiveDialog() != active; });
}

bool Driver::WaitVisible(int id)
{
    return WaitUntil([id] { return ShownControl(ControlOf(automation::windows::ActiveDialog(), id)); });
}

bool Driver::WaitHidden(int id)
{
    return WaitUntil([id] {
        const HWND c = ControlOf(automation::windows::ActiveDialog(), id);
        return c != nullptr && !IsWindowVisible(c);
    });
}

bool Driver::WaitEnabled(int id)
{
    return WaitUntil([id] {
        const HWND c = ControlOf(automation::windows::ActiveDialog(), id);
        return ShownControl(c) && IsWindowEnabled(c);
    });
}

bool Driver::WaitDisabled(int id)
{
    return WaitUntil([id] {
        const HWND c = ControlOf(automation::windows::ActiveDialog(), id);
        return c != nullptr && !IsWindowEnabled(c);
    });
}

bool Driver::WaitForRows(int listId, int atLeast)
{
    return WaitUntil([=] {
        const HWND list = ControlOf(automation::windows::ActiveDialog(), listId);
        return list != nullptr && IsListView(list) && RowCount(list) >= atLeast;
    });
}

bool Driver::Click(int id)
{
    return Act(*this, m_timeout, [id](HWND dialog) {
        const HWND control = ControlOf(dialog, id);
        if (!ShownControl(control)) {
            return false;
        }
        // At the control's centre, through the dialog: a disabled control lets the click
        // pass to the dialog, as the system does with a person's.
        const RECT r = ClientRectOf(control, dialog);
        PostClick(dialog, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON);
        return true;
    });
}

bool Driver::RightClick(int x, int y)
{
    return Act(*this, m_timeout, [=](HWND dialog) {
        // The window procedure turns the release into the context-menu message.
        PostClick(dialog, POINT{x, y}, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON);
        return true;
    });
}

bool Driver::PressKey(UINT vk, unsigned modifiers)
{
    return Act(*this, m_timeout, [=](HWND dialog) {
        const HWND focus = GetFocus();
        PostKey(focus != nullptr && IsChild(dialog, focus) ? focus : dialog, vk, modifiers);
        return true;
    });
}

bool Driver::Close()
{
    // What the title bar's close box sends.
    return Act(*this, m_timeout, [](HWND dialog) { return PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE; });
}

bool Driver::ChooseSystemMenu(UINT commandId)
{
    return Act(*this, m_timeout, [=](HWND dialog) {
        HMENU menu = GetSystemMenu(dialog, FALSE);
        const UINT state = menu != nullptr ? GetMenuState(menu, commandId, MF_BYCOMMAND) : static_cast<UINT>(-1);
        if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) != 0) {
            return false;
        }
        // What the menu sends when the item is chosen.
        return PostMessageW(dialog, WM_SYSCOMMAND, commandId, 0) != FALSE;
    });
}

std::vector<std::pair<std::string, UINT>> Driver::SystemMenuItems()
{
    return OnUiThread<std::vector<std::pair<std::string, UINT>>>([] {
        std::vector<std::pair<std::string, UINT>> items;
        const HWND dialog = automation::windows::ActiveDialog();
        HMENU menu = dialog != nullptr ? GetSystemMenu(dialog, FALSE) : nullptr;
        for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
            wchar_t text[256] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, static_cast<int>(std::size(text)), MF_BYPOSITION);
            items.emplace_back(Utf8(text), GetMenuItemID(menu, i));
        }
        return items;
    });
}

void Driver::AnswerNextMessageBox(int answer)
{
    MessageBoxWatch::QueueAnswer(answer);
}

std::vector<MessageBoxRecord> Driver::MessageBoxes() const
{
    return MessageBoxWatch::Records();
}

WindowState Driver::State()
{
    return OnUiThread<WindowState>([] {
        WindowState state;
        const HWND dialog = automation::windows::ActiveDialog();
        if (dialog == nullptr) {
            return state;
        }
        state.hwnd = dialog;
        state.title = TextOf(dialog);
        state.visible = IsWindowVisible(dialog) != FALSE;
        RECT client{};
        GetClientRect(dialog, &client);
        state.clientWidth = client.right;
        state.clientHeight = client.bottom;
        const HWND focus = GetFocus();
        g_actedOn = dialog;
        for (HWND control : ChildrenOf(dialog)) {
            ControlState c;
            c.id = GetDlgCtrlID(control);
            c.className = ClassOf(control);
            c.visible = IsWindowVisible(control) != FALSE;
            c.enabled = IsWindowEnabled(control) != FALSE;
            c.focused = focus == control;
            c.rect = ClientRectOf(control, dialog);
            c.style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
            if (IsListView(control)) {
                c.columns = ColumnHeadings(control);
                for (int r = 0; r < RowCount(control); ++r) {
                    c.rows.push_back(RowTexts(control, r));
                }
            } else if (ShowsText(control)) {
                c.text = TextOf(control);
            }
            state.controls.push_back(std::move(c));
        }
        return state;
    });
}

Image Driver::GrabIconic()
{
    return Image();
}

HWND Driver::ActiveDialog()
{
    return OnUiThread<HWND>([] { return automation::windows::ActiveDialog(); });
}

void Driver::OnUi(const std::function<void()>& fn)
{
    Session::Call(fn);
}

}  // namespace afx::testing
