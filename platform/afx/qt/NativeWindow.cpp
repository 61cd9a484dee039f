// A framework window over a Qt widget: its handle, text, font, icons, system menu, paint
// cycle and control colours.
#include "afx/WindowBridge.h"

#include "afx/DC.h"
#include "afx/DcState.h"
#include "afx/GdiTable.h"
#include "afx/qt/QtGdi.h"
#include "afx/Menu.h"
#include "afx/MenuData.h"
#include "afx/qt/QtPaintSurface.h"
#include "machine/CodePage.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace afx {

NativeWindow::NativeWindow(QWidget* self, std::string className, int id, DWORD style, DWORD exStyle)
    : m_widget(self),
      m_hWnd(nullptr),
      m_className(std::move(className)),
      m_id(id),
      m_style(style),
      m_exStyle(exStyle)
{
    // The handle is whatever WindowBridge::Register returns for this object; the destructor gives
    // it back with Unregister.
    m_hWnd = WindowBridge::Register(this);
}

NativeWindow::~NativeWindow()
{
    // The handle is unregistered first. Then any attached CWnd is unbound, and the wrapper's
    // handle is cleared so that the wrapper no longer carries it.
    WindowBridge::Unregister(m_hWnd);
    if (m_pAttached != nullptr) {
        WindowBridge::Unbind(m_pAttached);
        m_pAttached = nullptr;
    }
    if (m_pWrapper) {
        m_pWrapper->m_hWnd = nullptr;
    }
}

// Returns the attached CWnd when there is one. Otherwise it creates a wrapper CWnd carrying this
// window's handle on the first call and returns that same wrapper afterwards.
CWnd* NativeWindow::Object()
{
    if (m_pAttached != nullptr) {
        return m_pAttached;
    }
    if (!m_pWrapper) {
        m_pWrapper = std::make_unique<CWnd>();
        m_pWrapper->m_hWnd = m_hWnd;
    }
    return m_pWrapper.get();
}

// Walks up the Qt parent chain and returns the nearest ancestor that is a NativeWindow, passing
// over plain Qt widgets in between. It returns null without a widget or when no ancestor
// qualifies.
NativeWindow* NativeWindow::ParentWindow() const
{
    if (!m_widget) {
        return nullptr;
    }
    for (QWidget* w = m_widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* native = dynamic_cast<NativeWindow*>(w)) {
            return native;
        }
    }
    return nullptr;
}

void NativeWindow::SetStyleBits(DWORD bits, bool on)
{
    // With on the bits are ORed in, otherwise masked out, and ApplyStyle runs after every change.
    m_style = on ? (m_style | bits) : (m_style & ~bits);
    ApplyStyle();
}

std::string NativeWindow::Text() const
{
    // The bytes as set, unless a person has edited the text since.
    const QString shown = TextFromWidget();
    // m_shownText is the UTF-8 form of the last SetText. Equal widget text means the ANSI bytes in
    // m_text are still current and are returned as set, with no conversion back.
    if (shown == m_shownText) {
        return m_text;
    }
    return machine::utf8ToAnsi(shown.toStdString());
}

void NativeWindow::SetText(std::string ansi)
{
    m_text = std::move(ansi);
    // Both forms are kept: Text compares the widget against the UTF-8 one to detect edits.
    m_shownText = QString::fromStdString(machine::ansiToUtf8(m_text));
    ApplyText(m_shownText);
    if (m_widget) {
        m_widget->update();
    }
}

void NativeWindow::ApplyFont(const QFont& font)
{
    if (m_widget) {
        m_widget->setFont(font);
    }
}

