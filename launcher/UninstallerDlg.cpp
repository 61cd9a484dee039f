#include "UninstallerDlg.h"

#include "AboutDlg.h"
#include "afx/MinimisedIcon.h"
#include "FileOperationBatch.h"
#include "StagedWizard.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace {

constexpr char kStagingFolderName[] = "$ddinstall";
constexpr char kWizardFileName[] = "Vantrel.exe";
constexpr char kManifestFileName[] = "Uninstallerpathtn.ini";
// The two files that cross into the staging folder, the wizard first.
constexpr LPCSTR kStagedNames[] = {kWizardFileName, kManifestFileName};
// Where the shell puts a copy when the name is taken: a copy of this run that another file
// pushed aside, or of an earlier run.
constexpr LPCSTR kDisplacedNames[] = {"Vantrel (2).exe", "Uninstallerpathtn (2).ini"};
// How often the launcher copies again when the staged wizard was changed under it.
constexpr int kStagingAttempts = 5;

constexpr FILEOP_FLAGS kShellCopyFlags =
    FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;

// Joins the parts into a 260-byte path. FALSE, with the path empty, when the result would not
// fit in 259 characters and the terminating zero.
bool ComposePath(char (&szPath)[MAX_PATH], std::initializer_list<std::string_view> parts)
{
    std::size_t nLength = 0;
    for (const std::string_view part : parts) {
        if (part.size() > MAX_PATH - 1 - nLength) {
            szPath[0] = '\0';
            return false;
        }
        // A part may be the path itself, when something is appended to it.
        std::memmove(szPath + nLength, part.data(), part.size());
        nLength += part.size();
    }
    szPath[nLength] = '\0';
    return true;
}

void ShowRefusal(const CString& strText)
{
    AfxMessageBox(strText, MB_OK | MB_ICONERROR);
}

void ShowPathTooLong(const CString& strFolder)
{
    ShowRefusal("The uninstall cannot start: the path of the folder " + strFolder + " is too long.");
}

// The temporary folder as the system gives it, however long, for naming it to the user.
CString FullTempFolder()
{
    CString strTemp;
    const DWORD nNeeded = GetTempPathA(0, nullptr);
    if (nNeeded > 0) {
        const DWORD nLength = GetTempPathA(nNeeded, strTemp.GetBuffer(static_cast<int>(nNeeded)));
        strTemp.ReleaseBuffer(nLength < nNeeded ? static_cast<int>(nLength) : 0);
    }
    return strTemp;
}

// The running program's folder, however long, for naming it to the user.
CString FullOwnFolder()
{
    CString strModule;
    for (DWORD nSize = 2 * MAX_PATH; nSize <= 32768; nSize *= 2) {
        const DWORD nLength = GetModuleFileNameA(nullptr, strModule.GetBuffer(static_cast<int>(nSize)), nSize);
        strModule.ReleaseBuffer(nLength < nSize ? static_cast<int>(nLength) : 0);
        if (nLength < nSize) {
            break;
        }
    }
    const int nSlash = strModule.ReverseFind('\\');
    return nSlash < 0 ? strModule : strModule.Left(nSlash);
}

// %TEMP%\$ddinstall. FALSE, with strFolder naming the folder, when the folder followed by a
// backslash and either staged name would not fit in a path buffer; FALSE with strFolder
// empty when the system gives no temporary folder at all.
bool ComposeStagingPath(char (&szStaging)[MAX_PATH], CString& strFolder)
{
    szStaging[0] = '\0';
    const DWORD nTempLength = GetTempPathA(MAX_PATH, szStaging);
    if (nTempLength == 0) {
        // Staging into a bare "$ddinstall" would copy into wherever the launcher happens to
        // run, and start whatever lies there.
        strFolder.Empty();
        return false;
    }
    if (nTempLength >= MAX_PATH) {
        strFolder = FullTempFolder() + kStagingFolderName;
        return false;
    }
    szStaging[nTempLength] = '\0';
    strFolder = CString(szStaging) + kStagingFolderName;
    char szLongestStaged[MAX_PATH];
    return ComposePath(szStaging, {szStaging, kStagingFolderName}) &&
           ComposePath(szLongestStaged, {szStaging, "\\", kManifestFileName}) &&
           ComposePath(szLongestStaged, {szStaging, "\\", kWizardFileName});
}

