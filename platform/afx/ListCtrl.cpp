/*
 * Implements CListCtrl by packing its arguments into LVCOLUMNA or LVITEMA structures and sending
 * the matching LVM_* message to its own window. The window's result is cast to int or BOOL and
 * returned. The structures are locals, so the pointers passed in lParam are only valid during the
 * SendMessage call. The const getters cast away const because SendMessage is a non-const member.
 */
#include "afx/ListCtrl.h"

#include <vector>

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    // Passing -1 leaves the width unset, so the list view applies its own default (50 in
    // ListViewWindow).
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMNA* pColumn)
{
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol), 0));
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol), 0));
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    // The width travels in the low word; ListViewWindow reads it back as a signed short, so
    // negative autosize values survive.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), MAKELONG(cx, 0)));
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEMA* pItem)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    LVITEMA item{};
    // No mask is set because LVM_SETITEMTEXTA takes the row from wParam and reads only iSubItem
    // and pszText.
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grow the buffer until the text fits, as the platform's wrapper does.
    for (int size = 256;; size *= 2) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const int n = GetItemText(nItem, nSubItem, buffer.data(), size);
        if (n < size - 1) {
            return CString(buffer.data(), n);
        }
    }
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEMA item{};
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    // The limit includes the terminating zero.
    item.cchTextMax = nLen;
    return static_cast<int>(
        const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEMCOUNT, 0, 0));
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem), 0));
}

BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS, 0, 0));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
}

int CListCtrl::GetTopIndex() const
{
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const
{
    return static_cast<int>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETCOUNTPERPAGE, 0, 0));
}
