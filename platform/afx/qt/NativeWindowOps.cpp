// The native-window operations of the window layer over Qt widgets.
#include "afx/WindowBridge.h"

#include "afx/qt/HostApplication.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace afx {
namespace {

RECT ToRect(const QRect& r)
{
    // RECT right and bottom are exclusive: a 10-wide QRect at x 5 gives left 5, right 15.
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

void NativeWindow::ShowAs(ShowState state)
{
    QWidget* widget = Widget();
    switch (state) {
    case ShowState::Hidden: widget->hide(); break;
    case ShowState::Minimized: widget->showMinimized(); break;
    case ShowState::Maximized: widget->showMaximized(); break;
    case ShowState::Normal:
        // Only a minimized top-level window is restored with showNormal; any other is just shown.
        if (widget->isWindow() && widget->isMinimized()) {
            widget->showNormal();
        } else {
            widget->show();
        }
        break;
    }
}

void NativeWindow::SetNativeEnabled(bool enabled)
{
    Widget()->setEnabled(enabled);
}

bool NativeWindow::IsNativeMinimized() const
{
    return Widget()->isWindow() && Widget()->isMinimized();
}

void NativeWindow::TakeFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

NativeWindow* NativeWindow::Focused()
{
    // Starts at Qt's focus widget and climbs to the nearest NativeWindow, so focus on a plain
    // child widget reports its enclosing window.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* native = dynamic_cast<NativeWindow*>(w)) {
            return native;
        }
    }
    return nullptr;
}

void NativeWindow::InvalidateArea(const RECT* rect)
{
    if (rect != nullptr) {
        // RECT right and bottom are exclusive, so the width is right minus left.
        Widget()->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    } else {
        Widget()->update();
    }
}

void NativeWindow::RepaintNow()
{
    Widget()->repaint();
}

RECT NativeWindow::ClientRect() const
{
    return ToRect(QRect(QPoint(0, 0), Widget()->size()));
}

RECT NativeWindow::ScreenRect() const
{
    QWidget* widget = Widget();
    // Top-level windows report their frame geometry including decorations. Child widgets report
    // their own area mapped to screen coordinates.
    return ToRect(widget->isWindow() ? widget->frameGeometry() : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void NativeWindow::SetGeometry(int x, int y, int width, int height)
{
    Widget()->setGeometry(x, y, width, height);
}

void NativeWindow::CenterOnScreen()
{
    QWidget* widget = Widget();
    if (!widget->isWindow()) {
        return;
    }
    // Centres in the available area of the widget's screen, or in a fixed 1024x768 area when it
    // has none; child widgets are never moved.
    const QRect area = widget->screen() != nullptr ? widget->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
}

void NativeWindow::BringToFront()
{
    HostApplication::BringToFront(Widget());
}

void NativeWindow::DestroyLater()
{
    if (QWidget* widget = Widget()) {
        // Hidden at once and deleted on a later event-loop pass, so code still on the stack can
        // finish with the widget.
        widget->hide();
        widget->deleteLater();
    }
}

void NativeWindow::DestroyNow()
{
    delete Widget();
}

NativeWindow* NativeWindow::ChildWithId(int id) const
{
    if (Widget() == nullptr) {
        return nullptr;
    }
    // Only direct children are searched, and the first with a matching id is returned.
    for (QObject* child : Widget()->children()) {
        auto* window = dynamic_cast<NativeWindow*>(child);
        if (window != nullptr && window->Id() == id) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace afx
