// The driver: drives the dialogs of the process it runs in as a person would and looks inside
// them. In-process tests (afx/testing/Testing.h) and automation scripts (docs/automation.md)
// both use it; programs never include it.
//
// Threads: the code under test runs on the user-interface thread (the test's main thread,
// which called EnsureApplication). The drive function runs on a separate driver thread, so
// that a dialog's modal loop, a nested dialog (an About box, a message box) or a worker can
// run while the test waits. Every Driver member carries its work to the user-interface
// thread; actions are posted as real mouse and key input to the controls (a disabled or hidden
// control ignores them, just as it ignores a person), and waits poll a condition on the
// user-interface thread until it holds or the timeout passes. Nothing waits for a fixed time.
//
// This header is the same for both targets; each has its own implementation, chosen by the
// build: qt/ (the framework's Qt backend on Linux) and windows/ (the system's own windows,
// seen through the platform's API alone).
//
// Example:
//
//     afx::testing::EnsureApplication();
//     CMyDlg dlg;
//     INT_PTR result = afx::testing::RunModal(dlg, [](afx::testing::Driver& d) {
//         ASSERT_TRUE(d.WaitEnabled(IDC_GO));
//         ASSERT_TRUE(d.Click(IDC_GO));
//         ASSERT_TRUE(d.WaitForRows(IDC_LIST, 3));
//         EXPECT_EQ(d.State().Control(IDC_LIST)->rows[0][0], "first");
//         d.PressKey(VK_ESCAPE);
//     });
//     EXPECT_EQ(result, IDCANCEL);
//
// The driver addresses the active dialog: the innermost modal dialog on screen when the call
// is made (the About box while it is open, the page again after it closes). Texts in the
// state and the JSON are UTF-8, converted from the machine's ANSI code page.
#pragma once

#include "afx/DriverHooks.h"
#include "afx/automation/Image.h"
#include "afx/automation/WindowApi.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace afx::testing {

struct ControlState {
    int id = 0;
    std::string className;  // "Button", "Static", "Edit", "SysListView32"
    std::string text;
    bool visible = false;   // the control and its window are shown
    bool enabled = false;
    bool focused = false;
    RECT rect{};            // in the dialog's client coordinates, pixels
    DWORD style = 0;
    std::vector<std::string> columns;           // list views: column headings
    std::vector<std::vector<std::string>> rows; // list views: every row, one text per column
};

struct WindowState {
    HWND hwnd = nullptr;
    std::string title;
    bool visible = false;
    int clientWidth = 0;
    int clientHeight = 0;
    std::vector<ControlState> controls;  // template order

    // The first control with that id; null if none.
    const ControlState* Control(int id) const;
    // {"title":..., "client":[w,h], "controls":[{"id":..,"class":..,"text":..,"visible":..,
    //  "enabled":..,"focused":..,"rect":[l,t,r,b],"rows":[[...],...]}, ...]}
    std::string ToJson() const;
};

using MessageBoxRecord = afx::MessageBoxRecord;

// Modifier keys for PressKey.
enum Modifiers : unsigned { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Every wait gives up after this long and returns false (default 30 s).
    void SetTimeout(std::chrono::milliseconds timeout);

    // A dialog is shown and active; with a title, one whose title equals it.
    bool WaitForDialog(std::string_view titleUtf8 = {});
    // The active dialog has been painted at least once.
    bool WaitPainted();
    // The active dialog is no longer the one that was active when the call was made.
    bool WaitForDialogToClose();
    bool WaitVisible(int id);
    bool WaitHidden(int id);
    bool WaitEnabled(int id);
    bool WaitDisabled(int id);
    bool WaitForRows(int listId, int atLeast);
    // Polls `condition` on the user-interface thread until it returns true.
    bool WaitUntil(const std::function<bool()>& condition);
    // Waits until the user-interface thread has handled everything posted before this call.
    void Sync();

    // Left click at the centre of the control, as a person would: press and release. False
    // if the active dialog has no such control or it is hidden; a disabled control takes the
    // click and ignores it (the call still returns true).
    bool Click(int id);
    // Right click at a point of the active dialog's client area (opens the system menu on
    // the title area or banner).
    bool RightClick(int x, int y);
    // A key press and release sent to the focused control of the active dialog (VK_RETURN,
    // VK_ESCAPE, VK_TAB, VK_SPACE, VK_F4, letters 'A'..'Z', digits).
    bool PressKey(UINT vk, unsigned modifiers = NoModifier);
    // Presses the close box of the active dialog's title bar.
    bool Close();
    // Opens the system menu (Alt+Space) and chooses the item with that command identifier;
    // false if the menu has no such enabled item (the menu is closed again).
    bool ChooseSystemMenu(UINT commandId);
    // The system menu's items as shown: text ("" for a separator) and command identifier.
    std::vector<std::pair<std::string, UINT>> SystemMenuItems();
    // The next message box answers with this (IDOK, IDYES, ...) at once instead of waiting.
    // Boxes without a queued answer take their default button when nobody can answer.
    void AnswerNextMessageBox(int answer);
    // Every message box shown since the session began, in order.
    std::vector<MessageBoxRecord> MessageBoxes() const;

    // The active dialog's state; an empty state (hwnd null) when no dialog is shown.
    WindowState State();
    std::string DumpJson() { return State().ToJson(); }
    // The active dialog's client area as painted (device pixel ratio 1); null when no dialog
    // is shown.
    Image Grab();
    // The page alone (no controls), painted as if the window were minimised: IsIconic() is
    // TRUE meanwhile, so the page's WM_PAINT takes its minimised path. Linux only: on Windows
    // the system paints a minimised window itself, and this is null.
    Image GrabIconic();

    // Calls onRow (on the user-interface thread) for every row list view `listId` of the
    // active dialog holds now, then for every row inserted into a list of that id until the
    // process ends; texts in UTF-8, one per column as known at insertion. No row is missed
    // or reported twice.
    using RowFn = std::function<void(int row, const std::vector<std::string>& texts)>;
    void FollowRows(int listId, RowFn onRow);
    HWND ActiveDialog();

    // Runs fn on the user-interface thread and returns when it has finished there.
    void OnUi(const std::function<void()>& fn);

private:
    std::chrono::milliseconds m_timeout{30000};
};

using DriveFn = std::function<void(Driver&)>;

// The result of a dialog that was still open when the drive function returned.
constexpr INT_PTR kNotEndedByDriver = -2;

}  // namespace afx::testing
