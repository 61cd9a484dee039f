/*
 * Keeps a process-wide table from handles to NativeWindow objects and a locked set of live CWnd
 * objects, and routes messages through both. A NativeWindow enters itself in the table under a
 * fresh handle when it is constructed. Its destructor removes that entry and clears the handle
 * held by its attached or wrapper CWnd. Send looks the handle up on the UI thread, pushes the
 * message onto a per-thread stack that Current reads, and calls the object's WindowProc; Post
 * checks that the window exists and then queues a later Send. DefProc is each window's default
 * handling for text, fonts, icons, system commands, erasing, painting and control colours.
 */
#include "afx/WindowBridge.h"

#include "afx/DC.h"
#include "afx/core/Exceptions.h"
#include "afx/GdiTable.h"
#include "afx/Menu.h"
#include "afx/MenuData.h"
#include "machine/CodePage.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace afx {
namespace {

// Handles start high and are never reused, so a stale handle never names a newer window.
std::uintptr_t g_nextHandle = 0x10010;

// Handle table read by every Find; unlike LiveObjects it has no mutex, and Send and OnWindow reach
// it only inside UiThread::Call.
std::unordered_map<HWND, NativeWindow*>& Windows()
{
    static std::unordered_map<HWND, NativeWindow*> windows;
    return windows;
}

// Guards LiveObjects, since CWnd constructors and destructors call RegisterObject and
// UnregisterObject outside UiThread::Call.
std::mutex& ObjectsLock()
{
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const CWnd*>& LiveObjects()
{
    static std::unordered_set<const CWnd*> objects;
    return objects;
}

// Stack of messages being handled on this thread. A handler that sends another message pushes on
// top, so Current sees the innermost one. Example: PaintCycle's WM_PAINT reaches DefProc, which
// sends WM_ERASEBKGND; during the erase Current is WM_ERASEBKGND, and after it WM_PAINT is on top
// again.
thread_local std::vector<WindowBridge::CurrentMessage> t_messages;

// Pushes on construction and pops on destruction, so the stack is restored even when WindowProc
// throws.
struct MessageScope {
    explicit MessageScope(const WindowBridge::CurrentMessage& m) { t_messages.push_back(m); }
    ~MessageScope() { t_messages.pop_back(); }
};

}  // namespace

NativeWindow* WindowBridge::Find(HWND hWnd)
{
    auto it = Windows().find(hWnd);
    return it == Windows().end() ? nullptr : it->second;
}

// The live-set check comes first so a pointer to a destroyed object is never dereferenced. The
// final comparison rejects an object whose handle now names a window that answers with another
// object. A window's own wrapper passes, because Object returns it and its CWnd constructor
// registered it.
NativeWindow* WindowBridge::Find(const CWnd* pWnd)
{
    if (pWnd == nullptr || !IsLiveObject(pWnd)) {
        return nullptr;
    }
    NativeWindow* window = Find(pWnd->m_hWnd);
    return window != nullptr && window->Object() == pWnd ? window : nullptr;
}

void WindowBridge::RegisterObject(CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    LiveObjects().insert(pWnd);
}

void WindowBridge::UnregisterObject(CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    LiveObjects().erase(pWnd);
}

bool WindowBridge::IsLiveObject(const CWnd* pWnd)
{
    std::lock_guard lock(ObjectsLock());
    return LiveObjects().count(pWnd) != 0;
}

// Refuses when the window is null (an unknown handle in SubclassWindow), already has an attached
// object, or the object already holds a handle. Both directions are set together, so Object and
// Find(const CWnd*) agree from then on.
bool WindowBridge::Attach(CWnd* pWnd, NativeWindow* window, bool owns)
{
    if (pWnd == nullptr || window == nullptr || window->m_pAttached != nullptr || pWnd->m_hWnd != nullptr) {
        return false;
    }
    window->m_pAttached = pWnd;
    pWnd->m_hWnd = window->Handle();
    pWnd->m_bOwnsWindow = owns;
    return true;
}

void WindowBridge::Detach(CWnd* pWnd)
{
    if (pWnd == nullptr) {
        return;
    }
    // The window's back-pointer is cleared only when it points at this object, so an object with a
    // stale handle cannot unbind another object's window.
    if (NativeWindow* window = Find(pWnd->m_hWnd); window != nullptr && window->m_pAttached == pWnd) {
        window->m_pAttached = nullptr;
    }
    pWnd->m_hWnd = nullptr;
    pWnd->m_bOwnsWindow = false;
}

// Clears only the object's side; ~NativeWindow calls this and clears its own back-pointer itself.
void WindowBridge::Unbind(CWnd* pWnd)
{
    pWnd->m_hWnd = nullptr;
    pWnd->m_bOwnsWindow = false;
}

const WindowBridge::CurrentMessage* WindowBridge::Current()
{
    return t_messages.empty() ? nullptr : &t_messages.back();
}

// On the UI thread with 0 as the fallback. An unknown handle gives 0.
LRESULT WindowBridge::Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return UiThread::Call(
        [&]() -> LRESULT {
            NativeWindow* window = Find(hWnd);
            if (window == nullptr) {
                return 0;
            }
            // Object makes a wrapper CWnd when nothing is attached, so messages to any registered
            // window reach some WindowProc.
            CWnd* object = window->Object();
            // Made before the try and destroyed after the return or catch, so Current is valid for
            // the whole handler, including its exception path.
            MessageScope scope({hWnd, message, wParam, lParam});
            try {
                return object->WindowProc(message, wParam, lParam);
            } catch (CException* e) {
                // The platform framework's rule: report, then go on with the default result.
                e->ReportError();
                // Only CException pointers are caught here: each is reported, then deleted, and
                // the message yields 0.
                e->Delete();
                return 0;
            }
        },
        LRESULT{0});
}

