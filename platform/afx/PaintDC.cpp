#include "afx/PaintDC.h"

#include "afx/DcState.h"
#include "afx/WindowBridge.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(nullptr), m_ps{}
{
    m_ps.hdc = m_hDC;
    // Begin-paint: the painter of the paint cycle under way, and the cycle's one erase.
    afx::NativeWindow* window = afx::WindowBridge::Find(pWnd);
    if (window == nullptr) {
        return;
    }
    m_hWnd = window->Handle();
    m_pState->surface = window->CurrentPaintSurface();
    m_ps.rcPaint = window->ClientRect();
    if (m_pState->surface != nullptr && window->TakeEraseRequest()) {
        const LRESULT erased = afx::WindowBridge::Send(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0);
        m_ps.fErase = erased == 0 ? TRUE : FALSE;
    }
}

CPaintDC::~CPaintDC() = default;
