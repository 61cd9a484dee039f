// The wizard page run in-process against a fresh test machine laid out as the launcher leaves
// it: the manifest in the staging folder %TEMP%\$ddinstall\ beside a Vantrel.exe that the
// page takes for its own executable. Texts read back from the page are UTF-8; texts written
// to the machine are ANSI bytes of its code page.
#pragma once

#include "VantrelDlg.h"

#include "afx/testing/Testing.h"
#include "support/Fixtures.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The page with its handlers in reach: a test can run them on the user-interface thread while
// the worker, which needs that thread for every change to the page, has to wait.
class CDrivableVantrelDlg : public CVantrelDlg {
public:
    using CVantrelDlg::OnBnClickedUninstall;

    // The control bound to the progress list; only while the page is open.
    CListCtrl& ProgressList() { return static_cast<CListCtrl&>(*GetDlgItem(IDC_PROGRESS_LIST)); }

    // While set, the worker's run-finished message is held here instead of reaching the page:
    // a test can act in the moment between the worker letting go and the page hearing of it.
    std::atomic<bool> m_bHoldRunFinished{false};
    std::atomic<bool> m_bRunFinishedHeld{false};

    // While set, every background paint of the page notes which controls were visible then
    // (their identifiers, ascending): what the user could have seen in that frame.
    // Written and read on the user-interface thread only.
    bool m_bNotePaintedLooks = false;
    std::vector<std::vector<int>> m_paintedLooks;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_REMOVAL_FINISHED && m_bHoldRunFinished) {
            m_bRunFinishedHeld = true;
            return 0;
        }
        if (message == WM_ERASEBKGND && m_bNotePaintedLooks) {
            m_paintedLooks.push_back(VisibleControls());
        }
        return CVantrelDlg::WindowProc(message, wParam, lParam);
    }

    std::vector<int> VisibleControls()
    {
        std::vector<int> visible;
        for (const int id : {IDC_INTRO, IDC_INSTALL_FOLDER, IDC_FOLDER_LABEL, IDC_UNINSTALL, IDC_CANCEL,
                             IDC_PROGRESS_LIST, IDC_DONE_MESSAGE, IDC_FINISH, IDC_HEADING, IDC_SUBHEADING,
                             IDC_DONE_HEADING, IDC_DONE_SUBHEADING}) {
            if (CWnd* pControl = GetDlgItem(id); pControl != nullptr && pControl->IsWindowVisible()) {
                visible.push_back(id);
            }
        }
        return visible;
    }
};

// A special folder (CSIDL_*) of the current machine, as the shell gives it.
std::string SpecialFolder(int nFolder);

// The rows of `head` followed by those of `tail`.
std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail);

// Every folder from the drive down to the user's Programs folder on a default machine,
// shortest first: the levels a program-group chain lists.
extern const std::vector<std::string> kProgramsLevels;


class RemovalRunFixture : public ::testing::Test {
protected:
    RemovalRunFixture() : RemovalRunFixture(TestMachine::Options{}) {}
    explicit RemovalRunFixture(const TestMachine::Options& options);
    ~RemovalRunFixture() override;

    using Drive = std::function<void(afx::testing::Driver&, CDrivableVantrelDlg&)>;

    struct Outcome {
        INT_PTR result = 0;
        std::vector<std::string> rows;         // the progress list, top to bottom
        afx::testing::WindowState completed;   // the page once the worker has finished
        std::string Text(int id) const;        // a control's text in the completion state
    };

    // Places the wizard (and the manifest beside it) in another folder, e.g. outside the
    // staging folder; call before WriteManifest.
    void PlaceWizardIn(const std::string& strFolder);
    void WriteManifest(std::string_view text) const;
    std::string ManifestPath() const { return m_strWizardFolder + "Uninstallerpathtn.ini"; }

    // Opens the page, runs m_beforeClick, clicks "Uninstall" (the trace is cleared just
    // before), waits until the worker has made its last change to the page, then runs `then`
    // (default: the close box).
    Outcome RunRemoval(const Drive& then = {});
    Drive m_beforeClick;
    INT_PTR RunPage(const Drive& drive);
    static bool WaitForRunEnd(afx::testing::Driver& d, CDrivableVantrelDlg& dlg);

    // Trace since the last clear: the calls in order, optionally only those named.
    std::vector<std::string> Calls(const std::vector<std::string>& only = {}) const;
    // The traced argument `arg` of every call named `call`.
    std::vector<std::string> Arguments(const std::string& call, const std::string& arg) const;
    int PauseCount() const;
    // Rows that report an action (every row but the five headings); each has its pause.
    static int ActionRowCount(const std::vector<std::string>& rows);

    // Registry fixtures on the current machine.
    static void SetValue(HKEY hRoot, const char* pszSubKey, const char* pszValue, const char* pszData = "x");
    static bool KeyExists(HKEY hRoot, const char* pszSubKey);
    static bool ValueExists(HKEY hRoot, const char* pszSubKey, const char* pszValue);

    TestMachine m_machine;
    std::string m_strStaging;       // %TEMP%\$ddinstall\, with its trailing backslash
    std::string m_strWizardFolder;  // where Vantrel.exe and the manifest lie; trailing backslash

private:
    std::optional<std::string> m_savedOpener;
};

// The same on a machine whose ANSI code page is 932.
class RemovalRunFixture932 : public RemovalRunFixture {
protected:
    RemovalRunFixture932();
};