bool WindowBridge::Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Checks existence now so the caller learns at once of a gone window. The queued Send checks
    // again and yields 0 if the window died meanwhile; the arguments are captured by value for
    // that later call.
    bool alive = UiThread::Call([&] { return Find(hWnd) != nullptr; }, false);
    if (!alive) {
        return false;
    }
    return UiThread::Post([=] { Send(hWnd, message, wParam, lParam); });
}

// ---- NativeWindow

NativeWindow::NativeWindow(QWidget* self, std::string className, int id, DWORD style, DWORD exStyle)
    : m_widget(self),
      m_hWnd(reinterpret_cast<HWND>(g_nextHandle)),
      m_className(std::move(className)),
      m_id(id),
      m_style(style),
      m_exStyle(exStyle)
{
    // The counter only grows in steps of 4: the first window gets 0x10010, the next 0x10014, then
    // 0x10018.
    g_nextHandle += 4;
    // From here on the window is findable by its handle; ~NativeWindow removes the entry.
    Windows()[m_hWnd] = this;
}

NativeWindow::~NativeWindow()
{
    // Erased first, so any Send during the rest of teardown finds nothing and returns 0.
    Windows().erase(m_hWnd);
    if (m_pAttached != nullptr) {
        // Clearing the object's handle makes its later ~CWnd find no window and leave it alone.
        WindowBridge::Unbind(m_pAttached);
        m_pAttached = nullptr;
    }
    // The wrapper is destroyed with m_pWrapper after this body; with its handle cleared, its ~CWnd
    // looks up nothing.
    if (m_pWrapper) {
        m_pWrapper->m_hWnd = nullptr;
    }
}

// Returns the attached object if there is one. Otherwise it returns a wrapper CWnd owned by this
// window, made on first need and reused after that. The wrapper is never attached, so a later
// Attach of another object still succeeds.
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

NativeWindow* NativeWindow::ParentWindow() const
{
    if (!m_widget) {
        return nullptr;
    }
    // Skips plain widgets between this one and the nearest ancestor that is a NativeWindow.
    for (QWidget* w = m_widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* native = dynamic_cast<NativeWindow*>(w)) {
            return native;
        }
    }
    return nullptr;
}

