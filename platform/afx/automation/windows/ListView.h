// Reading a list view of the process through its messages (in-process, so the texts' buffers
// are plain pointers). Texts in UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace afx::automation::windows {

bool IsListView(HWND window);
std::vector<std::string> ColumnHeadings(HWND list);
int RowCount(HWND list);
// One text per column (at least one).
std::vector<std::string> RowTexts(HWND list, int row);

}  // namespace afx::automation::windows
