// Internal: the modal dialogs running now, innermost last. The test driver and automation
// address the innermost one.
#pragma once

#include "win32/Types.h"

#include <vector>

namespace afx {

class ModalStack {
public:
    static void Push(HWND hWnd);
    static void Pop(HWND hWnd);
    static HWND Top();  // null when no dialog runs
    static std::vector<HWND> All();
    // Ends every running dialog with nResult (innermost first).
    static void EndAll(int nResult);
};

}  // namespace afx
