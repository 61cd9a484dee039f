/*
 * The running executable's instance handle and bare file name, and a window object's handle, null
 * for none.
 */
#include "afx/ProgramModule.h"

#include "afx/Wnd.h"

namespace afx {

HINSTANCE ProgramInstance()
{
    return GetModuleHandleA(nullptr);
}

std::string ProgramStem()
{
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A truncated path (n equal to MAX_PATH) gives an empty name; C:\App\tool.exe gives tool.
    std::string name(path, n < MAX_PATH ? n : 0);
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

HWND OwnerHandle(CWnd* pWnd)
{
    return pWnd != nullptr ? pWnd->m_hWnd : nullptr;
}

}  // namespace afx
