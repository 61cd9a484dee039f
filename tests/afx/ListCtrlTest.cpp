/*
 * Checks the test dialog's list control: where InsertItem puts rows, how item and column messages
 * answer, how the view scrolls, how selection is painted, and rows inserted from a worker thread.
 * Each test runs the dialog modally and makes its list calls inside Driver::OnUi, on the
 * user-interface thread. It then compares the control's answers with the Driver's State dump,
 * which also holds the column headings and each row's cells.
 */
#include "DialogFixture.h"

#include <string>
#include <vector>

using afx::testing::Driver;

namespace {

using ListCtrlTest = DialogFixture;

// Collects the first-column text of every row, top to bottom, for comparison with a step's
// expected rows.
std::vector<std::string> Rows(CListCtrl& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        rows.push_back(list.GetItemText(i, 0).GetString());
    }
    return rows;
}

TEST_F(ListCtrlTest, InsertionAtInsideAndPastTheEnd)
{
    // Each step gives the index asked for, the text, the index InsertItem must return, and the
    // whole list expected afterwards.
    struct Step {
        int index;
        const char* text;
        int returned;
        std::vector<std::string> rows;
    } const steps[] = {
        {0, "a", 0, {"a"}},
        {5, "b", 1, {"a", "b"}},                  // past the end: appended
        {2, "c", 2, {"a", "b", "c"}},             // at the end: appended
        {0, "d", 0, {"d", "a", "b", "c"}},        // inside: later rows move down
        {2, "e", 2, {"d", "a", "e", "b", "c"}},
        {-1, "x", -1, {"d", "a", "e", "b", "c"}}, // refused
    };
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        // The steps build on one list in order. For example, inserting "e" at 2 into d, a, b, c
        // gives d, a, e, b, c.
        for (const Step& step : steps) {
            int returned = 0;
            d.OnUi([&] { returned = dlg.m_listRows.InsertItem(step.index, step.text); });
            EXPECT_EQ(returned, step.returned) << step.text;
            EXPECT_EQ(Rows(dlg.m_listRows), step.rows) << step.text;
        }
        // The dump shows the same rows and the column heading.
        const auto state = d.State();
        const auto* list = state.Control(IDC_ROWS);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->columns, std::vector<std::string>{"Rows"});
        ASSERT_EQ(list->rows.size(), 5u);
        EXPECT_EQ(list->rows[2], std::vector<std::string>{"e"});
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(ListCtrlTest, ItemMessagesAnswerAsThePlatform)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.OnUi([&] {
            // The single "Rows" column starts 200 pixels wide.
            EXPECT_EQ(dlg.m_listRows.GetColumnWidth(0), 200);
            // Column index 5 lies past the one existing column, so the new column is appended at
            // index 1.
            EXPECT_EQ(dlg.m_listRows.InsertColumn(5, "Second", LVCFMT_LEFT, 80), 1);
            LVITEMA sub{};
            sub.mask = LVIF_TEXT;
            sub.iSubItem = 1;
            sub.pszText = const_cast<char*>("no");
            // A new item cannot start on a subitem, so the insert is refused with -1.
            EXPECT_EQ(dlg.m_listRows.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&sub)), -1);
            EXPECT_EQ(dlg.m_listRows.InsertItem(0, "first"), 0);
            EXPECT_TRUE(dlg.m_listRows.SetItemText(0, 1, "detail"));
            EXPECT_EQ(dlg.m_listRows.GetItemText(0, 1), "detail");
            // A row that does not exist gives empty text.
            EXPECT_EQ(dlg.m_listRows.GetItemText(7, 0), "");
            char small[4];
            // A 4-byte buffer holds 3 characters plus the terminator, and the return value counts
            // only those 3.
            EXPECT_EQ(dlg.m_listRows.GetItemText(0, 0, small, sizeof small), 3);
            EXPECT_STREQ(small, "fir");
            EXPECT_TRUE(dlg.m_listRows.DeleteItem(0));
            EXPECT_EQ(dlg.m_listRows.GetItemCount(), 0);
        });
        d.PressKey(VK_ESCAPE);
    });
}

