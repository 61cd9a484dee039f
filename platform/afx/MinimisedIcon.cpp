/*
 * Erases a window as an icon's background, then draws its icon centred in the client area.
 */
#include "afx/MinimisedIcon.h"

#include "afx/PaintDC.h"
#include "afx/WinUser.h"

void AfxPaintMinimisedIcon(CWnd& window, HICON hIcon)
{
    CPaintDC dc(&window);
    window.SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    window.GetClientRect(&rect);
    // This rounds up: a client area 100 wide with a 32-wide icon gives (100 - 32 + 1) / 2 = 34.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, hIcon);
}
