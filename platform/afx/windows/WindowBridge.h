// Internal (Windows): the objects attached to the system's windows. Attaching a window
// subclasses it: its procedure becomes WindowProcedure, which runs the object's WindowProc;
// the object's DefWindowProc calls the procedure that was replaced. Windows without an object
// get a framework-owned wrapper from CWnd::FromHandle that only carries the handle.
#pragma once

#include "afx/Wnd.h"

#include <functional>

namespace afx {

class WindowBridge {
public:
    // FALSE if the window is gone or already has an object.
    static BOOL Attach(CWnd* object, HWND hWnd, bool ownsWindow);
    // Gives the window its own procedure back; the object keeps no handle.
    static void Detach(CWnd* object);
    static CWnd* Find(HWND hWnd);  // the attached object, null if none
    static bool OwnsWindow(const CWnd* object) { return object->m_bOwnsWindow; }
    static WNDPROC PreviousProcedure(HWND hWnd);
    static CWnd* Wrapper(HWND hWnd);

    struct CurrentMessage {
        HWND hWnd;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The message the calling thread is handling now; null outside a window procedure.
    static const CurrentMessage* Current();

    // Runs fn on the thread that owns hWnd and returns when it has run there: what the system
    // allows only on that thread (destroying a window, ending a dialog, the keyboard focus).
    static void RunOnWindowThread(HWND hWnd, const std::function<void()>& fn);

    static LRESULT CALLBACK WindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace afx
