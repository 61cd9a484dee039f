/*
 * Picks a message box's answer from the first source that has one: an answer the installed driver
 * has queued, a person at the display, or else the box's default button. The driven flag is
 * process-wide and atomic, and while it is set no person is asked. Caption and text are turned to
 * UTF-8 before the answer is chosen, and the driver receives the finished record.
 */
#include "afx/MessageBoxes.h"

#include "afx/Backend.h"
#include "afx/DriverHooks.h"
#include "afx/WinUser.h"
#include "machine/CodePage.h"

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

}  // namespace

int MessageBoxes::DefaultAnswer(UINT type)
{
    const std::vector<int> buttons = ButtonsOf(type);
    // The MB_DEFMASK bits shifted down give the button index. For example, MB_YESNO |
    // MB_DEFBUTTON2 gives index 1, which is IDNO, while MB_DEFBUTTON3 on that two-button box is
    // out of range and falls back to IDYES.
    const std::size_t index = ((type & MB_DEFMASK) >> 8);
    return buttons[index < buttons.size() ? index : 0];
}

bool MessageBoxes::PersonCanAnswer()
{
    if (g_driven.load()) {
        return false;
    }
    return backend::HasInteractiveDisplay();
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
    const bool person = PersonCanAnswer();
    // A queued answer wins even when a person could answer.
    if (queued) {
        record.answer = *queued;
    } else if (person) {
        record.answer = backend::AskPerson(owner, record.text, record.caption, type & MB_ICONMASK, ButtonsOf(type),
                                           DefaultAnswer(type));
    } else {
        record.answer = DefaultAnswer(type);
    }
    // This is written whenever no person can answer, including when the answer came from the
    // queue.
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
