// CListCtrl: the list view in report view (rows of texts under column headings). The
// members are thin wrappers over the LVM_* messages, which is also how a worker thread
// talks to it: SendMessage(LVM_INSERTITEMA, 0, (LPARAM)&item) and LVM_GETITEMCOUNT.
//
// Insertion index rule, as on the platform: an index at or past the end appends the row;
// any other index puts the row there and moves the later rows down. A negative index fails
// (-1). The index of the new row is returned.
#pragma once

#include "afx/Wnd.h"

class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    int InsertColumn(int nCol, const LVCOLUMNA* pColumn);
    BOOL DeleteColumn(int nCol);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int cx);

    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(const LVITEMA* pItem);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    int GetItemCount() const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    BOOL EnsureVisible(int nItem, BOOL bPartialOK);
    int GetTopIndex() const;      // the first row in view
    int GetCountPerPage() const;  // whole rows that fit in view
};
