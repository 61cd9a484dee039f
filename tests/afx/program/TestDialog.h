// A small dialog of the framework's own, used by the framework's tests in-process and by the
// test program that automation drives from another process. Template 9100; its controls
// cover every control class the programs use.
#pragma once

#include "afx/Afx.h"

#include <atomic>
#include <utility>
#include <vector>

enum : int {
    IDD_FRAMEWORK_TEST = 9100,
    IDB_TEST_BITMAP = 9101,
    IDI_TEST_ICON = 9102,
    IDS_TEST_ABOUT = 9103,
    IDC_NAME_LABEL = 101,
    IDC_NAME = 102,
    IDC_ADD_ROW = 103,
    IDC_DISABLED = 104,
    IDC_ROWS = 105,
    IDC_PICTURE = 106,
    IDC_START_WORKER = 107,
    IDC_PLAIN_LABEL = 108,
    IDC_ASK = 109,
    IDM_TEST_ABOUT = 0x0010,
};

// Colours the test dialog paints with, so that tests can find them in a grabbed image.
inline constexpr COLORREF kPageColour = RGB(250, 240, 200);
inline constexpr COLORREF kLabelBrush = RGB(200, 230, 255);
inline constexpr COLORREF kLabelText = RGB(0, 0, 128);
inline constexpr COLORREF kEditBrush = RGB(230, 255, 230);
inline constexpr COLORREF kLineColour = RGB(255, 0, 0);
inline constexpr int kLineY = 3;
inline constexpr int kLineFrom = 10;
inline constexpr int kLineTo = 20;
inline constexpr int kWorkerRows = 150;

class CTestDlg : public CDialog {
public:
    CTestDlg();

    // What the page saw, for the tests.
    int m_nInitCount = 0;
    int m_nOkCount = 0;
    int m_nCancelCount = 0;
    int m_nAddCount = 0;
    int m_nAboutCount = 0;
    int m_nPaintCount = 0;
    std::vector<UINT> m_sysCommands;
    std::vector<std::pair<int, UINT>> m_ctlColorAsks;  // (control id, CTLCOLOR_* kind)
    int m_nAskAnswer = 0;       // the answer of the last message box
    bool m_bEndInInit = false;  // EndDialog(77) from OnInitDialog
    // The worker's observations: every SendMessage that inserted a row returned with the row
    // already there.
    std::atomic<int> m_nWorkerRows{0};
    std::atomic<int> m_nWorkerMismatches{0};
    std::atomic<bool> m_bWorkerDone{false};

    CListCtrl m_listRows;
    CButton m_btnAdd;
    CEdit m_editName;
    CStatic m_staticLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnBnClickedAddRow();
    afx_msg void OnBnClickedStartWorker();
    afx_msg void OnBnClickedAsk();

    DECLARE_MESSAGE_MAP()

private:
    static UINT WorkerProc(LPVOID pParam);
    CBrush m_brushLabel;
    CBrush m_brushEdit;
};
