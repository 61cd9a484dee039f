#include "afx/MessageBoxes.h"

#include "afx/DriverHooks.h"
#include "afx/UiThread.h"
#include "afx/WindowBridge.h"
#include "machine/CodePage.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <iostream>
#include <optional>

namespace afx {
namespace {

std::atomic<bool> g_driven{false};

std::vector<int> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

const char* ButtonText(int id)
{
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

int AskPerson(HWND owner, const QString& text, const QString& caption, UINT type)
{
    NativeWindow* ownerWindow = WindowBridge::Find(owner);
    QMessageBox box(ownerWindow != nullptr ? ownerWindow->Widget() : nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<int> buttons = ButtonsOf(type);
    const int defaultAnswer = MessageBoxes::DefaultAnswer(type);
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (int id : buttons) {
        QPushButton* button = box.addButton(QString::fromLatin1(ButtonText(id)), QMessageBox::AcceptRole);
        map.emplace_back(button, id);
        if (id == defaultAnswer) {
            box.setDefaultButton(button);
        }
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
    return IDCANCEL;
}

}  // namespace

int MessageBoxes::DefaultAnswer(UINT type)
{
    const std::vector<int> buttons = ButtonsOf(type);
    const std::size_t index = ((type & MB_DEFMASK) >> 8);
    return buttons[index < buttons.size() ? index : 0];
}

bool MessageBoxes::PersonCanAnswer()
{
    if (g_driven.load()) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MessageBoxes::SetDriven(bool driven)
{
    g_driven.store(driven);
}

int MessageBoxes::Show(HWND owner, const std::string& textAnsi, const std::string& captionAnsi, UINT type)
{
    MessageBoxRecord record;
    record.caption = machine::ansiToUtf8(captionAnsi);
    record.text = machine::ansiToUtf8(textAnsi);
    record.type = type;
    DriverHooks* hooks = DriverHooks::Installed();
    const std::optional<int> queued = hooks != nullptr ? hooks->TakeMessageBoxAnswer() : std::nullopt;
    const bool person = QGuiApplication::instance() != nullptr && PersonCanAnswer();
    if (queued) {
        record.answer = *queued;
    } else if (person) {
        record.answer = AskPerson(owner, QString::fromStdString(record.text), QString::fromStdString(record.caption), type);
    } else {
        record.answer = DefaultAnswer(type);
    }
    if (!person) {
        // Nobody sees the box: the run's output shows it and its answer.
        std::cerr << "message box \"" << record.caption << "\": " << record.text << " -> " << record.answer << std::endl;
    }
    if (hooks != nullptr) {
        hooks->MessageBoxShown(record);
    }
    return record.answer;
}

}  // namespace afx
