// The native-window operations of the window layer over Qt widgets, and the parts of the
// default processing that are the widget's: font, icons, system move and system menu.
#include "afx/qt/QtWindow.h"

#include "afx/Menu.h"
#include "afx/MenuData.h"
#include "afx/WindowBridge.h"
#include "afx/qt/HostApplication.h"
#include "afx/qt/QtGdi.h"
#include "machine/CodePage.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

namespace afx {
namespace {

// Converts Qt's width-and-height rectangle to the framework's edge form, where right and bottom
// lie one past the last pixel; e.g. QRect(10, 20, 30, 40) becomes {10, 20, 40, 60}. It avoids
// QRect::right(), which is left + width - 1.
RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// m_widget is a QPointer, so it reads as null once the widget is destroyed; the null checks below
// rely on that.
QtWindow::QtWindow(QWidget* self, std::string className, int id, DWORD style, DWORD exStyle)
    : NativeWindow(std::move(className), id, style, exStyle), m_widget(self)
{
}

QWidget* QtWindow::WidgetOf(const NativeWindow* window)
{
    // dynamic_cast gives null for a window that is not a QtWindow, so the result is null both for
    // a null window and for a window of another kind.
    auto* qtWindow = dynamic_cast<const QtWindow*>(window);
    return qtWindow != nullptr ? qtWindow->Widget() : nullptr;
}

NativeWindow* QtWindow::ParentWindow() const
{
    if (!m_widget) {
        return nullptr;
    }
    // Starts at the parent and climbs past widgets that are not framework windows to the nearest
    // ancestor that is one.
    for (QWidget* w = m_widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* native = dynamic_cast<NativeWindow*>(w)) {
            return native;
        }
    }
    return nullptr;
}

std::vector<NativeWindow*> QtWindow::Children() const
{
    std::vector<NativeWindow*> children;
    if (m_widget) {
        // Only direct children that are framework windows are listed; a framework window nested
        // inside a plain widget is not found here.
        for (QObject* child : m_widget->children()) {
            if (auto* window = dynamic_cast<NativeWindow*>(child)) {
                children.push_back(window);
            }
        }
    }
    return children;
}

void QtWindow::ShowAs(ShowState state)
{
    QWidget* widget = Widget();
    switch (state) {
    case ShowState::Hidden: widget->hide(); break;
    case ShowState::Restored: widget->showNormal(); break;
    case ShowState::Minimized: widget->showMinimized(); break;
    case ShowState::Maximized: widget->showMaximized(); break;
    // A minimized top-level window is restored; otherwise show() makes the widget visible without
    // changing its window state.
    case ShowState::Normal:
        if (widget->isWindow() && widget->isMinimized()) {
            widget->showNormal();
        } else {
            widget->show();
        }
        break;
    }
}

void QtWindow::SetNativeEnabled(bool enabled)
{
    Widget()->setEnabled(enabled);
}

bool QtWindow::IsNativeMinimized() const
{
    // Only a top-level widget has a window state, so a child widget never reports itself as
    // minimized.
    return Widget()->isWindow() && Widget()->isMinimized();
}

void QtWindow::TakeFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

NativeWindow* NativeWindow::Focused()
{
    // Focus may rest on an inner widget of a control, so the chain is climbed to the nearest
    // framework window; null when no widget has focus.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* native = dynamic_cast<NativeWindow*>(w)) {
            return native;
        }
    }
    return nullptr;
}

void QtWindow::InvalidateArea(const RECT* rect)
{
    if (rect != nullptr) {
        // The right and bottom edges are exclusive, so the width is right - left; e.g. {5, 5, 15,
        // 25} schedules a 10 by 20 area at (5, 5). A null rectangle schedules the whole widget.
        Widget()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    } else {
        Widget()->update();
    }
}

void QtWindow::RepaintNow()
{
    // Paints immediately, unlike InvalidateArea, which only schedules a paint.
    Widget()->repaint();
}