// The launcher's own folder and the two files beside it. FALSE, with strFolder naming the
// folder, when a path would not fit in a path buffer.
bool ComposeSourcePaths(char (&szOwnFolder)[MAX_PATH], char (&szWizardSource)[MAX_PATH],
                        char (&szManifestSource)[MAX_PATH], CString& strFolder)
{
    const DWORD nModuleLength = GetModuleFileNameA(nullptr, szOwnFolder, MAX_PATH);
    if (nModuleLength >= MAX_PATH) {
        // Cut short by the buffer: the folder would be wrong.
        strFolder = FullOwnFolder();
        return false;
    }
    szOwnFolder[nModuleLength] = '\0';
    PathRemoveFileSpecA(szOwnFolder);
    strFolder = szOwnFolder;
    return ComposePath(szWizardSource, {szOwnFolder, "\\", kWizardFileName}) &&
           ComposePath(szManifestSource, {szOwnFolder, "\\", kManifestFileName});
}

bool IsLink(DWORD dwAttributes)
{
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void ShowNotTrusted(LPCSTR pszPath)
{
    ShowRefusal(CString("The uninstall was not started: ") + pszPath +
                " is a symbolic link and is not trusted.");
}

void ShowAlreadyRunning()
{
    ShowRefusal("An uninstall is already running. Finish it before starting the uninstall again.");
}

// The staging folder must be the user's own: made private when the launcher creates it, and
// refused when others can write it. FALSE, after telling the user, when it is not trusted.
bool PrepareStagingFolder(LPCSTR pszStaging)
{
    if (_access(pszStaging, 0) != 0 && CreateDirectoryA(pszStaging, nullptr)) {
        MakeFolderPrivate(pszStaging);
    }
    if (IsLink(GetFileAttributesA(pszStaging))) {
        ShowNotTrusted(pszStaging);
        return false;
    }
    if (OthersCanWriteFolder(pszStaging)) {
        ShowRefusal(CString("The uninstall was not started: ") + pszStaging +
                    " can be changed by other users and is not trusted.");
        return false;
    }
    return true;
}

// With rename on collision the shell keeps a file already lying in the staging folder and
// renames the new copy, so a wizard or manifest left by an unfinished run, or planted there,
// would be the one started or read. Both are removed before copying. FALSE, after telling the
// user, when the hand-over must not go on. pszStaging has no trailing backslash.
bool ClearStagingFolder(LPCSTR pszStaging)
{
    char szStaged[std::size(kStagedNames)][MAX_PATH];
    DWORD dwAttributes[std::size(kStagedNames)];
    for (std::size_t i = 0; i < std::size(kStagedNames); ++i) {
        // Fits: the staging path was checked to hold either name.
        ComposePath(szStaged[i], {pszStaging, "\\", kStagedNames[i]});
        dwAttributes[i] = GetFileAttributesA(szStaged[i]);
        if (IsLink(dwAttributes[i])) {
            ShowNotTrusted(szStaged[i]);
            return false;
        }
    }

    // The wizard goes first: while an earlier wizard still runs from here its executable
    // cannot be removed, and that wizard still needs its manifest.
    for (std::size_t i = 0; i < std::size(kStagedNames); ++i) {
        if (dwAttributes[i] == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        // A copy keeps its source's read-only attribute, and the wizard's clean-up leaves it.
        SetFileAttributesA(szStaged[i], FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileA(szStaged[i])) {
            continue;
        }
        // A running wizard's image refuses deletion (access denied); a launcher that is
        // starting one holds it without sharing deletion (sharing violation).
        const DWORD dwError = GetLastError();
        if (dwError == ERROR_ACCESS_DENIED || dwError == ERROR_SHARING_VIOLATION) {
            ShowAlreadyRunning();
        } else {
            ShowRefusal(CString("The uninstall was not started: ") + szStaged[i] +
                        " is left from an earlier uninstall and cannot be removed.");
        }
        return false;
    }
    // Copies pushed aside by a name that was taken are never started; they go too.
    for (const LPCSTR pszDisplaced : kDisplacedNames) {
        char szDisplaced[MAX_PATH];
        if (ComposePath(szDisplaced, {pszStaging, "\\", pszDisplaced}) &&
            GetFileAttributesA(szDisplaced) != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesA(szDisplaced, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(szDisplaced);
        }
    }
    return true;
}

// A copy of this run that the shell pushed aside because its name was taken meanwhile is put
// in the place of whatever took it, in one step. FALSE, after telling the user, when that is a
// wizard that runs or is being started.
bool PutDisplacedCopiesInPlace(LPCSTR pszStaging)
{
    for (std::size_t i = 0; i < std::size(kStagedNames); ++i) {
        char szDisplaced[MAX_PATH];
        char szStaged[MAX_PATH];
        // The staged name fits (checked before anything was touched); a numbered name that
        // does not is no path this launcher can name.
        ComposePath(szStaged, {pszStaging, "\\", kStagedNames[i]});
        if (!ComposePath(szDisplaced, {pszStaging, "\\", kDisplacedNames[i]}) ||
            GetFileAttributesA(szDisplaced) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (MoveFileExA(szDisplaced, szStaged, MOVEFILE_REPLACE_EXISTING)) {
            continue;
        }
        const DWORD dwError = GetLastError();
        if (dwError == ERROR_ACCESS_DENIED || dwError == ERROR_SHARING_VIOLATION) {
            DeleteFileA(szDisplaced);
            ShowAlreadyRunning();
            return false;
        }
    }
    return true;
}

}  // namespace

CUninstallerDlg::CUninstallerDlg(CWnd* pParent)
    : CDialog(IDD_UNINSTALLER_DIALOG, pParent)
{
    m_hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

CUninstallerDlg::~CUninstallerDlg() = default;

BEGIN_MESSAGE_MAP(CUninstallerDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

BOOL CUninstallerDlg::OnInitDialog()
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

    // Every path is composed before anything is touched, so a path that does not fit stops
    // the hand-over with nothing copied or started.
    char szStaging[MAX_PATH];
    char szOwnFolder[MAX_PATH];
    char szWizardSource[MAX_PATH];
    char szManifestSource[MAX_PATH];
    CString strFolder;
    if (!ComposeStagingPath(szStaging, strFolder)) {
        if (strFolder.IsEmpty()) {
            ShowRefusal("The uninstall cannot start: the system gives no temporary folder to copy the wizard into.");
        } else {
            ShowPathTooLong(strFolder);
        }
        EndDialog(0);
        return TRUE;
    }
    if (!ComposeSourcePaths(szOwnFolder, szWizardSource, szManifestSource, strFolder)) {
        ShowPathTooLong(strFolder);
        EndDialog(0);
        return TRUE;
    }

    // One launcher of the product at a time: a second one finds the wizard's source held.
    CStagedWizard wizard;
    if (wizard.HoldSource(szWizardSource) == StagedWizardState::InUse) {
        ShowAlreadyRunning();
        EndDialog(0);
        return TRUE;
    }
    if (!PrepareStagingFolder(szStaging) || !ClearStagingFolder(szStaging)) {
        EndDialog(0);
        return TRUE;
    }

    // All appends fit: the staging path was checked to hold a backslash and either name.
    char szFolder[MAX_PATH];
    char szStagedWizard[MAX_PATH];
    ComposePath(szFolder, {szStaging, "\\"});
    ComposePath(szStagedWizard, {szFolder, kWizardFileName});

    // Between the copy and the start another process could put its own program under the
    // wizard's name. The copy is held so that it cannot be changed, checked against its
    // source, and started from that state; a changed one is removed and copied again.
    for (int nAttempt = 1;; ++nAttempt) {
        ShellCopy(szWizardSource, szFolder, this);
        ShellCopy(szManifestSource, szFolder, this);
        if (!PutDisplacedCopiesInPlace(szStaging)) {
            EndDialog(0);
            return TRUE;
        }
        const StagedWizardState state = wizard.HoldStaged(szStagedWizard);
        if (state == StagedWizardState::InUse) {
            ShowAlreadyRunning();
            EndDialog(0);
            return TRUE;
        }
        if (state != StagedWizardState::Changed) {
            break;
        }
        if (nAttempt == kStagingAttempts) {
            ShowRefusal(CString("The uninstall was not started: ") + szStagedWizard +
                        " was changed while it was being prepared.");
            EndDialog(0);
            return TRUE;
        }
        if (!ClearStagingFolder(szStaging)) {
            EndDialog(0);
            return TRUE;
        }
    }

    // The shell's start holds the program's image before it returns, so the hold can go.
    ShellExecuteA(nullptr, "open", szStagedWizard, nullptr, nullptr, SW_SHOW);
    wizard.ReleaseStaged();

    // Ending here, inside the page's creation, means the page is never shown.
    EndDialog(0);
    return TRUE;
}

void CUninstallerDlg::ShellCopy(CString strSource, CString strDestination, CWnd* pOwner)
{
    CFileOperationBatch batch;
    batch.Configure(FO_COPY, pOwner, kShellCopyFlags);
    batch.AppendSource(strSource);
    batch.AppendTarget(strDestination);
    BOOL bStarted = FALSE;
    int nShellResult = 0;
    BOOL bAborted = FALSE;
    batch.Run(&bStarted, &nShellResult, &bAborted);
}

void CUninstallerDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CUninstallerDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    AfxPaintMinimisedIcon(*this, m_hIcon);
}

HCURSOR CUninstallerDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}
