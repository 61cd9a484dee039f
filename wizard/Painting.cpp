// The page's look: a top-to-bottom shading of one-pixel rows, flat colours behind the static
// texts and the read-only folder box, and the icon of the minimised window.
#include "VantrelDlg.h"

#include <algorithm>

namespace {

constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr int kRowsPerStep = 50;

}  // namespace

COLORREF CVantrelDlg::ShadingColourOfRow(int y)
{
    // From row 600 down a channel would pass 255; it stays at 255 instead of wrapping round
    // to a dark colour.
    const int n = y / kRowsPerStep;
    const auto channel = [n](int base) { return std::min(base + n, 255); };
    return RGB(channel(239), channel(240), channel(244));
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
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}
