// Internal: the running program as each target knows it.
#pragma once

#include "win32/Types.h"

#include <string>

class CWnd;

namespace afx {

// The module handle of the program's executable.
HINSTANCE ProgramInstance();
// The executable's file name without its folder and extension.
std::string ProgramStem();
// The window of pWnd as a message box's owner; null when it has none. From any thread.
HWND OwnerHandle(CWnd* pWnd);

}  // namespace afx
