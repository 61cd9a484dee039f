// Internal: the bridge between a window handle, its QWidget and its CWnd object.
//
// Every window of the framework is a QWidget that also derives from NativeWindow, which
// registers the window under a handle of its own. Handles are never reused, so a stale handle
// finds nothing. Messages reach the window's CWnd through WindowBridge::Send, which looks
// the handle up first and drops the message (result 0) when the window is gone; the toolkit's
// events come in through the same function. All of this runs on the user-interface thread.
#pragma once

#include "afx/Backend.h"
#include "afx/UiThread.h"
#include "afx/Wnd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class CMenu;
class QPainter;

namespace afx {

class NativeWindow;

class WindowBridge {
public:
    static NativeWindow* Find(HWND hWnd);
    static NativeWindow* Find(const CWnd* pWnd);  // the window a live object is attached to

    // Sends a message to the window's object (its WindowProc); the framework's default
    // exception handling applies. 0 when the window is gone.
    static LRESULT Send(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues a message for the window; dropped if the window is gone by then.
    static bool Post(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Objects alive now (constructed, not yet destroyed). A call carried over from another
    // thread checks this before it touches the object.
    static void RegisterObject(CWnd* pWnd);
    static void UnregisterObject(CWnd* pWnd);
    static bool IsLiveObject(const CWnd* pWnd);

    // Attaches an object to a window (the window's messages go to it from then on).
    static bool Attach(CWnd* pWnd, NativeWindow* window, bool owns);
    static void Detach(CWnd* pWnd);

    // The message being handled now on this thread, for CWnd::Default.
    struct CurrentMessage {
        HWND hWnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    static const CurrentMessage* Current();

private:
    friend class NativeWindow;
    // A new window's handle, drawn from a counter and never reused; and its end.
    static HWND Register(NativeWindow* window);
    static void Unregister(HWND hWnd);
    // Lets go of a window that is being destroyed.
    static void Unbind(CWnd* pWnd);
};

// Runs fn(window) on the user-interface thread when the object is alive and attached to a
// live window; otherwise returns the fallback (R{} when not given) without touching it.
template <class F>
auto OnWindow(const CWnd* pWnd, F&& fn);
template <class F, class R>
R OnWindow(const CWnd* pWnd, F&& fn, R fallback);

class NativeWindow {
public:
    NativeWindow(QWidget* self, std::string className, int id, DWORD style, DWORD exStyle);
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    QWidget* Widget() const { return m_widget; }
    // The object messages go to: the attached one, or the framework's own wrapper.
    CWnd* Object();
    CWnd* AttachedObject() const { return m_pAttached; }
    NativeWindow* ParentWindow() const;
    const std::string& ClassName() const { return m_className; }
    int Id() const { return m_id; }
    DWORD Style() const { return m_style; }
    DWORD ExStyle() const { return m_exStyle; }
    void SetStyleBits(DWORD bits, bool on);

    // Window text in ANSI bytes as the program set it; the widget shows the UTF-8 form.
    std::string Text() const;
    void SetText(std::string ansi);
    const QString& ShownText() const { return m_shownText; }
    HFONT Font() const { return m_hFont; }
    HICON Icon(bool big) const { return big ? m_hIconBig : m_hIconSmall; }

    // The window's system menu, created on first use with the standard items.
    CMenu* SystemMenu(bool revert);
    void ShowSystemMenu(QPoint globalPos);

    // Painting: the painter of the paint cycle under way, if any.
    backend::PaintSurface* CurrentPaintSurface() const { return m_paintSurface; }
    bool TakeEraseRequest();  // true once per paint cycle: the first begin-paint erases
    bool ForcedIconic() const { return m_forcedIconic; }
    void SetForcedIconic(bool on) { m_forcedIconic = on; }

    // The window class's default processing (DefWindowProc of this kind of window).
    virtual LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The window system's side of the window, in the window layer's terms; the backend
    // implements these (afx/qt/NativeWindowOps.cpp). User-interface thread.
    enum class ShowState { Hidden, Normal, Minimized, Maximized };
    void ShowAs(ShowState state);
    void SetNativeEnabled(bool enabled);
    bool IsNativeMinimized() const;  // a top-level window shown as an icon
    void TakeFocus();
    // The framework window holding the keyboard focus (the focused window or the nearest
    // one it lies in); null when none has it.
    static NativeWindow* Focused();
    void InvalidateArea(const RECT* rect);  // all of the client area for null
    void RepaintNow();
    RECT ClientRect() const;  // {0, 0, width, height}
    RECT ScreenRect() const;  // the frame of a top-level window, else the client area
    void SetGeometry(int x, int y, int width, int height);
    void CenterOnScreen();  // top-level windows only
    void BringToFront();
    // Hides the window and ends it once the events under way are handled.
    void DestroyLater();
    void DestroyNow();
    // The child window (control) with that dialog identifier; null if none.
    NativeWindow* ChildWithId(int id) const;

protected:
    // Toolkit widgets apply the text, font and style in their own way.
    virtual void ApplyText(const QString& text) {}
    virtual void ApplyFont(const QFont& font);
    virtual void ApplyStyle() {}
    virtual QString TextFromWidget() const { return m_shownText; }

    // A paint cycle of the widget: runs WM_PAINT with `painter` available to begin-paint.
    void PaintCycle(QPainter& painter);
    // Asks the parent for this control's colours (WM_CTLCOLOR*): fills `dc` state and
    // returns the brush colour, or none when the parent gave no brush.
    struct ControlColours {
        bool hasBrush = false;
        QColor brush;
        QColor text;
        QColor background;
        bool opaque = true;
    };
    ControlColours AskParentColours(UINT message, QPainter* painter);

private:
    friend class WindowBridge;
    QPointer<QWidget> m_widget;
    HWND m_hWnd;
    std::string m_className;
    int m_id;
    DWORD m_style;
    DWORD m_exStyle;
    std::string m_text;
    QString m_shownText;
    HFONT m_hFont = nullptr;
    HICON m_hIconBig = nullptr;
    HICON m_hIconSmall = nullptr;
    CWnd* m_pAttached = nullptr;
    std::unique_ptr<CWnd> m_pWrapper;  // the framework's own object when none is attached
    std::unique_ptr<CMenu> m_pSystemMenu;
    backend::PaintSurface* m_paintSurface = nullptr;
    bool m_eraseRequested = false;
    bool m_forcedIconic = false;
};

template <class F, class R>
R OnWindow(const CWnd* pWnd, F&& fn, R fallback)
{
    return UiThread::Call(
        [&]() -> R {
            NativeWindow* window = WindowBridge::Find(pWnd);
            return window != nullptr ? fn(*window) : fallback;
        },
        fallback);
}

template <class F>
auto OnWindow(const CWnd* pWnd, F&& fn)
{
    using R = std::invoke_result_t<F, NativeWindow&>;
    if constexpr (std::is_void_v<R>) {
        UiThread::Call([&] {
            if (NativeWindow* window = WindowBridge::Find(pWnd)) {
                fn(*window);
            }
        });
    } else {
        return OnWindow(pWnd, std::forward<F>(fn), R{});
    }
}

}  // namespace afx
