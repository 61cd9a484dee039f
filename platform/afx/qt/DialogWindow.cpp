/*
 * Turns a DialogTemplate into a top-level Qt widget that behaves like the platform's dialog
 * manager. The constructor sets flags, fixed size, caption, position and a dialog font registered
 * in GdiTable; CreateControls then builds the template's controls as children, and
 * FocusFirstTabStop sets the first focus, both reached by the backend functions through
 * dynamic_cast. Each control has the dialog as event filter, so Tab, Enter, Escape and Alt keys
 * become focus moves or messages to the dialog's own handle before the control sees them.
 */
#include "afx/qt/DialogWindow.h"

#include "afx/qt/ButtonWindow.h"
#include "afx/qt/DialogUnits.h"
#include "afx/qt/EditWindow.h"
#include "afx/qt/QtGdi.h"
#include "afx/qt/ListViewWindow.h"
#include "afx/qt/QtPaintSurface.h"
#include "afx/qt/StaticWindow.h"
#include "afx/WindowBridge.h"
#include "afx/WinUser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace afx {
namespace {

// WS_EX_TOOLWINDOW replaces the Window or Dialog choice; CustomizeWindowHint drops Qt's default
// decorations so only the buttons hinted below appear.
Qt::WindowFlags FlagsFor(const DialogTemplate& tmpl, QWidget* owner)
{
    // Its own task-bar entry for WS_EX_APPWINDOW (and for unowned pages); a dialog over an
    // owner otherwise.
    Qt::WindowFlags flags = (tmpl.exStyle & WS_EX_APPWINDOW) != 0 || owner == nullptr ? Qt::Window : Qt::Dialog;
    if ((tmpl.exStyle & WS_EX_TOOLWINDOW) != 0) {
        flags = Qt::Tool;
    }
    flags |= Qt::CustomizeWindowHint;
    if ((tmpl.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((tmpl.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((tmpl.style & WS_MINIMIZEBOX) != 0) {
            flags |= Qt::WindowMinimizeButtonHint;
        }
        if ((tmpl.style & WS_MAXIMIZEBOX) != 0) {
            flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if ((tmpl.exStyle & WS_EX_TOPMOST) != 0) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

QtWindow* CreateControl(QWidget* parent, const DialogControl& control)
{
    std::string cls = control.className;
    // Class names compare without case, so "BUTTON" and "Button" both create a button.
    std::transform(cls.begin(), cls.end(), cls.begin(), [](unsigned char c) { return std::tolower(c); });
    if (cls == "button") {
        return CreateButtonWindow(parent, control.id, control.style, control.exStyle);
    }
    if (cls == "edit") {
        return new EditWindow(parent, control.id, control.style, control.exStyle);
    }
    if (cls == "syslistview32") {
        return new ListViewWindow(parent, control.id, control.style, control.exStyle);
    }
    // Static, and any class the framework does not know, which then shows at least its text.
    return new StaticWindow(parent, control.id, control.style, control.exStyle, control.imageId);
}

bool IsTabStop(const QtWindow& w)
{
    // A tab stop must be visible and enabled and have a widget that accepts focus; a widget with
    // Qt::NoFocus is skipped even with WS_TABSTOP.
    return (w.Style() & WS_TABSTOP) != 0 && (w.Style() & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE &&
           w.Widget() != nullptr && w.Widget()->focusPolicy() != Qt::NoFocus;
}

}  // namespace

DialogWindow::DialogWindow(const DialogTemplate& tmpl, NativeWindow* ownerWindow)
    : DialogWindow(tmpl, QtWindow::WidgetOf(ownerWindow))
{
}

DialogWindow::DialogWindow(const DialogTemplate& tmpl, QWidget* owner)
    : QWidget(owner, FlagsFor(tmpl, owner)),
      QtWindow(this, "#32770", 0, tmpl.style & ~WS_VISIBLE, tmpl.exStyle)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The page paints its own background (WM_ERASEBKGND); Qt must not fill it first.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // For example cx 200 and cy 80 give a fixed 300 by 130 pixels.
    setFixedSize(DialogUnitsToPixelsX(tmpl.cx), DialogUnitsToPixelsY(tmpl.cy));
    setWindowModality(Qt::ApplicationModal);
    SetText(tmpl.caption);

    auto font = std::make_unique<GdiData>();
    font->kind = GdiKind::Font;
    const QFont dialogFont = DialogFont(tmpl.fontFace.c_str(), tmpl.fontPoints);
    font->hostFont = std::make_shared<const backend::HostFont>(backend::HostFont{dialogFont});
    font->logFont.lfHeight = -dialogFont.pixelSize();
    font->logFont.lfWeight = FW_NORMAL;
    std::strncpy(font->logFont.lfFaceName, tmpl.fontFace.c_str(), sizeof font->logFont.lfFaceName - 1);
    m_hDialogFont = static_cast<HFONT>(GdiTable::Add(std::move(font)));
    // Recorded through the base DefProc directly, before any control exists, so the controls
    // created later can be given the same handle.
    NativeWindow::DefProc(WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);

    // Placed as the template says, relative to the owner; centred when there is neither an
    // owner nor a position.
    QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    // For example an owner whose frame is centred at (500, 400) and a 300 by 130 dialog give a
    // top-left corner of (350, 335).
    if (tmpl.x == 0 && tmpl.y == 0 && screen != nullptr) {
        const QRect area = owner != nullptr ? owner->frameGeometry() : screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    } else if (owner != nullptr) {
        move(owner->mapToGlobal(QPoint(DialogUnitsToPixelsX(tmpl.x), DialogUnitsToPixelsY(tmpl.y))));
    } else {
        move(DialogUnitsToPixelsX(tmpl.x), DialogUnitsToPixelsY(tmpl.y));
    }
}

DialogWindow::~DialogWindow()
{
    GdiTable::Remove(m_hDialogFont);
}

void DialogWindow::CreateControls(const DialogTemplate& tmpl)
{
    // Controls are created in template order; Controls() and Tab order rely on children() keeping
    // that creation order.
    for (const DialogControl& control : tmpl.controls) {
        QtWindow* window = CreateControl(this, control);
        QWidget* widget = window->Widget();
        widget->setGeometry(DialogUnitsToPixels(control.x, control.y, control.cx, control.cy));
        if (window->ClassName() != "Static") {
            // Statics keep their own focus policy; other controls without WS_TABSTOP can still
            // take focus by click but are passed over by Tab.
            widget->setFocusPolicy((control.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
        }
        // The filter lets the dialog see each key pressed in the control first.
        widget->installEventFilter(this);
        // Sent through WindowBridge so the control's own message handling records the font, before
        // its text is set.
        WindowBridge::Send(window->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(m_hDialogFont), FALSE);
        window->SetText(control.text);
        widget->setEnabled((control.style & WS_DISABLED) == 0);
        widget->setVisible((control.style & WS_VISIBLE) != 0);
    }
}

std::vector<QtWindow*> DialogWindow::Controls() const
{
    std::vector<QtWindow*> controls;
    for (QObject* child : children()) {
        if (auto* window = dynamic_cast<QtWindow*>(child)) {
            controls.push_back(window);
        }
    }
    return controls;
}

QtWindow* DialogWindow::FocusedControl() const
{
    // Walks up from the focus widget, so focus on a sub-widget of a control maps to that control;
    // null when focus is outside the dialog or on the dialog itself.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<QtWindow*>(w); window != nullptr && w->parentWidget() == this) {
            return window;
        }
    }
    return nullptr;
}

void DialogWindow::FocusFirstTabStop()
{
    for (QtWindow* control : Controls()) {
        if (IsTabStop(*control)) {
            control->Widget()->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogWindow::MoveFocus(bool forward)
{
    std::vector<QtWindow*> controls = Controls();
    // Reversing the list lets the same forward scan serve Shift+Tab.
    if (!forward) {
        std::reverse(controls.begin(), controls.end());
    }
    QtWindow* current = FocusedControl();
    auto start = std::find(controls.begin(), controls.end(), current);
    const std::size_t n = controls.size();
    // For example with four controls and focus on index 1, the scan tries 2, 3, 0, then 1; with no
    // focused control it starts at 0, and an empty list skips the loop.
    const std::size_t first = start == controls.end() ? 0 : static_cast<std::size_t>(start - controls.begin()) + 1;
    for (std::size_t i = 0; i < n; ++i) {
        QtWindow* candidate = controls[(first + i) % n];
        if (IsTabStop(*candidate)) {
            candidate->Widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Enter: the focused push button, else the default button (IDOK when there is none). A
// disabled target only beeps.
void DialogWindow::PressEnter()
{
    int id = 0;
    QtWindow* focused = FocusedControl();
    if (focused != nullptr && IsPushButton(*focused)) {
        id = focused->Id();
    } else {
        // A result without DC_HASDEFID in its high word, such as DefProc's 0, means no default and
        // picks IDOK.
        const LRESULT def = WindowBridge::Send(Handle(), DM_GETDEFID, 0, 0);
        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    }
    NativeWindow* target = ControlById(id);
    if (target != nullptr && (target->Style() & WS_DISABLED) != 0) {
        MessageBeep(0);
        return;
    }
    // With no control of that id the command is still sent, with a null control handle.
    WindowBridge::Send(Handle(), WM_COMMAND, MAKELONG(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(target != nullptr ? target->Handle() : nullptr));
}

bool DialogWindow::HandleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        // Plain Space is left to the focused control, which clicks a button on its own.
        if (mods == Qt::AltModifier) {
            WindowBridge::Send(Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return true;
        }
        return false;
    case Qt::Key_F4:
        if (mods == Qt::AltModifier) {
            WindowBridge::Send(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressEnter();
        return true;
    // Escape sends IDCANCEL at once, while WM_CLOSE in DefProc posts it; both pass the Cancel
    // button's handle when one exists.
    case Qt::Key_Escape: {
        NativeWindow* cancel = ControlById(IDCANCEL);
        WindowBridge::Send(Handle(), WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->Handle() : nullptr));
        return true;
    }
    // Shift+Tab may arrive as Tab with Shift or as Backtab, so both go backwards.
    case Qt::Key_Tab:
        MoveFocus((mods & Qt::ShiftModifier) == 0);
        return true;
    case Qt::Key_Backtab:
        MoveFocus(false);
        return true;
    default:
        return false;
    }
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys HandleKey takes are consumed here and never reach the control.
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keep these for the dialog manager, not for shortcuts of the toolkit.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver these keys as ordinary key presses, which
            // HandleKey then sees, instead of firing a shortcut.
            event->accept();
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event)
{
    ShowSystemMenu(event->globalPos());
    event->accept();
}

void DialogWindow::closeEvent(QCloseEvent* event)
{
    // The close box is a system command; the window goes only when the program ends it.
    event->ignore();
    WindowBridge::Send(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QtPaintSurface surface(painter);
    PaintCycle(surface);
    ++m_paintCount;
}

LRESULT DialogWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        // As the platform's dialog manager: closing is the Cancel command, queued.
        NativeWindow* cancel = ControlById(IDCANCEL);
        // Posted rather than sent, so the Cancel command runs after the current message has
        // returned.
        WindowBridge::Post(Handle(), WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED),
                           reinterpret_cast<LPARAM>(cancel != nullptr ? cancel->Handle() : nullptr));
        return 0;
    }
    case DM_GETDEFID: {
        // A DM_SETDEFID value overrides the styles; otherwise the first BS_DEFPUSHBUTTON in
        // template order is the default, and 0 means none. Setting 0 returns to the style lookup.
        if (m_defId != 0) {
            return MAKELONG(m_defId, DC_HASDEFID);
        }
        for (QtWindow* control : Controls()) {
            if (control->ClassName() == "Button" && (control->Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                return MAKELONG(control->Id(), DC_HASDEFID);
            }
        }
        return 0;
    }
    case DM_SETDEFID:
        m_defId = static_cast<int>(wParam);
        return TRUE;
    default:
        return NativeWindow::DefProc(message, wParam, lParam);
    }
}

namespace backend {

NativeWindow* NewDialogWindow(const DialogTemplate& tmpl, NativeWindow* owner)
{
    return new DialogWindow(tmpl, owner);
}

void CreateDialogControls(NativeWindow& dialog, const DialogTemplate& tmpl)
{
    // A window that is not a DialogWindow is ignored, here and in the two functions below.
    if (auto* window = dynamic_cast<DialogWindow*>(&dialog)) {
        window->CreateControls(tmpl);
    }
}

void FocusFirstTabStop(NativeWindow& dialog)
{
    if (auto* window = dynamic_cast<DialogWindow*>(&dialog)) {
        window->FocusFirstTabStop();
    }
}

void MoveDialogFocus(NativeWindow& dialog, bool forward)
{
    if (auto* window = dynamic_cast<DialogWindow*>(&dialog)) {
        window->MoveFocus(forward);
    }
}

}  // namespace backend
}  // namespace afx
