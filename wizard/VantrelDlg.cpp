#include "VantrelDlg.h"

#include "AboutDlg.h"
#include "afx/MinimisedIcon.h"
#include "FinishCleanup.h"
#include "ManifestRules.h"
#include "PageColours.h"
#include "Placeholders.h"
#include "PageProgress.h"
#include "RemovalWorker.h"

#include <cstring>

CVantrelDlg* g_pWizardDlg = nullptr;

namespace {

constexpr char kManifestFileName[] = "Uninstallerpathtn.ini";
constexpr char kIntroTail[] =
    " will be uninstalled from the following folder. Click Uninstall to start the uninstallation.";

// Copies text into one of the page's 260-byte members: at most 259 bytes, never
// splitting a double-byte character.
void CopyFitting(char (&szTarget)[MAX_PATH], const CString& strLine)
{
    const CString strFitting = LeftWholeCharacters(strLine, MAX_PATH - 1);
    std::memcpy(szTarget, static_cast<LPCSTR>(strFitting), static_cast<std::size_t>(strFitting.GetLength()));
    szTarget[strFitting.GetLength()] = '\0';
}

enum class ManifestPathResult {
    Built,
    FolderTooLong,  // the program's folder, a backslash and the file name need over 259 bytes
    Unknown,        // the program's own path cannot be had
};

// The manifest lies next to the running program. Unless it is built, `strShown` names what
// the message can name: the file, or the folder that is too long (empty when even the
// program's own path did not fit).
ManifestPathResult BuildManifestPath(char (&szPath)[MAX_PATH], CString& strShown)
{
    szPath[0] = '\0';
    char szModule[MAX_PATH];
    const DWORD nLength = GetModuleFileNameA(nullptr, szModule, MAX_PATH);
    if (nLength == 0) {
        strShown = kManifestFileName;
        return ManifestPathResult::Unknown;
    }
    if (nLength >= MAX_PATH) {
        strShown.Empty();
        return ManifestPathResult::FolderTooLong;
    }
    PathRemoveFileSpecA(szModule);
    const CString strPath = CString(szModule) + "\\" + kManifestFileName;
    if (strPath.GetLength() > MAX_PATH - 1) {
        strShown = szModule;
        return ManifestPathResult::FolderTooLong;
    }
    strShown = strPath;
    CopyFitting(szPath, strShown);
    return ManifestPathResult::Built;
}

}  // namespace

CVantrelDlg::CVantrelDlg()
    : CDialog(IDD_VANTREL_DIALOG, nullptr)
{
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    m_brushBody.CreateSolidBrush(kBodyColour);
    m_brushBanner.CreateSolidBrush(kBannerColour);
}

CVantrelDlg::~CVantrelDlg() = default;

void CVantrelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_LIST, m_listProgress);
    DDX_Control(pDX, IDC_UNINSTALL, m_btnUninstall);
    DDX_Control(pDX, IDC_INSTALL_FOLDER, m_editInstallFolder);
    DDX_Control(pDX, IDC_FOLDER_LABEL, m_staticFolderLabel);
    DDX_Control(pDX, IDC_INTRO, m_staticIntro);
    DDX_Control(pDX, IDC_CANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_DONE_MESSAGE, m_staticDoneMessage);
    DDX_Control(pDX, IDC_FINISH, m_btnFinish);
    DDX_Control(pDX, IDC_HEADING, m_staticHeading);
    DDX_Control(pDX, IDC_SUBHEADING, m_staticSubHeading);
    DDX_Control(pDX, IDC_DONE_HEADING, m_staticDoneHeading);
    DDX_Control(pDX, IDC_DONE_SUBHEADING, m_staticDoneSubHeading);
}

BEGIN_MESSAGE_MAP(CVantrelDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_UNINSTALL, &CVantrelDlg::OnBnClickedUninstall)
    ON_BN_CLICKED(IDC_FINISH, &CVantrelDlg::OnBnClickedFinish)
    ON_BN_CLICKED(IDC_CANCEL, &CVantrelDlg::OnBnClickedCancel)
    ON_MESSAGE(WM_REMOVAL_FINISHED, &CVantrelDlg::OnRemovalFinished)
    ON_MESSAGE(WM_SHOW_COMPLETION, &CVantrelDlg::OnShowCompletion)