void NativeWindow::SetStyleBits(DWORD bits, bool on)
{
    // Example: with bits WS_DISABLED, on true sets that bit and on false clears it; other bits
    // stay as they were. ApplyStyle then pushes the new style to the widget.
    m_style = on ? (m_style | bits) : (m_style & ~bits);
    ApplyStyle();
}

std::string NativeWindow::Text() const
{
    // The bytes as set, unless a person has edited the text since.
    const QString shown = TextFromWidget();
    // m_shownText is the UTF-8 form of the last SetText. While the widget still shows it, the
    // stored ANSI bytes are returned unchanged, so set text round-trips exactly. Text the user has
    // edited is converted back from the widget instead.
    if (shown == m_shownText) {
        return m_text;
    }
    return machine::utf8ToAnsi(shown.toStdString());
}

void NativeWindow::SetText(std::string ansi)
{
    m_text = std::move(ansi);
    // Both forms are stored before ApplyText, so a Text call right after sees a match.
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
    // Revert drops the menu and returns null. The next non-revert call rebuilds the default Move,
    // separator and Close entries.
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
    // Nothing is shown without a widget or without WS_SYSMENU in the current style.
    if (!m_widget || (m_style & WS_SYSMENU) == 0) {
        return;
    }
    CMenu* menu = SystemMenu(false);
    MenuData* data = FindMenu(menu->m_hMenu);
    if (data == nullptr) {
        return;
    }
    // A fresh popup is built from the menu's items on each call, so changes made through the CMenu
    // show up the next time.
    auto* popup = new QMenu(m_widget);  // owned by the window; deletes itself when closed
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("afx-system-menu"));
    // The handle is captured instead of this. A trigger after the window is gone then posts to a
    // handle that Post rejects.
    const HWND hWnd = m_hWnd;
    for (const MenuItem& item : data->items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            popup->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(machine::ansiToUtf8(item.text));
        QString shortcut;
        // Splits at the first tab: "&Close\tAlt+F4" gives the label "&Close" and the shortcut
        // "Alt+F4".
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
        // Either flag disables the action.
        action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
        const UINT id = item.id;
        // The command arrives after the menu has closed, as on the platform.
        QObject::connect(action, &QAction::triggered, [hWnd, id] { WindowBridge::Post(hWnd, WM_SYSCOMMAND, id, 0); });
    }
    popup->popup(globalPos);
}

bool NativeWindow::TakeEraseRequest()
{
    // One-shot read: returns the flag and clears it, so at most one caller per paint sees true.
    const bool requested = m_eraseRequested;
    m_eraseRequested = false;
    return requested;
}

void NativeWindow::PaintCycle(QPainter& painter)
{
    // The previous painter is saved and restored, so a paint cycle nested inside another leaves
    // the outer one's painter in place.
    QPainter* previous = m_paintPainter;
    m_paintPainter = &painter;
    // Arms the single erase that DefProc's WM_PAINT performs. A handler that never calls the
    // default gets no erase, and the flag is cleared afterwards either way.
    m_eraseRequested = true;
    WindowBridge::Send(m_hWnd, WM_PAINT, 0, 0);
    m_paintPainter = previous;
    m_eraseRequested = false;
}

// Presets a temporary DC on the given painter with default text and background colours. It asks
// the nearest NativeWindow parent, or its own DefProc when there is none. It then reads back
// whatever colours and background mode the handler left on the DC.
NativeWindow::ControlColours NativeWindow::AskParentColours(UINT message, QPainter* painter)
{
    ControlColours colours;
    NativeWindow* parent = ParentWindow();
    CDC dc;
    DcState& state = dc.State();
    state.painter = painter;
    state.textColor = SysColor(COLOR_WINDOWTEXT);
    // In this preset only WM_CTLCOLOREDIT starts from the window colour; every other message
    // starts from the face colour.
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
    // hasBrush is set only for a handle known to GdiTable as a brush whose colour is not
    // 0xFFFFFFFF.
    if (GdiData* data = GdiTable::Find(brush, GdiKind::Brush); data != nullptr && data->color != 0xFFFFFFFF) {
        colours.hasBrush = true;
        colours.brush = ToQColor(data->color);
    }
    colours.text = ToQColor(state.textColor);
    colours.background = ToQColor(state.bkColor);
    // Opaque unless the handler switched the DC to TRANSPARENT.
    colours.opaque = state.bkMode != TRANSPARENT;
    return colours;
}

