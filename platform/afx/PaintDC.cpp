#include "afx/PaintDC.h"

#include "afx/GdiTable.h"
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
    m_pState->painter = window->PaintPainter();
    if (QWidget* widget = window->Widget()) {
        m_ps.rcPaint = RECT{0, 0, widget->width(), widget->height()};
    }
    if (m_pState->painter != nullptr && window->TakeEraseRequest()) {
        const LRESULT erased = afx::WindowBridge::Send(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0);
        m_ps.fErase = erased == 0 ? TRUE : FALSE;
    }
}

CPaintDC::~CPaintDC() = default;
