/*
 * Implements the test dialog: its message map sends system commands, painting, background erase,
 * control colours and three button clicks to handlers that count or record what they saw in public
 * fields the tests read. The constructor creates the two solid brushes that OnCtlColor hands out.
 * DoDataExchange binds the member controls to the template's controls, and OnInitDialog then fills
 * them. The worker button passes the dialog to a thread that inserts rows through sent messages
 * and records its results in atomic fields.
 */
#include "TestDialog.h"

#include <cstdio>

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_ADD_ROW, &CTestDlg::OnBnClickedAddRow)
    ON_BN_CLICKED(IDC_START_WORKER, &CTestDlg::OnBnClickedStartWorker)
    ON_BN_CLICKED(IDC_ASK, &CTestDlg::OnBnClickedAsk)
END_MESSAGE_MAP()

CTestDlg::CTestDlg() : CDialog(IDD_FRAMEWORK_TEST)
{
    m_brushLabel.CreateSolidBrush(kLabelBrush);
    m_brushEdit.CreateSolidBrush(kEditBrush);
}

void CTestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROWS, m_listRows);
    DDX_Control(pDX, IDC_ADD_ROW, m_btnAdd);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Control(pDX, IDC_NAME_LABEL, m_staticLabel);
}

BOOL CTestDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_listRows and m_editName; calls on them
    // before this line would reach controls that are not yet bound.
    CDialog::OnInitDialog();
    ++m_nInitCount;
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAbout;
        strAbout.LoadString(IDS_TEST_ABOUT);
        pSysMenu->AppendMenu(MF_SEPARATOR);
        pSysMenu->AppendMenu(MF_STRING, IDM_TEST_ABOUT, strAbout);
    }
    m_listRows.InsertColumn(0, "Rows", LVCFMT_LEFT, 200);
    m_editName.SetWindowText("C:\\Program Files\\Caf\xe9");
    if (m_bEndInInit) {
        // With m_bEndInInit set, the dialog ends with 77 before it is ever shown, and OnInitDialog
        // still returns TRUE.
        EndDialog(77);
    }
    return TRUE;
}

void CTestDlg::OnOK()
{
    ++m_nOkCount;
    CDialog::OnOK();
}

void CTestDlg::OnCancel()
{
    ++m_nCancelCount;
    CDialog::OnCancel();
}

void CTestDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    m_sysCommands.push_back(nID);
    // The low four bits of a system command id are masked off, so only the id is compared.
    // IDM_TEST_ABOUT (0x0010) is counted and never passed on, while anything else, such as
    // SC_CLOSE, goes to the base class, which ends in OnCancel.
    if ((nID & 0xFFF0) == IDM_TEST_ABOUT) {
        ++m_nAboutCount;
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CTestDlg::OnPaint()
{
    ++m_nPaintCount;
    CDialog::OnPaint();
}

BOOL CTestDlg::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    // Returning TRUE after filling the whole client area tells the default processing the
    // background is erased, so the page colour is not painted over.
    pDC->FillSolidRect(&rect, kPageColour);
    CPen pen(PS_SOLID, 1, kLineColour);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(kLineFrom, kLineY);
    // LineTo leaves out its end point, so x = 10 to 19 on row 3 turn red and x = 20 keeps the page
    // colour.
    pDC->LineTo(kLineTo, kLineY);
    // The old pen is put back before the local CPen is destroyed at the end of the scope.
    pDC->SelectObject(pOldPen);
    return TRUE;
}

HBRUSH CTestDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base is asked first, so every request, including those for controls left alone, is
    // logged and gets the default brush.
    HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    m_ctlColorAsks.emplace_back(pWnd->GetDlgCtrlID(), nCtlColor);
    if (pWnd->GetDlgCtrlID() == IDC_NAME) {
        pDC->SetBkColor(kEditBrush);
        return m_brushEdit;
    }
    if (pWnd->GetDlgCtrlID() == IDC_NAME_LABEL) {
        pDC->SetBkColor(kLabelBrush);
        pDC->SetTextColor(kLabelText);
        // OPAQUE makes the text cells fill with the kLabelBrush background set above.
        pDC->SetBkMode(OPAQUE);
        return m_brushLabel;
    }
    return hbr;
}

void CTestDlg::OnBnClickedAddRow()
{
    ++m_nAddCount;
    CString text;
    // The text uses the count before the insert, so rows read "row 0", "row 1", and so on, each
    // appended at the end.
    text.Format("row %d", m_listRows.GetItemCount());
    m_listRows.InsertItem(m_listRows.GetItemCount(), text);
}

void CTestDlg::OnBnClickedStartWorker()
{
    // The button stays disabled until WorkerProc re-enables it after its last row, so a second
    // click cannot start another worker while one runs.
    GetDlgItem(IDC_START_WORKER)->EnableWindow(FALSE);
    AfxBeginThread(WorkerProc, this);
}

void CTestDlg::OnBnClickedAsk()
{
    m_nAskAnswer = AfxMessageBox("Remove every row?", MB_YESNO | MB_ICONQUESTION);
    if (m_nAskAnswer == IDYES) {
        m_listRows.DeleteAllItems();
    }
}

// Inserts rows by sent messages, as the programs' workers do, and checks after each one that
// the row is there when the call returns.
UINT CTestDlg::WorkerProc(LPVOID pParam)
{
    auto* pDlg = static_cast<CTestDlg*>(pParam);
    for (int i = 0; i < kWorkerRows; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "worker %d", i);
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text;
        pDlg->m_listRows.SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        const int count = static_cast<int>(pDlg->m_listRows.SendMessage(LVM_GETITEMCOUNT, 0, 0));
        // After inserting row i, the count must be i + 1; anything else means the sent message
        // returned before the row existed.
        if (count != i + 1) {
            ++pDlg->m_nWorkerMismatches;
        }
        pDlg->m_listRows.Invalidate();
        ++pDlg->m_nWorkerRows;
    }
    pDlg->GetDlgItem(IDC_START_WORKER)->EnableWindow(TRUE);
    // Set last, after the button is re-enabled, so a test that sees it can rely on all the rows
    // and the button state.
    pDlg->m_bWorkerDone = true;
    return 0;
}
