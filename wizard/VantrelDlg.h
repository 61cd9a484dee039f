// The one wizard page: dialog template 102. It lives on the stack of InitInstance for the
// whole run; the removal worker reaches it only through g_pWizardDlg and window operations.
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

    // Title placeholders, expanded once while the page is filled.
    CString ExpandTitleTemplate(const CString& strTemplate);
    CString ExpandPlaceholder(const CString& strSegment);

    // Backgrounds of the page's texts: the body colour (the shading of rows 100 to 149) and
    // the flat colour of the banner's right part.
    static constexpr COLORREF kBodyColour = RGB(241, 242, 246);
    static constexpr COLORREF kBannerColour = RGB(245, 247, 253);

    // Colour of pixel row y of the page's background shading: one step lighter in every
    // channel every 50 rows, each channel held at 255 once it gets there.
    static COLORREF ShadingColourOfRow(int y);

    // Empties a folder depth first; never descends into a link.
    void DeleteFolderContents(CString strFolder);

    HICON m_hIcon;
    CListCtrl m_listProgress;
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

    // The product name the completion texts carry, as "Uninstall" read it.
    CString m_strRunProductName;
    // From "Uninstall" until the worker's last change to the page; while it is set the page
    // cannot be ended (close box, Escape, Enter, Finish), since the worker still uses it.
    std::atomic<bool> m_bRemovalRunning{false};
    // Called by the worker after its last change to the page: the page may end from now on.
    // It is the worker's last access to the page.
    void ReleaseAfterRun();

    // The control-colour brushes, owned by the page for its lifetime: the body colour and the
    // banner colour.
    CBrush m_brushBody;
    CBrush m_brushBanner;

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

    DECLARE_MESSAGE_MAP()
};

// Set once by OnInitDialog, before the manifest is first read; afterwards only read.
extern CVantrelDlg* g_pWizardDlg;

// The removal worker's controlling function (AfxBeginThread form); always returns 1.
UINT RemovalThreadProc(LPVOID pParam);

// Fills the 260-byte buffer with the Program Files folder from the registry (environment
// references expanded); leaves it as it was and returns FALSE when that cannot be read.
BOOL ReadProgramFilesPath(char (&szPath)[MAX_PATH]);

// Whether "Finish" hands the follow-up target to the shell: after its first 7 bytes, the
// first dot must have a byte in front of it and one behind it.
bool FollowUpTargetPasses(const CString& strTarget);
