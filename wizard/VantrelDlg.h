// The one wizard page: dialog template 102. It lives on the stack of InitInstance for the
// whole run; the removal worker reaches it only through g_pWizardDlg, window operations and
// the two accessors below.
#pragma once

#include "afx/Afx.h"

#include "resource.h"

#include <atomic>

class CVantrelDlg : public CDialog {
public:
    CVantrelDlg();
    ~CVantrelDlg() override;

    enum { IDD = IDD_VANTREL_DIALOG };
    // DoModal's result when the manifest could not be read at start-up: the page was never
    // shown, and the program ends with a non-zero exit status.
    static constexpr int kResultNoManifest = IDABORT;

    // Posted by the worker after its last change to the page, as its last access to it: from
    // then on the page may end, and Finish is shown.
    static constexpr UINT WM_REMOVAL_FINISHED = WM_APP + 1;
    // Sent by the worker once its last row is in: the page switches to its completion state.
    static constexpr UINT WM_SHOW_COMPLETION = WM_APP + 2;

    // The window title: the template with its placeholders expanded.
    CString ExpandTitleTemplate(const CString& strTemplate);

    // What the worker reads of the page: the full path of the manifest beside the program,
    // and the product name the completion texts carry, as "Uninstall" read it.
    LPCSTR ManifestPath() const { return m_szManifestPath; }
    const CString& RunProductName() const { return m_strRunProductName; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Tells the user that the manifest cannot be read and ends the page unshown.
    BOOL EndForMissingManifest(const CString& strManifest);
    // Tells the user why the uninstall cannot run and ends the page unshown.
    BOOL EndUnshown(const CString& strMessage);
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnBnClickedUninstall();
    afx_msg void OnBnClickedFinish();
    afx_msg void OnBnClickedCancel();
    afx_msg LRESULT OnRemovalFinished(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowCompletion(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    HICON m_hIcon;
    CListCtrl m_listProgress;
    // Header lines 1, 3 and 4 for the title placeholders, each cut to 259 bytes.
    char m_szProductName[MAX_PATH];
    char m_szProductVersion[MAX_PATH];
    char m_szCompanyName[MAX_PATH];
    CString m_strFollowUpTarget;
    CButton m_btnUninstall;
    CEdit m_editInstallFolder;
    CStatic m_staticFolderLabel;
    CStatic m_staticIntro;
    char m_szManifestPath[MAX_PATH];
    CButton m_btnCancel;
    CStatic m_staticDoneMessage;
    CButton m_btnFinish;
    CStatic m_staticHeading;
    CStatic m_staticSubHeading;
    CStatic m_staticDoneHeading;
    CStatic m_staticDoneSubHeading;
    CFont m_fontHeading;

    CString m_strRunProductName;
    // From "Uninstall" until the run-finished message; while it is set the page cannot be
    // ended (close box, Escape, Enter, Finish), since the worker still uses it.
    std::atomic<bool> m_bRemovalRunning{false};

    // The control-colour brushes, owned by the page for its lifetime: the body colour and the
    // banner colour.
    CBrush m_brushBody;
    CBrush m_brushBanner;
};

// Set once by OnInitDialog, before the manifest is first read; afterwards only read.
extern CVantrelDlg* g_pWizardDlg;
