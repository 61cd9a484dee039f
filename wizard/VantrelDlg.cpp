#include "VantrelDlg.h"

#include "AboutDlg.h"
#include "ManifestRules.h"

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

enum class ManifestPath {
    Built,
    FolderTooLong,  // the program's folder, a backslash and the file name need over 259 bytes
    Unknown,        // the program's own path cannot be had
};

// The manifest lies next to the running program. Unless it is built, `strShown` names what
// the message can name: the file, or the folder that is too long (empty when even the
// program's own path did not fit).
ManifestPath BuildManifestPath(char (&szPath)[MAX_PATH], CString& strShown)
{
    szPath[0] = '\0';
    char szModule[MAX_PATH];
    const DWORD nLength = GetModuleFileNameA(nullptr, szModule, MAX_PATH);
    if (nLength == 0) {
        strShown = kManifestFileName;
        return ManifestPath::Unknown;
    }
    if (nLength >= MAX_PATH) {
        strShown.Empty();
        return ManifestPath::FolderTooLong;
    }
    PathRemoveFileSpecA(szModule);
    const CString strPath = CString(szModule) + "\\" + kManifestFileName;
    if (strPath.GetLength() > MAX_PATH - 1) {
        strShown = szModule;
        return ManifestPath::FolderTooLong;
    }
    strShown = strPath;
    CopyFitting(szPath, strShown);
    return ManifestPath::Built;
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
    const ManifestPath path = BuildManifestPath(m_szManifestPath, strManifestShown);

    g_pWizardDlg = this;

    if (path == ManifestPath::FolderTooLong) {
        return EndUnshown(strManifestShown.IsEmpty()
                              ? CString("The uninstall cannot run: the path of the wizard's folder is too long.")
                              : "The uninstall cannot run: the path of the folder " + strManifestShown +
                                    " is too long.");
    }
    CString strFirstPass[2];
    if (path != ManifestPath::Built || !ReadManifestHeader(m_szManifestPath, 2, strFirstPass)) {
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
