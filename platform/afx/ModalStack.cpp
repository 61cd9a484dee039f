/*
 * Keeps the handles of running modal dialogs in one function-local vector, innermost at the back;
 * All hands out a copy.
 */
#include "afx/ModalStack.h"

#include "afx/Dialog.h"

#include <algorithm>

namespace {
std::vector<HWND>& Stack()
{
    static std::vector<HWND> stack;
    return stack;
}
}  // namespace

namespace afx {

void ModalStack::Push(HWND hWnd)
{
    Stack().push_back(hWnd);
}

void ModalStack::Pop(HWND hWnd)
{
    auto& stack = Stack();
    // This removes every occurrence of the handle, not only the innermost.
    stack.erase(std::remove(stack.begin(), stack.end(), hWnd), stack.end());
}

HWND ModalStack::Top()
{
    return Stack().empty() ? nullptr : Stack().back();
}

std::vector<HWND> ModalStack::All()
{
    return Stack();
}

void ModalStack::EndAll(int nResult)
{
    // The loop walks a copy, innermost first, so it stays valid if ending a dialog changes the
    // stack; handles that are not CDialog objects are skipped.
    std::vector<HWND> all = Stack();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandle(*it))) {
            dialog->EndDialog(nResult);
        }
    }
}

}  // namespace afx
