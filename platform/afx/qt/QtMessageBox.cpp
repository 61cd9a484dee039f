// A message box a person answers, as a Qt dialog box.
#include "afx/Backend.h"

#include "afx/WindowBridge.h"
#include "afx/WinUser.h"
#include "afx/qt/QtWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace afx::backend {
namespace {

const char* ButtonText(int id)
{
    // Labels use '&' to mark mnemonics; an unknown id shows "?".
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "?";
    }
}

}  // namespace

bool HasInteractiveDisplay()
{
    if (QGuiApplication::instance() == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    // An empty platform name, or Qt's offscreen or minimal platform, counts as no interactive
    // display.
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

int AskPerson(HWND owner, const std::string& textUtf8, const std::string& captionUtf8, UINT iconType,
              const std::vector<int>& buttons, int defaultButton)
{
    // The box is parented to the widget found for the owner handle.
    QMessageBox box(QtWindow::WidgetOf(WindowBridge::Find(owner)));
    box.setWindowTitle(QString::fromStdString(captionUtf8));
    box.setText(QString::fromStdString(textUtf8));
    switch (iconType & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (int id : buttons) {
        // Every button gets the accept role; the answer comes from which button was clicked, not
        // from its role.
        QPushButton* button = box.addButton(QString::fromLatin1(ButtonText(id)), QMessageBox::AcceptRole);
        map.emplace_back(button, id);
        if (id == defaultButton) {
            box.setDefaultButton(button);
        }
        // Cancel, or the only button, answers Escape.
        if (id == IDCANCEL || (buttons.size() == 1)) {
            box.setEscapeButton(button);
        }
    }
    box.exec();
    for (const auto& [button, id] : map) {
        if (box.clickedButton() == button) {
            return id;
        }
    }
    // When no listed button was clicked, IDCANCEL is returned.
    return IDCANCEL;
}

}  // namespace afx::backend
