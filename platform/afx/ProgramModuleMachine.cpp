// The program on the machine: its executable is the machine's process image, and a window's
// handle is read on the user-interface thread, where the window lives.
#include "afx/ProgramModule.h"

#include "afx/UiThread.h"
#include "afx/WindowBridge.h"
#include "machine/Process.h"

namespace afx {

HINSTANCE ProgramInstance()
{
    // Never dereferenced.
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x00400000));
}

std::string ProgramStem()
{
    return machine::executablePath().stem().string();
}

HWND OwnerHandle(CWnd* pWnd)
{
    return UiThread::Call([&]() -> HWND {
        NativeWindow* window = WindowBridge::Find(pWnd);
        return window != nullptr ? window->Handle() : nullptr;
    });
}

}  // namespace afx
