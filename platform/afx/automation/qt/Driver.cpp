/*
 * Implements the test driver on Qt. Queries and actions run on the user-interface thread through
 * UiThread::Call or Invoke, and always target ActiveWindow's dialog. Actions post events and
 * return true once posted, not once handled. Waits go through WaitUntil, which re-evaluates their
 * condition on the user-interface thread at each PollUntil poll. Followed list rows pass through a
 * static map that FollowRows fills and that ReportRow, installed as the session hooks' row
 * listener, reads.
 */
#include "afx/automation/Driver.h"

#include "afx/qt/DialogWindow.h"
#include "afx/automation/DriveSession.h"
#include "afx/automation/Polling.h"
#include "afx/automation/qt/SessionHooks.h"
#include "afx/qt/ListViewWindow.h"
#include "afx/Menu.h"
#include "afx/ModalStack.h"
#include "afx/UiThread.h"
#include "afx/WindowBridge.h"
#include "machine/CodePage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QImage>
#include <QPixmap>

#include <map>
#include <mutex>
#include <thread>


namespace afx {
namespace {

using testing::Driver;
using testing::Image;

DialogWindow* ActiveWindow()
{
    // The innermost running dialog that is on screen.
    std::vector<HWND> all = ModalStack::All();
    // Dialogs that are hidden, and handles that do not belong to a DialogWindow, are skipped.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* window = dynamic_cast<DialogWindow*>(WindowBridge::Find(*it));
        if (window != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

NativeWindow* ControlOf(DialogWindow* dialog, int id)
{
    if (dialog == nullptr) {
        return nullptr;
    }
    // The first control with a matching id is returned.
    for (NativeWindow* control : dialog->Controls()) {
        if (control->Id() == id) {
            return control;
        }
    }
    return nullptr;
}

bool ControlVisible(const NativeWindow& control)
{
    // A control without a widget counts as not visible.
    QWidget* widget = QtWindow::WidgetOf(&control);
    return widget != nullptr && widget->isVisible();
}

void PostClick(QWidget* widget, QPoint local, Qt::MouseButton button)
{
    // The events are posted rather than sent, so they are handled after the current task on the
    // user-interface thread returns.
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(local), global, button, button, Qt::NoModifier));
    // The release reports no buttons held, because the button has just come up.
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(local), global, button, Qt::NoButton, Qt::NoModifier));
}

struct KeySpec {
    int key;
    QString text;
};

KeySpec KeyOf(UINT vk)
{
    switch (vk) {
    case VK_RETURN: return {Qt::Key_Return, QStringLiteral("\r")};
    case VK_ESCAPE: return {Qt::Key_Escape, QString(QChar(0x1B))};
    case VK_TAB: return {Qt::Key_Tab, QStringLiteral("\t")};
    case VK_SPACE: return {Qt::Key_Space, QStringLiteral(" ")};
    case VK_BACK: return {Qt::Key_Backspace, QString()};
    case VK_LEFT: return {Qt::Key_Left, QString()};
    case VK_RIGHT: return {Qt::Key_Right, QString()};
    case VK_UP: return {Qt::Key_Up, QString()};
    case VK_DOWN: return {Qt::Key_Down, QString()};
    case VK_F1: return {Qt::Key_F1, QString()};
    case VK_F4: return {Qt::Key_F4, QString()};
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
            // The key code is the ASCII code itself, as Qt's letter and digit keys use. Letters
            // carry lower-case text ('A' + 32 = 'a') even when Shift is given.
            return {static_cast<int>(vk), QString(QChar(static_cast<char16_t>(vk >= 'A' && vk <= 'Z' ? vk + 32 : vk)))};
        }
        // Any other virtual key gives key 0, which PressKey refuses.
        return {0, QString()};
    }
}

QWidget* KeyTarget(DialogWindow* dialog)
{
    QWidget* focus = QApplication::focusWidget();
    // The application's focus widget is used only when it lies inside this dialog. Otherwise the
    // dialog's own focus widget is used, or the dialog itself.
    if (focus != nullptr && (focus == dialog || dialog->isAncestorOf(focus))) {
        return focus;
    }
    return dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
}

Image ImageOf(const QImage& grabbed)
{
    // After conversion each scan line can be read as QRgb values; OR-ing in 0xFF000000 gives
    // Image's opaque format.
    const QImage rgb = grabbed.convertToFormat(QImage::Format_RGB32);
    Image image(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            image.Pixel(x, y) = line[x] | 0xFF000000u;
        }
    }
    return image;
}

