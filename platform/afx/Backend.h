// The window system beneath the framework, as far as the framework's own code reaches it
// through this interface: the event loop, the queue that carries calls to the user-interface
// thread, and the message box a person answers. Each window system implements it in a folder
// of its own (Qt's is afx/qt/); the build links exactly one.
#pragma once

#include "win32/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace afx::backend {

// ---- Event loop (user-interface thread)

// A nested event loop, as a modal dialog runs one: Run handles events until End is called.
// An End before Run makes Run return at once.
class ModalLoop {
public:
    virtual ~ModalLoop() = default;
    virtual void Run() = 0;
    virtual void End() = 0;
};
std::unique_ptr<ModalLoop> NewModalLoop();

// Handles the events pending now; with `wait`, first waits until there is one. False, doing
// nothing, when there is no application.
bool ProcessEvents(bool wait);

// ---- Cross-thread invocation

// True on the user-interface thread, and on any thread while there is no application.
bool IsUiThread();

// The user-interface thread's queue of calls. Made and destroyed on that thread; Post may be
// called from any thread while the queue exists. Calls still queued when it is destroyed are
// dropped: destroyed without being run.
class CallQueue {
public:
    virtual ~CallQueue() = default;
    virtual void Post(std::function<void()> call) = 0;
};
// Null when there is no application to run the calls.
std::unique_ptr<CallQueue> NewCallQueue();

// ---- Message boxes

// Whether a person can see and answer a box: a real display, not an offscreen one.
bool HasInteractiveDisplay();

// Shows a modal box owned by `owner` (null for none) and waits for a person's answer: one of
// `buttons` (IDOK, IDCANCEL, ...) in that order, `defaultButton` being the default; IDCANCEL
// when the box is closed without one. Escape chooses IDCANCEL, or the only button. Texts are
// UTF-8; `iconType` holds the MB_ICON* bits.
int AskPerson(HWND owner, const std::string& textUtf8, const std::string& captionUtf8, UINT iconType,
              const std::vector<int>& buttons, int defaultButton);

}  // namespace afx::backend