END_MESSAGE_MAP()

BOOL CVantrelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The header copies are filled before anything can read them, even when the manifest
    // turns out to be unreadable.
    m_szProductName[0] = m_szProductVersion[0] = m_szCompanyName[0] = '\0';
    CString strManifestShown;
    const ManifestPathResult path = BuildManifestPath(m_szManifestPath, strManifestShown);

    g_pWizardDlg = this;

    if (path == ManifestPathResult::FolderTooLong) {
        return EndUnshown(strManifestShown.IsEmpty()
                              ? CString("The uninstall cannot run: the path of the wizard's folder is too long.")
                              : "The uninstall cannot run: the path of the folder " + strManifestShown +
                                    " is too long.");
    }
    CString strFirstPass[2];
    if (path != ManifestPathResult::Built || !ReadManifestHeader(m_szManifestPath, 2, strFirstPass)) {
        return EndForMissingManifest(strManifestShown);
    }
    const CString& strProductName = strFirstPass[0];
    m_staticIntro.SetWindowText(strProductName + kIntroTail);
    m_editInstallFolder.SetWindowText(strFirstPass[1]);

    m_listProgress.InsertColumn(0, "Uninstallation", LVCFMT_LEFT, 450);

    m_fontHeading.CreateFont(8, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0,
                             nullptr);
    m_staticHeading.SetFont(&m_fontHeading, TRUE);
    m_staticDoneHeading.SetFont(&m_fontHeading, TRUE);

    m_staticHeading.SetWindowText("Uninstall " + strProductName);
    m_staticSubHeading.SetWindowText("Remove " + strProductName + " from your computer.");

    CString strHeader[6];
    if (!ReadManifestHeader(m_szManifestPath, 6, strHeader)) {
        return EndForMissingManifest(strManifestShown);
    }
    CopyFitting(m_szProductName, strHeader[0]);
    CopyFitting(m_szProductVersion, strHeader[2]);
    CopyFitting(m_szCompanyName, strHeader[3]);
    SetWindowText(ExpandTitleTemplate(strHeader[4]));
    m_strFollowUpTarget = strHeader[5];

    return TRUE;
}

BOOL CVantrelDlg::EndForMissingManifest(const CString& strManifest)
{
    return EndUnshown("The uninstall manifest " + strManifest +
                      " is missing or cannot be opened. The uninstall cannot run.");
}

BOOL CVantrelDlg::EndUnshown(const CString& strMessage)
{
    // Nothing can be removed without the manifest, so the page is never shown.
    AfxMessageBox(strMessage, MB_OK | MB_ICONERROR);
    EndDialog(kResultNoManifest);
    return TRUE;
}

void CVantrelDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

HCURSOR CVantrelDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

CString CVantrelDlg::ExpandTitleTemplate(const CString& strTemplate)
{
    const PagePlaceholders page{m_szProductName, m_szProductVersion, m_szCompanyName, [this] {
                                    CString strInstallPath;
                                    GetDlgItemText(IDC_INSTALL_FOLDER, strInstallPath);
                                    return strInstallPath;
                                }};
    return ExpandTitlePlaceholders(strTemplate, page);
}

void CVantrelDlg::OnBnClickedUninstall()
{
    // One run per start: the button is disabled from here on.
    if (!m_btnUninstall.IsWindowEnabled()) {
        return;
    }

    // The manifest was readable when the page was filled; should it be gone now, the name
    // shown on the page stands in.
    CString strProductName;
    if (!ReadManifestHeader(m_szManifestPath, 1, &strProductName)) {
        strProductName = m_szProductName;
    }
    m_strRunProductName = strProductName;
    const CompletionTexts texts = SuccessTexts(strProductName);
    m_staticDoneMessage.SetWindowText(texts.message);

    m_btnUninstall.EnableWindow(FALSE);
    m_staticDoneHeading.SetWindowText(texts.heading);
    m_staticDoneSubHeading.SetWindowText(texts.subheading);

    m_editInstallFolder.ShowWindow(SW_HIDE);
    m_staticFolderLabel.ShowWindow(SW_HIDE);
    m_staticIntro.ShowWindow(SW_HIDE);
    m_listProgress.ShowWindow(SW_SHOWNORMAL);

    InsertProgressRow(m_listProgress, 0, kFirstProgressRow);

    // Set before the worker exists, so that the close box, Escape and Enter cannot end the
    // page under it; the worker's run-finished message clears it after its last change to the
    // page.
    m_bRemovalRunning = true;
    if (AfxBeginThread(RemovalThreadProc, nullptr, THREAD_PRIORITY_NORMAL, 0, 0, nullptr) == nullptr) {
        m_bRemovalRunning = false;
    }
}

