// The window layer's part of a native window: its handle, text, system menu, paint cycle and
// control colours.
#include "afx/NativeWindow.h"

#include "afx/DC.h"
#include "afx/DcState.h"
#include "afx/GdiTable.h"
#include "afx/Menu.h"
#include "afx/WindowBridge.h"
#include "machine/CodePage.h"

#include <utility>

namespace afx {

NativeWindow::NativeWindow(std::string className, int id, DWORD style, DWORD exStyle)
    : m_hWnd(nullptr),
      m_className(std::move(className)),
      m_id(id),
      m_style(style),
      m_exStyle(exStyle)
{
    // The handle comes from registering with WindowBridge, so it exists from construction on.
    m_hWnd = WindowBridge::Register(this);
}

NativeWindow::~NativeWindow()
{
    // The handle is unregistered first, then any attached object is unbound.
    WindowBridge::Unregister(m_hWnd);
    if (m_pAttached != nullptr) {
        WindowBridge::Unbind(m_pAttached);
        m_pAttached = nullptr;
    }
    if (m_pWrapper) {
        // The wrapper is destroyed along with this window; clearing its handle leaves it pointing
        // at no window by then.
        m_pWrapper->m_hWnd = nullptr;
    }
}

CWnd* NativeWindow::Object()
{
    // An attached object takes precedence; otherwise one wrapper is made on first request and
    // reused after that.
    if (m_pAttached != nullptr) {
        return m_pAttached;
    }
    if (!m_pWrapper) {
        m_pWrapper = std::make_unique<CWnd>();
        m_pWrapper->m_hWnd = m_hWnd;
    }
    return m_pWrapper.get();
}

NativeWindow* NativeWindow::ChildWithId(int id) const
{
    // This returns the first match in the backend's creation order, or null when no child has that
    // identifier.
    for (NativeWindow* child : Children()) {
        if (child->Id() == id) {
            return child;
        }
    }
    return nullptr;
}

void NativeWindow::SetStyleBits(DWORD bits, bool on)
{
    // For example, a style of 0x3 with bits 0x2 turned off becomes 0x1; the backend is then told
    // to show the new bits.
    m_style = on ? (m_style | bits) : (m_style & ~bits);
    ApplyStyle();
}

std::string NativeWindow::Text() const
{
    // The bytes as set, unless a person has edited the text since.
    if (std::optional<std::string> edited = EditedText()) {
        // An edit by a person is held as UTF-8, so it is converted back to ANSI, and the program's
        // own bytes are not returned.
        return machine::utf8ToAnsi(*edited);
    }
    return m_text;
}

void NativeWindow::SetText(std::string ansi)
{
    m_text = std::move(ansi);
    // The ANSI bytes are kept exactly as set for Text, and only the backend sees UTF-8; the whole
    // client area is then marked for repainting.
    ApplyText(machine::ansiToUtf8(m_text));
    InvalidateArea(nullptr);
}

CMenu* NativeWindow::SystemMenu(bool revert)
{
    if (revert) {
        // Reverting drops the menu, so the next call without revert builds a fresh standard one.
        m_pSystemMenu.reset();
        return nullptr;
    }
    if (!m_pSystemMenu) {
        m_pSystemMenu = std::make_unique<CMenu>();
        m_pSystemMenu->CreatePopupMenu();
        m_pSystemMenu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
        m_pSystemMenu->AppendMenu(MF_SEPARATOR);
        m_pSystemMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    }
    return m_pSystemMenu.get();
}

bool NativeWindow::TakeEraseRequest()
{
    const bool requested = m_eraseRequested;
    m_eraseRequested = false;
    return requested;
}

void NativeWindow::PaintCycle(backend::PaintSurface& surface)
{
    // The previous surface is restored afterwards, which keeps an enclosing paint cycle intact if
    // WM_PAINT starts another.
    backend::PaintSurface* previous = std::exchange(m_paintSurface, &surface);
    // Setting the request lets the first begin-paint of this cycle erase; clearing it afterwards
    // stops an erase outside any cycle.
    m_eraseRequested = true;
    WindowBridge::Send(m_hWnd, WM_PAINT, 0, 0);
    m_paintSurface = previous;
    m_eraseRequested = false;
}

NativeWindow::ControlColours NativeWindow::AskParentColours(UINT message, backend::PaintSurface* surface)
{
    ControlColours colours;
    NativeWindow* parent = ParentWindow();
    CDC dc;
    DcState& state = dc.State();
    state.surface = surface;
    // The defaults go into the device context before the message is sent, so a handler that
    // changes nothing leaves system colours.
    state.textColor = SysColor(COLOR_WINDOWTEXT);
    state.bkColor = SysColor(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE);
    HBRUSH brush = nullptr;
    if (parent != nullptr) {
        brush = reinterpret_cast<HBRUSH>(WindowBridge::Send(parent->Handle(), message,
                                                            reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                            reinterpret_cast<LPARAM>(m_hWnd)));
    } else {
        // A top-level window has no parent to ask, so its own default processing answers.
        brush = reinterpret_cast<HBRUSH>(DefProc(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                 reinterpret_cast<LPARAM>(m_hWnd)));
    }
    // The brush counts only if it is in the GDI table as a brush and its colour is not 0xFFFFFFFF;
    // otherwise hasBrush stays false.
    if (std::shared_ptr<GdiData> data = GdiTable::Find(brush, GdiKind::Brush); data != nullptr && data->color != 0xFFFFFFFF) {
        colours.hasBrush = true;
        colours.brush = data->color;
    }
    colours.text = state.textColor;
    colours.background = state.bkColor;
    // Only a handler that set TRANSPARENT makes the colours non-opaque.
    colours.opaque = state.bkMode != TRANSPARENT;
    return colours;
}

}  // namespace afx