std::vector<std::string> Utf8Texts(const std::vector<std::string>& ansiTexts)
{
    std::vector<std::string> texts;
    for (const std::string& text : ansiTexts) {
        texts.push_back(machine::ansiToUtf8(text));
    }
    return texts;
}

// The followed lists: one listener among the framework's hooks hands each row to the
// follower of its list.
struct RowFollowers {
    std::mutex mutex;
    std::map<int, Driver::RowFn> byList;
};

RowFollowers& Followers()
{
    static RowFollowers followers;
    return followers;
}

void ReportRow(int listId, int row, const std::vector<std::string>& ansiTexts)
{
    // The follower is copied under the lock and called after it is released. A slow writer then
    // does not hold up FollowRows registering other lists.
    Driver::RowFn follower;
    {
        RowFollowers& followers = Followers();
        std::lock_guard lock(followers.mutex);
        if (auto it = followers.byList.find(listId); it != followers.byList.end()) {
            follower = it->second;
        }
    }
    if (follower) {
        follower(row, Utf8Texts(ansiTexts));
    }
}

QMenu* OpenSystemMenu()
{
    QWidget* popup = QApplication::activePopupWidget();
    auto* menu = qobject_cast<QMenu*>(popup);
    // Only a popup QMenu named afx-system-menu counts; any other popup gives null.
    return menu != nullptr && menu->objectName() == QLatin1String("afx-system-menu") ? menu : nullptr;
}

}  // namespace

namespace testing {

Driver::Driver() = default;
Driver::~Driver() = default;

void Driver::SetTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

bool Driver::WaitUntil(const std::function<bool()>& condition)
{
    return automation::PollUntil([&] { return UiThread::Call(condition, false); }, m_timeout);
}

void Driver::Sync()
{
    // An empty round trip to the user-interface thread; DriveSession repeats it so that events
    // posted last take effect before dialogs are ended.
    UiThread::Invoke([] {});
}

bool Driver::WaitForDialog(std::string_view titleUtf8)
{
    const std::string title(titleUtf8);
    return WaitUntil([&] {
        DialogWindow* dialog = ActiveWindow();
        // The title is compared as UTF-8; an empty title matches any dialog.
        return dialog != nullptr && (title.empty() || dialog->windowTitle().toStdString() == title);
    });
}

bool Driver::WaitPainted()
{
    return WaitUntil([] {
        DialogWindow* dialog = ActiveWindow();
        return dialog != nullptr && dialog->PaintCount() > 0;
    });
}

bool Driver::WaitForDialogToClose()
{
    // The handle is taken once, before waiting. The wait ends when no dialog or a different dialog
    // is active, and it succeeds at once if no dialog was active to begin with.
    const HWND active = ActiveDialog();
    return WaitUntil([&] {
        DialogWindow* dialog = ActiveWindow();
        return dialog == nullptr || dialog->Handle() != active;
    });
}

bool Driver::WaitVisible(int id)
{
    return WaitUntil([id] {
        NativeWindow* c = ControlOf(ActiveWindow(), id);
        return c != nullptr && ControlVisible(*c);
    });
}

bool Driver::WaitHidden(int id)
{
    return WaitUntil([id] {
        NativeWindow* c = ControlOf(ActiveWindow(), id);
        return c != nullptr && !ControlVisible(*c);
    });
}

bool Driver::WaitEnabled(int id)
{
    return WaitUntil([id] {
        NativeWindow* c = ControlOf(ActiveWindow(), id);
        // Enabled also requires visible, while WaitDisabled does not. A missing control counts as
        // neither.
        return c != nullptr && ControlVisible(*c) && (c->Style() & WS_DISABLED) == 0;
    });
}

bool Driver::WaitDisabled(int id)
{
    return WaitUntil([id] {
        NativeWindow* c = ControlOf(ActiveWindow(), id);
        return c != nullptr && (c->Style() & WS_DISABLED) != 0;
    });
}

bool Driver::WaitForRows(int listId, int atLeast)
{
    return WaitUntil([=] {
        auto* list = dynamic_cast<ListViewWindow*>(ControlOf(ActiveWindow(), listId));
        // A control that is not a ListViewWindow never satisfies the wait.
        return list != nullptr && list->RowCount() >= atLeast;
    });
}

bool Driver::Click(int id)
{
    if (!WaitForDialog()) {
        return false;
    }
    return UiThread::Call(
        [id] {
            NativeWindow* control = ControlOf(ActiveWindow(), id);
            if (control == nullptr || !ControlVisible(*control)) {
                return false;
            }
            // As a person's click: the innermost widget under the centre gets it (a list
            // view's rows area, not its frame).
            QWidget* widget = QtWindow::WidgetOf(control);
            const QPoint centre = widget->rect().center();
            // For example, a list view's centre usually falls in its rows area, whose widget then
            // gets the click.
            QWidget* target = widget->childAt(centre);
            if (target == nullptr) {
                target = widget;
            }
            PostClick(target, target->mapFrom(widget, centre), Qt::LeftButton);
            return true;
        },
        false);
}

bool Driver::RightClick(int x, int y)
{
    if (!WaitForDialog()) {
        return false;
    }
    return UiThread::Call(
        [=] {
            DialogWindow* dialog = ActiveWindow();
            if (dialog == nullptr) {
                return false;
            }
            // As a person's right click: the widget under the point gets it and passes it on.
            QWidget* target = dialog->childAt(x, y);
            // Widgets that are transparent to the mouse pass the click to the dialog itself.
            if (target == nullptr || target->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                target = dialog;
            }
            const QPoint local = target->mapFrom(dialog, QPoint(x, y));
            PostClick(target, local, Qt::RightButton);
            const QPoint global = target->mapToGlobal(local);
            // The context-menu event is posted after the press and release, so handlers see the
            // click first.
            QCoreApplication::postEvent(target, new QContextMenuEvent(QContextMenuEvent::Mouse, local, global));
            return true;
        },
        false);
}

bool Driver::PressKey(UINT vk, unsigned modifiers)
{
    if (!WaitForDialog()) {
        return false;
    }
    return UiThread::Call(
        [=] {
            DialogWindow* dialog = ActiveWindow();
            const KeySpec keySpec = KeyOf(vk);
            if (dialog == nullptr || keySpec.key == 0) {
                return false;
            }
            Qt::KeyboardModifiers mods;
            if ((modifiers & Shift) != 0) {
                mods |= Qt::ShiftModifier;
            }
            if ((modifiers & Control) != 0) {
                mods |= Qt::ControlModifier;
            }
            if ((modifiers & Alt) != 0) {
                mods |= Qt::AltModifier;
            }
            int key = keySpec.key;
            // Shift+Tab is sent as Backtab, which is how Qt reports that key.
            if (key == Qt::Key_Tab && (modifiers & Shift) != 0) {
                key = Qt::Key_Backtab;
            }
            QWidget* target = KeyTarget(dialog);
            // Press and release carry the same key, modifiers and text.
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods, keySpec.text));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods, keySpec.text));
            return true;
        },
        false);
}

