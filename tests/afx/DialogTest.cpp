/*
 * Drives the framework's modal dialog through CTestDlg and checks how it ends, how keys and clicks
 * are handled, the focus order, window text, edit selection, showing and enabling, and the system
 * menu, against how the platform's dialogs behave. A test that needs a live dialog passes a script
 * to RunModal, which hands it a Driver. The script waits for the dialog, then acts through the
 * Driver or runs code on the user-interface thread with OnUi. Each script here ends the dialog
 * itself, by Escape, a close action or OK. Results are read from the dialog's own counters and
 * from the Driver's State dump.
 */
#include "DialogFixture.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <thread>

using afx::testing::Driver;

namespace {

using DialogTest = DialogFixture;

TEST_F(DialogTest, EndDialogInsideOnInitDialogEndsBeforeTheDialogIsShown)
{
    CTestDlg dlg;
    // The flag makes the dialog end itself during initialization, so DoModal returns without the
    // dialog ever being shown.
    dlg.m_bEndInInit = true;
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_EQ(dlg.m_nInitCount, 1);
    // No paint was counted, so the dialog never reached the screen.
    EXPECT_EQ(dlg.m_nPaintCount, 0);
    // By the time DoModal returns, the dialog's handle has been cleared.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_listRows.m_hWnd, nullptr);  // the bound controls are let go too
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne)
{
    // No template has the id 4242, so DoModal returns -1 instead of running a dialog.
    CDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(DialogTest, EnterEscapeAndTheCloseBoxEndTheDialogAsThePlatformDoes)
{
    // act is the user's action. result is what DoModal must return. ok, cancel and add are how
    // many times the dialog must have counted OK, Cancel and Add Row.
    struct Case {
        const char* label;
        std::function<void(Driver&)> act;
        INT_PTR result;
        int ok;
        int cancel;
        int add;
    } const cases[] = {
        {"Enter on a list clicks the default button", [](Driver& d) { d.PressKey(VK_RETURN); }, IDOK, 1, 0, 0},
        {"Escape cancels", [](Driver& d) { d.PressKey(VK_ESCAPE); }, IDCANCEL, 0, 1, 0},
        {"close box cancels", [](Driver& d) { d.Close(); }, IDCANCEL, 0, 1, 0},
        {"Alt+F4 cancels", [](Driver& d) { d.PressKey(VK_F4, afx::testing::Alt); }, IDCANCEL, 0, 1, 0},
        {"system menu Close cancels", [](Driver& d) { d.ChooseSystemMenu(SC_CLOSE); }, IDCANCEL, 0, 1, 0},
        {"Enter on a focused push button clicks it",
         [](Driver& d) {
             // Tab moves the focus from the list to Add Row, so Enter clicks that button (add
             // count 1) and does not end the dialog; the Escape that follows ends it, which is why
             // the result is IDCANCEL.
             d.PressKey(VK_TAB);
             d.PressKey(VK_RETURN);
             d.PressKey(VK_ESCAPE);
         },
         IDCANCEL, 0, 1, 1},
        {"Space clicks the focused button",
         [](Driver& d) {
             // Space clicks only the focused button and never the default one. Like the Enter
             // case, it needs Escape afterwards to end the dialog.
             d.PressKey(VK_TAB);
             d.PressKey(VK_SPACE);
             d.PressKey(VK_ESCAPE);
         },
         IDCANCEL, 0, 1, 1},
        {"clicking OK", [](Driver& d) { d.Click(IDOK); }, IDOK, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so every counter starts at zero.
        CTestDlg dlg;
        const INT_PTR result = afx::testing::RunModal(dlg, [&](Driver& d) {
            // A failed ASSERT here returns from the script only, not from the test.
            ASSERT_TRUE(d.WaitForDialog("Framework Test"));
            c.act(d);
            EXPECT_TRUE(d.WaitForDialogToClose()) << c.label;
        });
        // The label is streamed into each check so that a failure names its case.
        EXPECT_EQ(result, c.result) << c.label;
        EXPECT_EQ(dlg.m_nOkCount, c.ok) << c.label;
        EXPECT_EQ(dlg.m_nCancelCount, c.cancel) << c.label;
        EXPECT_EQ(dlg.m_nAddCount, c.add) << c.label;
    }
}

TEST_F(DialogTest, FocusFollowsTemplateOrderAndSkipsDisabledControls)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        // The disabled edit is the first tab stop, so the list gets the focus.
        ASSERT_TRUE(d.WaitUntil([&] { return FocusedId(d) == IDC_ROWS; }));
        // Template order after the list; the last Tab wraps back to the list. IDC_DISABLED and the
        // disabled name edit are skipped.
        const int forward[] = {IDC_ADD_ROW, IDC_START_WORKER, IDOK, IDCANCEL, IDC_ROWS};
        for (int expected : forward) {
            d.PressKey(VK_TAB);
            EXPECT_TRUE(d.WaitUntil([&] { return FocusedId(d) == expected; })) << "Tab to " << expected;
        }
        // Shift+Tab from the list wraps backwards to Cancel, the last tab stop.
        d.PressKey(VK_TAB, afx::testing::Shift);
        EXPECT_TRUE(d.WaitUntil([&] { return FocusedId(d) == IDCANCEL; }));

        // A click on a disabled button does nothing and takes no focus.
        d.Click(IDC_DISABLED);
        // The click changes nothing there is to wait for, so Sync lets it be handled before the
        // focus is read.
        d.Sync();
        EXPECT_EQ(FocusedId(d), IDCANCEL);
        // Enabled from the program, it takes part again.
        d.OnUi([&] { dlg.GetDlgItem(IDC_DISABLED)->EnableWindow(TRUE); });
        // Focus goes on Add Row so that the next Tab lands on the button that was just enabled.
        // This shows it sits between Add Row and Start Worker in template order.
        d.OnUi([&] { dlg.GetDlgItem(IDC_ADD_ROW)->SetFocus(); });
        d.PressKey(VK_TAB);
        EXPECT_TRUE(d.WaitUntil([&] { return FocusedId(d) == IDC_DISABLED; }));
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(DialogTest, WindowTextsKeepTheirAnsiBytes)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        CString text;
        d.OnUi([&] { dlg.m_editName.GetWindowText(text); });
        // The edit hands back the same single-byte string it was given, with no conversion.
        EXPECT_EQ(text, "C:\\Program Files\\Caf\xe9");
        // The screen and the dump show the code page's character.
        EXPECT_EQ(d.State().Control(IDC_NAME)->text, "C:\\Program Files\\Caf\xc3\xa9");

        // The title holds bytes beyond ASCII. It is read back unchanged (next checks) while the
        // dump shows their converted form.
        d.OnUi([&] { dlg.SetWindowText("Uninstall \x93Notes\x94"); });
        CString title;
        d.OnUi([&] { dlg.GetWindowText(title); });
        EXPECT_EQ(title, "Uninstall \x93Notes\x94");
        EXPECT_EQ(d.State().title, "Uninstall \xe2\x80\x9cNotes\xe2\x80\x9d");
        // The length is counted in the ANSI bytes, so it equals the CString's length.
        EXPECT_EQ(dlg.GetWindowTextLength(), title.GetLength());
        d.OnUi([&] { dlg.SetDlgItemText(IDC_PLAIN_LABEL, ""); });
        EXPECT_EQ(d.State().Control(IDC_PLAIN_LABEL)->text, "");
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(DialogTest, EditSelectionIsReadAndReplacedInTheControl)
{
    // This is the name edit's starting text.
    const CString original = "C:\\Program Files\\Caf\xe9";
    struct Case {
        int setStart;
        int setEnd;
        int start;  // what GetSel then reports
        int end;
    } const cases[] = {
        {3, 10, 3, 10},
        {0, -1, 0, original.GetLength()},  // -1: to the end
        {5, 5, 5, 5},                      // a caret, nothing selected
    };
    for (const Case& c : cases) {
        CTestDlg dlg;
        afx::testing::RunModal(dlg, [&](Driver& d) {
            ASSERT_TRUE(d.WaitForDialog());
            // The -2 sentinels show whether GetSel wrote anything at all.
            int start = -2;
            int end = -2;
            CString replaced;
            // All four calls run in one OnUi, so no event can change the selection between them.
            d.OnUi([&] {
                dlg.m_editName.SetSel(c.setStart, c.setEnd);
                dlg.m_editName.GetSel(start, end);
                dlg.m_editName.ReplaceSel("XY");
                dlg.m_editName.GetWindowText(replaced);
            });
            EXPECT_EQ(start, c.start) << c.setStart << ", " << c.setEnd;
            EXPECT_EQ(end, c.end) << c.setStart << ", " << c.setEnd;
            // For case {3, 10}, the first 3 characters stay, characters 3 to 9 become "XY" and the
            // rest follows from index 10. For {5, 5}, "XY" is inserted at 5 and nothing is
            // removed.
            EXPECT_EQ(replaced, original.Left(c.start) + "XY" + original.Mid(c.end)) << c.setStart << ", " << c.setEnd;
            d.PressKey(VK_ESCAPE);
        });
    }
}

TEST_F(DialogTest, TextAPersonTypesIsReadBackInAnsi)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.OnUi([&] {
            // The name edit starts disabled, as the focus test shows, so it is enabled before it
            // is given the focus.
            dlg.m_editName.EnableWindow(TRUE);
            dlg.m_editName.SetFocus();
        });
        ASSERT_TRUE(d.WaitUntil([&] { return FocusedId(d) == IDC_NAME; }));
        // The key is sent without Shift, so a lowercase 'z' is typed at the caret, which is at the
        // start.
        d.PressKey('Z');
        CString text;
        // The text is read again on the user-interface thread each time the condition is polled,
        // until the typed key has arrived.
        ASSERT_TRUE(d.WaitUntil([&] {
            d.OnUi([&] { dlg.m_editName.GetWindowText(text); });
            return text != "C:\\Program Files\\Caf\xe9";
        }));
        EXPECT_EQ(text, "zC:\\Program Files\\Caf\xe9");
        EXPECT_EQ(d.State().Control(IDC_NAME)->text, "zC:\\Program Files\\Caf\xc3\xa9");
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(DialogTest, ShowAndEnableChangeWhatThePageOffers)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        BOOL wasVisible = FALSE;
        BOOL wasDisabled = FALSE;
        // ShowWindow returns the window's earlier visibility, so TRUE means the button was
        // showing.
        d.OnUi([&] { wasVisible = dlg.m_btnAdd.ShowWindow(SW_HIDE); });
        EXPECT_TRUE(wasVisible);
        EXPECT_FALSE(dlg.m_btnAdd.IsWindowVisible());
        EXPECT_TRUE(d.WaitHidden(IDC_ADD_ROW));
        // Click returns false when there is nothing visible to click.
        EXPECT_FALSE(d.Click(IDC_ADD_ROW));  // nobody can click a hidden button
        d.OnUi([&] { dlg.m_btnAdd.ShowWindow(SW_SHOW); });
        EXPECT_TRUE(dlg.m_btnAdd.IsWindowVisible());

        // EnableWindow returns nonzero only if the window was disabled before, so FALSE here means
        // it had been enabled.
        d.OnUi([&] { wasDisabled = dlg.m_btnAdd.EnableWindow(FALSE); });
        EXPECT_FALSE(wasDisabled);
        EXPECT_FALSE(dlg.m_btnAdd.IsWindowEnabled());
        d.Click(IDC_ADD_ROW);
        // Sync first, so that a wrongly counted click would have shown up before the check.
        d.Sync();
        EXPECT_EQ(dlg.m_nAddCount, 0);
        d.OnUi([&] { dlg.m_btnAdd.EnableWindow(TRUE); });
        d.Click(IDC_ADD_ROW);
        EXPECT_TRUE(d.WaitUntil([&] { return dlg.m_nAddCount == 1; }));
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(DialogTest, SystemMenuHasTheStandardItemsAndWhatTheProgramAppends)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        const auto items = d.SystemMenuItems();
        // Five entries: Move, a separator (id 0), Close, a second separator, and the item the
        // program appended.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0], (std::pair<std::string, UINT>("&Move", SC_MOVE)));
        EXPECT_EQ(items[1].second, 0u);
        EXPECT_EQ(items[2].second, static_cast<UINT>(SC_CLOSE));
        EXPECT_EQ(items[3].second, 0u);
        EXPECT_EQ(items[4], (std::pair<std::string, UINT>("&About test...", IDM_TEST_ABOUT)));

        ASSERT_TRUE(d.ChooseSystemMenu(IDM_TEST_ABOUT));
        EXPECT_TRUE(d.WaitUntil([&] { return dlg.m_nAboutCount == 1; }));
        // An id that is not on the menu is refused.
        EXPECT_FALSE(d.ChooseSystemMenu(0x7777));

        // A right click on the page's background opens the same menu.
        ASSERT_TRUE(d.RightClick(4, 4));
        EXPECT_TRUE(d.WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        // The popup is closed so that the Escape that follows reaches the dialog.
        d.OnUi([] { QApplication::activePopupWidget()->close(); });
        d.PressKey(VK_ESCAPE);
    });
    // Alt+Space itself is a system command (the key menu), which the page passes on.
    ASSERT_GE(dlg.m_sysCommands.size(), 2u);
    EXPECT_EQ(dlg.m_sysCommands[0], static_cast<UINT>(SC_KEYMENU));
    EXPECT_EQ(dlg.m_sysCommands[1], static_cast<UINT>(IDM_TEST_ABOUT));
}

TEST_F(DialogTest, CallsAimedAtAGoneWindowDoNothing)
{
    CTestDlg dlg;
    // The dialog is ended at once, so every control window is gone before the calls below.
    afx::testing::RunModal(dlg, [](Driver& d) { d.PressKey(VK_ESCAPE); });
    ASSERT_EQ(dlg.m_listRows.m_hWnd, nullptr);
    LRESULT fromWorker = -1;
    // Sends from a second thread while this thread keeps handling events, as a program's worker
    // might after its page has closed.
    RunOnWorker([&] {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<char*>("late");
        dlg.m_listRows.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        fromWorker = dlg.m_listRows.SendMessage(LVM_GETITEMCOUNT, 0, 0);
    });
    // The insert reached no list, so the count sent afterwards answers 0.
    EXPECT_EQ(fromWorker, 0);
    EXPECT_EQ(dlg.m_listRows.GetItemCount(), 0);
    EXPECT_FALSE(dlg.m_btnAdd.IsWindowVisible());
    CString text("unchanged");
    dlg.m_editName.GetWindowText(text);
    // Reading a gone control empties the string instead of leaving its earlier contents.
    EXPECT_EQ(text, "");
}

}  // namespace
