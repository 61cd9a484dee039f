// The window system beneath the framework's window layer: the application and its event
// loop, the queue that carries calls to the user-interface thread, the painting surface, the
// content of fonts, bitmaps and icons, dialog windows, message boxes a person answers, the
// screen. Together with NativeWindow's operations (NativeWindow.h) it is all the window layer
// asks of a window system. Each window system implements it in a folder of its own (Qt's is
// the qt folder beside this file); the build links exactly one.
#pragma once

#include "win32/Types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct LOGFONTA;

namespace afx {
struct DialogTemplate;
struct GdiData;
class NativeWindow;
}  // namespace afx

namespace afx::backend {

struct HostFont;  // defined by the backend (see GdiTable.h)

// ---- The application (the program's entry point)

// The display a program shows its windows on, by the window system's name for it; none when
// there is no display and `headlessAllowed` is false (nobody could see or drive the program).
std::optional<std::string> ChooseDisplay(bool headlessAllowed);
// How a person gives a program a display, told when it found none: an instruction that a
// sentence can go on from ("Set DISPLAY ...").
std::string NoDisplayAdvice();

// The window system's application, made on the thread that becomes the user-interface
// thread. There is one in a process; destroying it ends the window system's part.
class Application {
public:
    virtual ~Application() = default;
    // True when windows are drawn off any screen, where nobody can see or answer them.
    virtual bool Offscreen() const = 0;
    // Handles events until the last top-level window closes; returns at once when the
    // program has no window.
    virtual void RunUntilLastWindowCloses() = 0;
};
// Null when the window system cannot start on that display.
std::unique_ptr<Application> NewApplication(int& argc, char** argv, const std::string& display);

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

// ---- Painting

// How text is drawn: the font (an HFONT of the GDI table), its colour, and the background
// filled behind it when opaque.
struct TextStyle {
    HFONT font = nullptr;
    COLORREF colour = 0;
    bool opaque = false;
    COLORREF background = 0xFFFFFF;
};

// What a device context draws on during a paint cycle. Coordinates are the window's client
// pixels; nothing is anti-aliased.
class PaintSurface {
public:
    virtual ~PaintSurface() = default;
    // Fills [left, right) x [top, bottom).
    virtual void Fill(const RECT& area, COLORREF colour) = 0;
    // The icon's image closest to width x height, scaled to it, with its top left at x, y.
    virtual void DrawIcon(int x, int y, HICON icon, int width, int height) = 0;
    // One line of text whose top left is at x, y.
    virtual void DrawTextAt(int x, int y, const std::string& utf8, const TextStyle& style) = 0;
    // Text laid out in `area` by the DT_* bits of `format`.
    virtual void DrawTextIn(const RECT& area, UINT format, const std::string& utf8, const TextStyle& style) = 0;
    // The colour of a pixel painted so far; CLR_INVALID where nothing can be read.
    virtual COLORREF Pixel(int x, int y) const = 0;
};

// Text measured in a font: one line's width and height, and the height of `utf8` laid out in
// `area` by DT_* bits (the box it takes: left and top as `area`).
SIZE TextExtent(HFONT font, const std::string& utf8);
RECT TextBounds(HFONT font, const RECT& area, UINT format, const std::string& utf8);

// ---- The content of GDI objects

// The host font for a logical font: the platform's dialog faces map to the host's sans face.
std::shared_ptr<const HostFont> NewHostFont(const LOGFONTA& logFont);
// A bitmap of the GDI table from the bytes of a .bmp file; null when they hold no bitmap.
std::unique_ptr<GdiData> BitmapFromFile(const unsigned char* data, std::size_t size);

// ---- Dialog windows (user-interface thread)

// The window of a dialog built from a template, hidden and without its controls yet, placed
// as the template says relative to `owner` (null for none).
NativeWindow* NewDialogWindow(const DialogTemplate& tmpl, NativeWindow* owner);
// Creates the template's controls in the dialog's window in template order, with its font.
void CreateDialogControls(NativeWindow& dialog, const DialogTemplate& tmpl);
// The dialog manager's focus: to the first tab stop (visible and enabled) in template order;
// to the next or previous one, wrapping around. Nothing for a window that is no dialog.
void FocusFirstTabStop(NativeWindow& dialog);
void MoveDialogFocus(NativeWindow& dialog, bool forward);

// ---- Screen, icons, sound

SIZE ScreenSize();  // the primary screen; 1024 x 768 when there is none
void Beep();
// An icon of the GDI table (every size the .ico file holds), shared (never destroyed); null
// when the file holds no image.
std::unique_ptr<GdiData> IconFromFile(const unsigned char* data, std::size_t size);
// The stand-in for the platform's stock application icon.
std::unique_ptr<GdiData> StandardApplicationIcon();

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
