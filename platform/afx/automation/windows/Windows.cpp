/*
 * Helpers the driver uses to find this process's dialogs and their controls, read window text as
 * UTF-8, and post a click. ProcessDialogs enumerates top-level windows, and ActiveDialog filters
 * its result with IsMessageBox. ControlOf searches the list from ChildrenOf. Utf8 and Wide convert
 * in two passes, so each output string is sized exactly.
 */
#include "afx/automation/windows/Windows.h"

namespace afx::automation::windows {

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    // The first call, with a null buffer, returns the byte count. The second fills a string of
    // that size. Because the length is explicit, no terminator is counted; L"é" gives size 2.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string TextOf(HWND window)
{
    // The extra element leaves room for the terminator GetWindowTextW writes. The resize to its
    // return value drops that terminator and any shortfall if the text changed in between.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    // The buffer starts zeroed, so a failed call yields an empty name. Longer class names are cut
    // to 255 characters.
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool IsMessageBox(HWND window)
{
    // #32770 is the system dialog class, and 0xFFFF the identifier of the box's message text;
    // either missing rules the window out.
    if (ClassOf(window) != "#32770" || GetDlgItem(window, 0xFFFF) == nullptr) {
        return false;
    }
    // A template's unnamed static may carry the identifier 0xFFFF too; what tells a system
    // box from the program's own dialog is whose dialog procedure runs it.
    const LONG_PTR proc = IsWindowUnicode(window) ? GetWindowLongPtrW(window, DWLP_DLGPROC) : GetWindowLongPtrA(window, DWLP_DLGPROC);
    HMODULE owner = nullptr;
    // The lookup leaves the module's reference count alone, so nothing has to be freed. If no
    // module holds the address, owner stays null, which differs from the program's handle.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(proc), &owner);
    return owner != GetModuleHandleW(nullptr);
}

std::vector<HWND> ProcessDialogs()
{
    std::vector<HWND> dialogs;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // EnumWindows visits top-level windows of every process, so this keeps only this
            // process's dialogs.
            if (process == GetCurrentProcessId() && ClassOf(window) == "#32770") {
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            }
            // Returning TRUE continues the enumeration through every window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

HWND ActiveDialog()
{
    for (HWND dialog : ProcessDialogs()) {
        // The list is front first, so the first match is the frontmost usable dialog.
        if (IsWindowVisible(dialog) && IsWindowEnabled(dialog) && !IsMessageBox(dialog)) {
            return dialog;
        }
    }
    return nullptr;
}

std::vector<HWND> ChildrenOf(HWND window)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

HWND ControlOf(HWND dialog, int id)
{
    if (dialog == nullptr) {
        return nullptr;
    }
    for (HWND child : ChildrenOf(dialog)) {
        // Only direct children are searched. If several share an id, the first in sibling order
        // wins.
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
    }
    return nullptr;
}

void PostClick(HWND window, POINT client, UINT down, UINT up, WPARAM downKeys)
{
    // The innermost shown and enabled child under the point takes it (a list view's rows
    // area, say); a disabled control is passed over, as the system passes a person's click.
    HWND target = window;
    POINT at = client;
    for (;;) {
        HWND child = ChildWindowFromPointEx(target, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        // The loop ends when no child lies under the point or the window itself comes back,
        // meaning it is the innermost.
        if (child == nullptr || child == target) {
            break;
        }
        // The point is converted into the child's client coordinates. For example, (100,50) in the
        // dialog over a child at (80,40) becomes (20,10).
        MapWindowPoints(target, child, &at, 1);
        target = child;
    }
    const LPARAM point = MAKELPARAM(at.x, at.y);
    // The move comes before the press, so the target sees the pointer's position first, then the
    // press and release at the same point.
    PostMessageW(target, WM_MOUSEMOVE, 0, point);
    PostMessageW(target, down, downKeys, point);
    PostMessageW(target, up, 0, point);
}

}  // namespace afx::automation::windows
