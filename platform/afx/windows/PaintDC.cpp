/*
 * Paints a window for one scope: BeginPaint on construction, EndPaint on destruction; a null
 * window paints nothing.
 */
#include "afx/PaintDC.h"

#include "afx/Wnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr), m_ps{}
{
    if (m_hWnd != nullptr) {
        m_hDC = ::BeginPaint(m_hWnd, &m_ps);
    }
}

CPaintDC::~CPaintDC()
{
    if (m_hDC != nullptr) {
        ::EndPaint(m_hWnd, &m_ps);
    }
}
