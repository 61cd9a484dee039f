/*
 * Reads a list view of this process by sending it messages. IsListView checks the window class,
 * ColumnHeadings asks for headings one index at a time until the list refuses one, RowCount asks
 * for the item count, and RowTexts reads each column's text of one row. All texts come back as
 * UTF-8.
 */
#include "afx/automation/windows/ListView.h"

#include "afx/automation/windows/Windows.h"

#include <commctrl.h>

namespace afx::automation::windows {

bool IsListView(HWND window)
{
    return ClassOf(window) == "SysListView32";
}

std::vector<std::string> ColumnHeadings(HWND list)
{
    std::vector<std::string> headings;
    for (int column = 0;; ++column) {
        wchar_t text[260] = {};
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT;
        lvc.pszText = text;
        lvc.cchTextMax = static_cast<int>(std::size(text));
        // LVM_GETCOLUMNW returns zero past the last column, which is the only way out of the loop.
        // Three columns give indexes 0, 1 and 2, and the loop ends at 3.
        if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc))) {
            return headings;
        }
        headings.push_back(Utf8(text));
    }
}

int RowCount(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::vector<std::string> RowTexts(HWND list, int row)
{
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // With no header, or a header reporting zero items, the row is still read as one column
    // (subitem 0), so the result always has at least one text.
    const int columns = header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    std::vector<std::string> texts;
    for (int column = 0; column < std::max(1, columns); ++column) {
        wchar_t text[1024] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(std::size(text));
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        texts.push_back(Utf8(text));
    }
    return texts;
}

}  // namespace afx::automation::windows
