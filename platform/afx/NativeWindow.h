// Internal: the window layer's view of a native window. The layer's part is kept here: the
// window's handle, the object its messages go to, its class, identifier, styles, text, font,
// icons and system menu, the paint cycle under way and its default processing. What the
// window is on screen belongs to the window system: each backend derives its windows from
// this class and implements the operations below (Qt's: QtWindow.h in the qt folder). All of
// it runs on the user-interface thread.
#pragma once

#include "afx/Backend.h"
#include "win32/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMenu;
class CWnd;

namespace afx {

struct GdiData;

class NativeWindow {
public:
    NativeWindow(std::string className, int id, DWORD style, DWORD exStyle);
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    // The object messages go to: the attached one, or the framework's own wrapper.
    CWnd* Object();
    CWnd* AttachedObject() const { return m_pAttached; }
    const std::string& ClassName() const { return m_className; }
    int Id() const { return m_id; }
    DWORD Style() const { return m_style; }
    DWORD ExStyle() const { return m_exStyle; }
    void SetStyleBits(DWORD bits, bool on);

    // Window text in ANSI bytes as the program set it (or as a person has edited it since);
    // the window shows the UTF-8 form.
    std::string Text() const;
    void SetText(std::string ansi);
    HFONT Font() const { return m_hFont; }
    HICON Icon(bool big) const { return big ? m_hIconBig : m_hIconSmall; }

    // The window's system menu, created on first use with the standard items.
    CMenu* SystemMenu(bool revert);

    // Painting: the surface of the paint cycle under way, if any.
    backend::PaintSurface* CurrentPaintSurface() const { return m_paintSurface; }
    bool TakeEraseRequest();  // true once per paint cycle: the first begin-paint erases
    bool ForcedIconic() const { return m_forcedIconic; }
    void SetForcedIconic(bool on) { m_forcedIconic = on; }

    // The window class's default processing (DefWindowProc of this kind of window).
    virtual LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam);

    // ---- The window system's side of the window, implemented by the backend.

    // The framework window this one lies in; null for a top-level window.
    virtual NativeWindow* ParentWindow() const = 0;
    // The framework windows directly in this one (a dialog's controls), in creation order.
    virtual std::vector<NativeWindow*> Children() const = 0;
    // The child window (control) with that dialog identifier; null if none.
    NativeWindow* ChildWithId(int id) const;
    // The framework window holding the keyboard focus (the focused window or the nearest
    // one it lies in); null when none has it. The backend defines it.
    static NativeWindow* Focused();

    // Restored: from minimized or maximized back to its normal size.
    enum class ShowState { Hidden, Normal, Restored, Minimized, Maximized };
    virtual void ShowAs(ShowState state) = 0;
    virtual void SetNativeEnabled(bool enabled) = 0;
    virtual bool IsNativeMinimized() const = 0;  // a top-level window shown as an icon
    virtual void TakeFocus() = 0;
    virtual void InvalidateArea(const RECT* rect) = 0;  // all of the client area for null
    virtual void RepaintNow() = 0;
    virtual RECT ClientRect() const = 0;  // {0, 0, width, height}
    virtual RECT ScreenRect() const = 0;  // the frame of a top-level window, else the client area
    virtual void SetGeometry(int x, int y, int width, int height) = 0;
    virtual void CenterOnScreen() = 0;  // top-level windows only
    virtual void BringToFront() = 0;
    // Hides the window and ends it once the events under way are handled.
    virtual void DestroyLater() = 0;
    virtual void DestroyNow() = 0;

protected:
    // How each kind of window shows what the program set: its text (UTF-8), font, icons and
    // style bits.
    virtual void ApplyText(const std::string& utf8) {}
    virtual void ApplyFont(const GdiData& font) {}
    virtual void ApplyIcons() {}
    virtual void ApplyStyle() {}
    // What a person has typed into the window (UTF-8), when that is no longer the text the
    // program set.
    virtual std::optional<std::string> EditedText() const { return std::nullopt; }
    // System commands the window system carries out: a move by keyboard or mouse, and the
    // system menu opened at the window's top left (Alt+Space).
    virtual void StartSystemMove() {}
    virtual void PopUpSystemMenu() {}

    // A paint cycle of the window: runs WM_PAINT with `surface` available to begin-paint.
    void PaintCycle(backend::PaintSurface& surface);
    // Asks the parent for this control's colours (WM_CTLCOLOR*) with a device context on
    // `surface` (may be null); the brush colour counts only when the parent gave a brush.
    struct ControlColours {
        bool hasBrush = false;
        COLORREF brush = 0;
        COLORREF text = 0;
        COLORREF background = 0;
        bool opaque = true;
    };
    ControlColours AskParentColours(UINT message, backend::PaintSurface* surface);

private:
    friend class WindowBridge;
    HWND m_hWnd;
    std::string m_className;
    int m_id;
    DWORD m_style;
    DWORD m_exStyle;
    std::string m_text;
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

}  // namespace afx