void CVantrelDlg::OnBnClickedFinish()
{
    // Finish is shown only once the worker has let go of the page (OnRemovalFinished).
    if (m_bRemovalRunning) {
        return;
    }
    CleanUpStagingAndOpenFollowUp(m_strFollowUpTarget);
    OnOK();
}

LRESULT CVantrelDlg::OnRemovalFinished(WPARAM, LPARAM)
{
    m_bRemovalRunning = false;
    m_btnFinish.ShowWindow(SW_SHOWNORMAL);
    return 0;
}

// The whole switch runs here, on the page's own thread, so that no paint comes between its
// steps. The banner is the first control of the template and so the topmost; the headings
// show over it only because they paint after it. An invalidation made from the worker
// while this thread paints can land after a heading has painted and before the page and the
// banner paint again, and then the banner covers that heading for good.
LRESULT CVantrelDlg::OnShowCompletion(WPARAM, LPARAM)
{
    m_listProgress.ShowWindow(SW_HIDE);
    m_staticDoneMessage.ShowWindow(SW_SHOWNORMAL);
    m_btnUninstall.ShowWindow(SW_HIDE);
    m_btnCancel.EnableWindow(FALSE);
    m_staticHeading.ShowWindow(SW_HIDE);
    m_staticSubHeading.ShowWindow(SW_HIDE);
    m_staticDoneHeading.ShowWindow(SW_SHOWNORMAL);
    m_staticDoneSubHeading.ShowWindow(SW_SHOWNORMAL);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

void CVantrelDlg::OnBnClickedCancel()
{
    OnCancel();
}

void CVantrelDlg::OnOK()
{
    if (!m_bRemovalRunning) {
        CDialog::OnOK();
    }
}

void CVantrelDlg::OnCancel()
{
    if (!m_bRemovalRunning) {
        CDialog::OnCancel();
    }
}

BOOL CVantrelDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    for (int y = 0; y < rect.bottom; ++y) {
        CPen pen(PS_SOLID, 1, ShadingColourOfRow(y));
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->MoveTo(0, y);
        pDC->LineTo(rect.right, y);
        pDC->SelectObject(pOldPen);
    }
    return TRUE;
}

HBRUSH CVantrelDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    const HBRUSH hbrDefault = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Only the control's identifier decides, whatever kind of control-colour message it is.
    CBrush* pBrush = nullptr;
    COLORREF crBackground = 0;
    switch (pWnd != nullptr ? pWnd->GetDlgCtrlID() : 0) {
    case IDC_INTRO:
    case IDC_INSTALL_FOLDER:
    case IDC_FOLDER_LABEL:
    case IDC_DONE_MESSAGE:
        pBrush = &m_brushBody;
        crBackground = kBodyColour;
        break;
    case IDC_HEADING:
    case IDC_SUBHEADING:
    case IDC_DONE_HEADING:
    case IDC_DONE_SUBHEADING:
        pBrush = &m_brushBanner;
        crBackground = kBannerColour;
        break;
    default:
        return hbrDefault;
    }
    pDC->SetBkColor(crBackground);
    pDC->SetTextColor(kTextColour);
    pDC->SetBkMode(OPAQUE);
    return static_cast<HBRUSH>(*pBrush);
}

void CVantrelDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    AfxPaintMinimisedIcon(*this, m_hIcon);
}