CMenu* NativeWindow::SystemMenu(bool revert)
{
    // With revert the menu is dropped and null returned. Otherwise the menu is built once with
    // Move, a separator and Close, and the same object is returned on later calls.
    if (revert) {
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

void NativeWindow::ShowSystemMenu(QPoint globalPos)
{
    // Only windows with WS_SYSMENU show the menu.
    if (!m_widget || (m_style & WS_SYSMENU) == 0) {
        return;
    }
    CMenu* menu = SystemMenu(false);
    // The popup is built from the item data looked up by the menu's handle, so items appended to
    // this CMenu elsewhere also appear.
    MenuData* data = FindMenu(menu->m_hMenu);
    if (data == nullptr) {
        return;
    }
    auto* popup = new QMenu(m_widget);  // owned by the window; deletes itself when closed
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("afx-system-menu"));
    // The handle is captured by value, so the lambdas hold no pointer to this object.
    const HWND hWnd = m_hWnd;
    for (const MenuItem& item : data->items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            popup->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(machine::ansiToUtf8(item.text));
        QString shortcut;
        // For "&Close\tAlt+F4" the label becomes "&Close" and the shortcut "Alt+F4".
        if (int tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            shortcut = text.mid(tab + 1);
            text = text.left(tab);
        }
        QAction* action = popup->addAction(text);
        if (!shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(shortcut));
            action->setShortcutVisibleInContextMenu(true);
        }
        action->setData(item.id);
        // Either MF_GRAYED or MF_DISABLED disables the action.
        action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
        const UINT id = item.id;
        // The command arrives after the menu has closed, as on the platform.
        QObject::connect(action, &QAction::triggered, [hWnd, id] { WindowBridge::Post(hWnd, WM_SYSCOMMAND, id, 0); });
    }
    popup->popup(globalPos);
}

bool NativeWindow::TakeEraseRequest()
{
    // Reports whether an erase is pending and clears the flag, so each request yields at most one
    // erase.
    const bool requested = m_eraseRequested;
    m_eraseRequested = false;
    return requested;
}

void NativeWindow::PaintCycle(QPainter& painter)
{
    QtPaintSurface surface(painter);
    // The Qt surface is installed only for the span of the WM_PAINT send, and the previous surface
    // is restored afterwards so nested cycles unwind. The pending erase flag lets DefProc's
    // WM_PAINT erase once per cycle.
    backend::PaintSurface* previous = std::exchange(m_paintSurface, &surface);
    m_eraseRequested = true;
    WindowBridge::Send(m_hWnd, WM_PAINT, 0, 0);
    m_paintSurface = previous;
    m_eraseRequested = false;
}

NativeWindow::ControlColours NativeWindow::AskParentColours(UINT message, QPainter* painter)
{
    // Builds a temporary DC over the painter, or with no surface when painter is null. The DC is
    // preset with the window-text colour and, for edits, the window colour, otherwise the 3D face
    // colour. The control-colour message then goes to the parent NativeWindow, or to DefProc when
    // there is none, and the colours and mode the handler leaves in the DC are read back.
    ControlColours colours;
    NativeWindow* parent = ParentWindow();
    CDC dc;
    std::optional<QtPaintSurface> surface;
    if (painter != nullptr) {
        surface.emplace(*painter);
    }
    DcState& state = dc.State();
    state.surface = surface ? &*surface : nullptr;
    state.textColor = SysColor(COLOR_WINDOWTEXT);
    state.bkColor = SysColor(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_3DFACE);
    HBRUSH brush = nullptr;
    if (parent != nullptr) {
        brush = reinterpret_cast<HBRUSH>(WindowBridge::Send(parent->Handle(), message,
                                                            reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                            reinterpret_cast<LPARAM>(m_hWnd)));
    } else {
        brush = reinterpret_cast<HBRUSH>(DefProc(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                 reinterpret_cast<LPARAM>(m_hWnd)));
    }
    // The returned brush counts only if it is a known brush whose colour is not 0xFFFFFFFF;
    // otherwise hasBrush stays false.
    if (std::shared_ptr<GdiData> data = GdiTable::Find(brush, GdiKind::Brush); data != nullptr && data->color != 0xFFFFFFFF) {
        colours.hasBrush = true;
        colours.brush = ToQColor(data->color);
    }
    colours.text = ToQColor(state.textColor);
    colours.background = ToQColor(state.bkColor);
    // Opaque unless the handler set TRANSPARENT.
    colours.opaque = state.bkMode != TRANSPARENT;
    return colours;
}

}  // namespace afx
