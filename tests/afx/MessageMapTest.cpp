#include "DialogFixture.h"

#include <vector>

using afx::testing::Driver;

namespace {

// A page derived from the test dialog: its own map first, then the test dialog's, then
// CDialog's, then the default processing.
class CDerivedDlg : public CTestDlg {
public:
    std::vector<const char*> m_calls;

protected:
    afx_msg void OnFirstAdd() { m_calls.push_back("first"); }
    afx_msg void OnSecondAdd() { m_calls.push_back("second"); }
    afx_msg void OnWorkerCommand() { m_calls.push_back("worker"); }
    afx_msg void OnAnyCommand() { m_calls.push_back("command"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedDlg, CTestDlg)
    ON_BN_CLICKED(IDC_ADD_ROW, &CDerivedDlg::OnFirstAdd)
    ON_BN_CLICKED(IDC_ADD_ROW, &CDerivedDlg::OnSecondAdd)
    ON_COMMAND(IDC_START_WORKER, &CDerivedDlg::OnWorkerCommand)
    ON_CONTROL(EN_CHANGE, IDC_NAME, &CDerivedDlg::OnAnyCommand)
END_MESSAGE_MAP()

using MessageMapTest = DialogFixture;

TEST_F(MessageMapTest, TheFirstMatchingEntryOfTheMostDerivedMapWins)
{
    CDerivedDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.Click(IDC_ADD_ROW);
        d.Click(IDC_START_WORKER);  // BN_CLICKED is a command: ON_COMMAND takes it
        d.Sync();
        // Not in the derived map: the base map's handler runs.
        d.OnUi([&] { dlg.SendMessage(WM_SYSCOMMAND, IDM_TEST_ABOUT, 0); });
        // A notification nobody maps goes to the default processing and changes nothing.
        d.OnUi([&] { dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_ADD_ROW, BN_DOUBLECLICKED), 0); });
        d.PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.m_calls, (std::vector<const char*>{"first", "worker"}));
    EXPECT_EQ(dlg.m_nAddCount, 0);
    EXPECT_EQ(dlg.m_nAboutCount, 1);
    EXPECT_EQ(dlg.m_nCancelCount, 1);
}

TEST_F(MessageMapTest, HandlersReachTheDefaultProcessingThroughTheBaseClass)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        // WM_GETTEXTLENGTH is in no map: the window's default processing answers.
        LRESULT length = 0;
        d.OnUi([&] { length = dlg.SendMessage(WM_GETTEXTLENGTH, 0, 0); });
        EXPECT_EQ(length, static_cast<LRESULT>(std::string("Framework Test").size()));
        // The control-colour default gives the page's face colour for the plain label.
        EXPECT_TRUE(d.WaitUntil([&] {
            for (const auto& ask : dlg.m_ctlColorAsks) {
                if (ask.first == IDC_PLAIN_LABEL) {
                    return true;
                }
            }
            return false;
        }));
        // SC_CLOSE passed on by OnSysCommand ends up in OnCancel.
        d.OnUi([&] { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
        EXPECT_TRUE(d.WaitForDialogToClose());
    });
    EXPECT_EQ(dlg.m_nCancelCount, 1);
    EXPECT_EQ(dlg.m_sysCommands, std::vector<UINT>{SC_CLOSE});
}

TEST_F(MessageMapTest, StaticsAndDisabledEditsAskForStaticColours)
{
    CTestDlg dlg;
    afx::testing::RunModal(dlg, [&](Driver& d) {
        ASSERT_TRUE(d.WaitForDialog());
        d.Grab();  // paints every control once
        d.PressKey(VK_ESCAPE);
    });
    bool labelAsked = false;
    bool editAsked = false;
    for (const auto& [id, kind] : dlg.m_ctlColorAsks) {
        if (id == IDC_NAME_LABEL) {
            labelAsked = true;
            EXPECT_EQ(kind, static_cast<UINT>(CTLCOLOR_STATIC));
        }
        if (id == IDC_NAME) {
            editAsked = true;
            EXPECT_EQ(kind, static_cast<UINT>(CTLCOLOR_STATIC)) << "a disabled edit asks as a static";
        }
        EXPECT_NE(id, IDOK) << "push buttons keep the system's colours";
    }
    EXPECT_TRUE(labelAsked);
    EXPECT_TRUE(editAsked);
}

}  // namespace