bool Driver::Close()
{
    if (!WaitForDialog()) {
        return false;
    }
    return UiThread::Call(
        [] {
            DialogWindow* dialog = ActiveWindow();
            if (dialog == nullptr) {
                return false;
            }
            QCoreApplication::postEvent(dialog, new QCloseEvent());
            return true;
        },
        false);
}

bool Driver::ChooseSystemMenu(UINT commandId)
{
    // Alt+Space opens the system menu; everything after this depends on that menu appearing as a
    // popup.
    if (!PressKey(VK_SPACE, Alt)) {
        return false;
    }
    if (!WaitUntil([] { return OpenSystemMenu() != nullptr && OpenSystemMenu()->isVisible(); })) {
        return false;
    }
    return UiThread::Call(
        [commandId] {
            QMenu* menu = OpenSystemMenu();
            if (menu == nullptr) {
                return false;
            }
            for (QAction* action : menu->actions()) {
                // Only an enabled, non-separator action whose data equals the command id is
                // clicked, at its centre.
                if (!action->isSeparator() && action->data().toUInt() == commandId && action->isEnabled()) {
                    PostClick(menu, menu->actionGeometry(action).center(), Qt::LeftButton);
                    return true;
                }
            }
            // The menu is closed when nothing matches, so an open popup does not catch later
            // steps' input.
            menu->close();
            return false;
        },
        false);
}

std::vector<std::pair<std::string, UINT>> Driver::SystemMenuItems()
{
    return UiThread::Call([] {
        std::vector<std::pair<std::string, UINT>> items;
        DialogWindow* dialog = ActiveWindow();
        CMenu* menu = dialog != nullptr ? dialog->SystemMenu(false) : nullptr;
        if (menu == nullptr) {
            return items;
        }
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            // Items are read by position; the text is converted from the ANSI code page to UTF-8.
            items.emplace_back(machine::ansiToUtf8(text.str()), menu->GetMenuItemID(i));
        }
        return items;
    });
}