// Rows added below the view leave it where it is; bringing a row into view scrolls by whole
// rows, as little as needed.
TEST_F(ListCtrlTest, TheViewStaysPutAsRowsArriveAndScrollsOnlyToShowARow)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.OnUi([&] {
            CListCtrl& list = dlg.m_listRows;
            for (int i = 0; i < 60; ++i) {
                list.InsertItem(i, ("row " + std::to_string(i)).c_str());
            }
            // The page must hold fewer than 45 rows, so that row 45 starts below the view.
            const int perPage = list.GetCountPerPage();
            ASSERT_GT(perPage, 0);
            ASSERT_LT(perPage, 45);
            EXPECT_EQ(list.GetTopIndex(), 0);
            EXPECT_TRUE(list.EnsureVisible(45, FALSE));
            // With 10 rows per page, the top becomes 36, so that rows 36 to 45 are shown.
            EXPECT_EQ(list.GetTopIndex(), 45 - perPage + 1) << "the row lands at the bottom";
            EXPECT_TRUE(list.EnsureVisible(45 - perPage + 1, FALSE));
            EXPECT_EQ(list.GetTopIndex(), 45 - perPage + 1) << "a row in view moves nothing";
            EXPECT_TRUE(list.EnsureVisible(3, FALSE));
            // Row 3 is above the view, so the list scrolls up until row 3 is the top row.
            EXPECT_EQ(list.GetTopIndex(), 3) << "the row lands at the top";
            // Rows run from 0 to 59, so 60 is refused.
            EXPECT_FALSE(list.EnsureVisible(60, FALSE));
            list.DeleteAllItems();
            EXPECT_EQ(list.GetTopIndex(), 0);
        });
        d.PressKey(VK_ESCAPE);
    });
}

// A click marks the row under it and the arrow keys move the mark; each shows on screen.
TEST_F(ListCtrlTest, AClickOrAKeySelectsARowAndTheMarkIsPainted)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.OnUi([&] {
            for (int i = 0; i < 40; ++i) {
                dlg.m_listRows.InsertItem(i, ("row " + std::to_string(i)).c_str());
            }
            dlg.m_listRows.EnsureVisible(20, FALSE);
        });
        // Grab returns an image of the page, so a change in the mark shows up as a different
        // image.
        const afx::testing::Image before = d.Grab();
        ASSERT_TRUE(d.Click(IDC_ROWS));
        const afx::testing::Image clicked = d.Grab();
        EXPECT_NE(clicked, before) << "the clicked row is marked";
        ASSERT_TRUE(d.PressKey(VK_UP));
        EXPECT_NE(d.Grab(), clicked) << "the mark moved up a row";
        d.PressKey(VK_ESCAPE);
    });
}

TEST_F(ListCtrlTest, AWorkerInsertsRowsBySentMessagesWhileThePagePaints)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        // The button is enabled only when no worker is running, so this waits for the page to be
        // ready.
        ASSERT_TRUE(d.WaitEnabled(IDC_START_WORKER));
        d.Click(IDC_START_WORKER);
        // Painting goes on while the worker's calls come in; every grab is a full repaint.
        ASSERT_TRUE(d.WaitUntil([&] { return !d.Grab().IsNull() && dlg.m_bWorkerDone.load(); }));
        EXPECT_EQ(dlg.m_nWorkerRows.load(), kWorkerRows);
        // The dialog's mismatch counter must stay at zero across every insert the worker made.
        EXPECT_EQ(dlg.m_nWorkerMismatches.load(), 0);
        EXPECT_TRUE(d.WaitEnabled(IDC_START_WORKER));
        const auto state = d.State();
        ASSERT_EQ(state.Control(IDC_ROWS)->rows.size(), static_cast<std::size_t>(kWorkerRows));
        // The rows come in order, so the last one is numbered kWorkerRows - 1.
        EXPECT_EQ(state.Control(IDC_ROWS)->rows.back()[0], "worker " + std::to_string(kWorkerRows - 1));
        d.PressKey(VK_ESCAPE);
    });
}

}  // namespace
