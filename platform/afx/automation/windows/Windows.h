// Small helpers of the Windows driver over the system's windows: the process's dialogs, texts
// in UTF-8, controls and their input.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace afx::automation::windows {

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
std::string TextOf(HWND window);
std::string ClassOf(HWND window);

// A message box: a dialog of the system's own (its dialog procedure lies outside the
// program) with the static text 0xFFFF that holds the message.
bool IsMessageBox(HWND window);
// The process's top-level dialog windows (class #32770), shown or not, front first.
std::vector<HWND> ProcessDialogs();
// The dialog a person would work in: the front one of the process's dialogs that is shown
// and enabled and is not a message box; null if none.
HWND ActiveDialog();
// The direct children of a window in creation order (the template's order, for a dialog).
std::vector<HWND> ChildrenOf(HWND window);
HWND ControlOf(HWND dialog, int id);

// Posts a left click (press and release) at a point of `window`'s client area to the window
// under it, as the system delivers a person's click.
void PostClick(HWND window, POINT client, UINT down, UINT up, WPARAM downKeys);

}  // namespace afx::automation::windows