RECT QtWindow::ClientRect() const
{
    return ToRect(QRect(QPoint(0, 0), Widget()->size()));
}

RECT QtWindow::ScreenRect() const
{
    QWidget* widget = Widget();
    // A top-level window reports its frame including decorations; a child reports its own area
    // mapped to screen coordinates.
    return ToRect(widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void QtWindow::SetGeometry(int x, int y, int width, int height)
{
    Widget()->setGeometry(x, y, width, height);
}

void QtWindow::CenterOnScreen()
{
    QWidget* widget = Widget();
    // A child widget is placed by its parent, so only top-level windows are centred.
    if (!widget->isWindow()) {
        return;
    }
    // With no screen, a 1024 by 768 area is assumed. E.g. on area (0, 0, 1920, 1080), whose centre
    // is (959, 539), a 400 by 300 window moves to (759, 389).
    const QRect area = widget->screen() != nullptr ? widget->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
}

void QtWindow::BringToFront()
{
    HostApplication::BringToFront(Widget());
}

void QtWindow::DestroyLater()
{
    if (QWidget* widget = Widget()) {
        // Hiding takes the window off screen at once; deleteLater frees it only when control
        // returns to the event loop.
        widget->hide();
        widget->deleteLater();
    }
}

void QtWindow::DestroyNow()
{
    // In a window kind such as StaticWindow, the widget and this object are one object, so nothing
    // of this object may be used after this call.
    delete Widget();
}

void QtWindow::ApplyFont(const GdiData& font)
{
    if (m_widget) {
        m_widget->setFont(FontOf(font));
    }
}

void QtWindow::ApplyIcons()
{
    if (!m_widget || !m_widget->isWindow()) {
        return;
    }
    QIcon icon;
    // The images of both the small and the big icon go into one QIcon. A missing entry is skipped,
    // and with none the window gets an empty icon.
    for (bool big : {false, true}) {
        if (std::shared_ptr<GdiData> data = GdiTable::Find(Icon(big), GdiKind::Icon); data && data->hostImages) {
            for (const QImage& image : data->hostImages->images) {
                icon.addPixmap(QPixmap::fromImage(image));
            }
        }
    }
    m_widget->setWindowIcon(icon);
}

void QtWindow::StartSystemMove()
{
    // windowHandle() is null while the widget has no native window; in that case nothing happens.
    if (m_widget && m_widget->windowHandle() != nullptr) {
        m_widget->windowHandle()->startSystemMove();
    }
}

void QtWindow::PopUpSystemMenu()
{
    if (m_widget) {
        // The menu opens at the widget's top-left corner in screen coordinates.
        ShowSystemMenu(m_widget->mapToGlobal(QPoint(0, 0)));
    }
}

void QtWindow::ShowSystemMenu(QPoint globalPos)
{
    // No menu is shown for a window without WS_SYSMENU, nor when the menu's data is not found.
    if (!m_widget || (Style() & WS_SYSMENU) == 0) {
        return;
    }
    CMenu* menu = SystemMenu(false);
    MenuData* data = FindMenu(menu->m_hMenu);
    if (data == nullptr) {
        return;
    }
    auto* popup = new QMenu(m_widget);  // owned by the window; deletes itself when closed
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("afx-system-menu"));
    const HWND hWnd = Handle();
    for (const MenuItem& item : data->items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            popup->addSeparator();
            continue;
        }
        QString text = QString::fromStdString(machine::ansiToUtf8(item.text));
        QString shortcut;
        // Text after a tab becomes the shortcut; e.g. "Close\tAlt+F4" gives the item "Close" with
        // the shortcut Alt+F4.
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
        action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
        // The handle and the id are captured by value because the connection outlives this call;
        // the window object itself is not captured.
        const UINT id = item.id;
        // The command arrives after the menu has closed, as on the platform.
        QObject::connect(action, &QAction::triggered, [hWnd, id] { WindowBridge::Post(hWnd, WM_SYSCOMMAND, id, 0); });
    }
    popup->popup(globalPos);
}

}  // namespace afx