void Driver::AnswerNextMessageBox(int answer)
{
    // The answer is queued in the session hooks, which MessageBoxes was switched to when the
    // session started.
    SessionHooks::Instance().QueueAnswer(answer);
}

std::vector<MessageBoxRecord> Driver::MessageBoxes() const
{
    return SessionHooks::Instance().Records();
}

WindowState Driver::State()
{
    return UiThread::Call([] {
        WindowState state;
        DialogWindow* dialog = ActiveWindow();
        if (dialog == nullptr) {
            // With no dialog, the default WindowState is returned.
            return state;
        }
        state.hwnd = dialog->Handle();
        state.title = dialog->windowTitle().toStdString();
        state.visible = dialog->isVisible();
        // The client size is taken as the dialog widget's size.
        state.clientWidth = dialog->width();
        state.clientHeight = dialog->height();
        QWidget* focus = QApplication::focusWidget();
        for (NativeWindow* control : dialog->Controls()) {
            ControlState c;
            c.id = control->Id();
            c.className = control->ClassName();
            c.text = machine::ansiToUtf8(control->Text());
            c.visible = ControlVisible(*control);
            c.enabled = (control->Style() & WS_DISABLED) == 0;
            // A control counts as focused only when the focus widget is its own widget, not one of
            // its children.
            c.focused = focus != nullptr && focus == QtWindow::WidgetOf(control);
            const QRect g = QtWindow::WidgetOf(control)->geometry();
            // Right and bottom are exclusive: a 30x40 widget at (10, 20) gives {10, 20, 40, 60}.
            c.rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
            c.style = control->Style();
            if (auto* list = dynamic_cast<ListViewWindow*>(control)) {
                c.columns = list->ColumnHeadings();
                for (int r = 0; r < list->RowCount(); ++r) {
                    std::vector<std::string> row;
                    for (const std::string& text : list->Row(r)) {
                        row.push_back(machine::ansiToUtf8(text));
                    }
                    c.rows.push_back(std::move(row));
                }
            }
            state.controls.push_back(std::move(c));
        }
        return state;
    });
}

Image Driver::Grab()
{
    return UiThread::Call([] {
        DialogWindow* dialog = ActiveWindow();
        // An empty Image when no dialog is active, which makes WritePng return false.
        return dialog != nullptr ? ImageOf(dialog->grab().toImage()) : Image();
    });
}

Image Driver::GrabIconic()
{
    return UiThread::Call([] {
        DialogWindow* dialog = ActiveWindow();
        if (dialog == nullptr) {
            return Image();
        }
        // A minimised window shows none of its controls: only the page's own painting.
        QImage image(dialog->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        // Forced iconic is on only for this render. Drawing with DrawWindowBackground and without
        // DrawChildren leaves the controls out.
        dialog->SetForcedIconic(true);
        dialog->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        dialog->SetForcedIconic(false);
        return ImageOf(image);
    });
}

void Driver::FollowRows(int listId, RowFn onRow)
{
    // The rows there now and the listener are both handled on the user-interface thread,
    // where rows are inserted, so none is missed or reported twice.
    UiThread::Invoke([&] {
        RowFollowers& followers = Followers();
        {
            std::lock_guard lock(followers.mutex);
            // A later call for the same list replaces its follower.
            followers.byList[listId] = onRow;
        }
        SessionHooks::Instance().SetRowListener(&ReportRow);
        auto* list = dynamic_cast<ListViewWindow*>(ControlOf(ActiveWindow(), listId));
        // The rows already present are reported here with their current indexes. Rows inserted
        // later come through ReportRow.
        for (int r = 0; list != nullptr && r < list->RowCount(); ++r) {
            onRow(r, Utf8Texts(list->Row(r)));
        }
    });
}

HWND Driver::ActiveDialog()
{
    return UiThread::Call([]() -> HWND {
        DialogWindow* dialog = ActiveWindow();
        // A null handle when no dialog is active.
        return dialog != nullptr ? dialog->Handle() : nullptr;
    });
}

void Driver::OnUi(const std::function<void()>& fn)
{
    UiThread::Invoke(fn);
}

}  // namespace testing
}  // namespace afx