LRESULT NativeWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETTEXT:
        // A null text pointer is treated as an empty string.
        SetText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr || wParam == 0) {
            return 0;
        }
        const std::string text = Text();
        // At most wParam-1 bytes plus a terminator. Example: wParam 4 with text "Hello" writes
        // "Hel" and returns 3. A null buffer or a wParam of 0 writes nothing and returns 0.
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        // The length in ANSI bytes, from the same text Text returns.
        return static_cast<LRESULT>(Text().size());
    case WM_SETFONT: {
        m_hFont = reinterpret_cast<HFONT>(wParam);
        // An unknown handle is still stored and returned by WM_GETFONT, but it leaves the widget's
        // font unchanged. A nonzero lParam requests a repaint.
        if (GdiData* data = GdiTable::Find(m_hFont, GdiKind::Font)) {
            ApplyFont(data->font);
        }
        if (lParam != 0 && m_widget) {
            m_widget->update();
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_hFont);
    case WM_SETICON: {
        // ICON_BIG picks the big slot; any other wParam picks the small one. Only top-level
        // widgets get a rebuilt icon, built from the images of both slots. The result is the
        // slot's previous handle.
        HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (m_widget && m_widget->isWindow()) {
            QIcon icon;
            for (HICON h : {m_hIconSmall, m_hIconBig}) {
                if (IconData* data = GdiTable::FindIcon(h)) {
                    for (const QImage& image : data->images) {
                        icon.addPixmap(QPixmap::fromImage(image));
                    }
                }
            }
            m_widget->setWindowIcon(icon);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? m_hIconBig : m_hIconSmall);
    case WM_SYSCOMMAND:
        // The low four bits are masked off, so a command value with any of them set still matches
        // its SC_ case.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Closing goes through Send so the object's WindowProc decides what happens. The
            // default WM_CLOSE below does nothing.
            WindowBridge::Send(m_hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MOVE:
            if (m_widget && m_widget->windowHandle() != nullptr) {
                m_widget->windowHandle()->startSystemMove();
            }
            break;
        case SC_MINIMIZE:
            if (m_widget) {
                m_widget->showMinimized();
            }
            break;
        case SC_RESTORE:
            if (m_widget) {
                m_widget->showNormal();
            }
            break;
        case SC_KEYMENU:  // Alt+Space
            if (m_widget) {
                ShowSystemMenu(m_widget->mapToGlobal(QPoint(0, 0)));
            }
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        return 0;
    // Fills the whole widget with the face colour. The result is 1 even when the HDC is unknown
    // and nothing was drawn.
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc != nullptr && m_widget) {
            dc->FillSolidRect(0, 0, m_widget->width(), m_widget->height(), SysColor(COLOR_3DFACE));
        }
        return 1;
    }
    case WM_ICONERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc != nullptr && m_widget) {
            dc->FillSolidRect(0, 0, m_widget->width(), m_widget->height(), SysColor(COLOR_BACKGROUND));
        }
        return 1;
    }
    case WM_PAINT: {
        // Begin-paint and end-paint: the erase is the only drawing of the default.
        if (TakeEraseRequest() && m_paintPainter != nullptr) {
            CDC dc;
            dc.State().painter = m_paintPainter;
            WindowBridge::Send(m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        }
        return 0;
    }
    case WM_QUERYDRAGICON:
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // In the default colours, edit and list box messages use the window colour and all the
        // others use the face colour; the returned brush matches the background colour chosen.
        const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
            dc->SetTextColor(SysColor(COLOR_WINDOWTEXT));
            dc->SetBkColor(SysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        }
        return reinterpret_cast<LRESULT>(GdiTable::SysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    // Any other message yields 0.
    default:
        return 0;
    }
}

}  // namespace afx
