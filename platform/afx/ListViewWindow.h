// Internal: the list view ("SysListView32") in report view, on a QTreeWidget without tree
// decoration. Rows and columns are kept as ANSI text; the LVM_* messages are its interface.
#pragma once

#include "afx/WindowBridge.h"

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace afx {

class ListViewWindow : public QTreeWidget, public NativeWindow {
public:
    ListViewWindow(QWidget* parent, int id, DWORD style, DWORD exStyle);

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<std::string>& Row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    std::vector<std::string> ColumnHeadings() const;

    // Called on the user-interface thread after every row insertion (automation follows the
    // rows of a list this way); empty for none.
    using RowObserver = std::function<void(const ListViewWindow& list, int row)>;
    static void SetRowObserver(RowObserver observer);

protected:
    void ApplyFont(const QFont& font) override;
    void ApplyStyle() override;

private:
    struct Column {
        std::string heading;  // ANSI
        int width;
        int format;
    };

    int InsertColumn(int index, const LVCOLUMNA& column);
    int InsertItem(const LVITEMA& item);
    bool SetItemText(int row, int subItem, const char* text);
    int GetItemText(int row, const LVITEMA& item) const;
    void RebuildColumns();
    void ShowRow(int row);

    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;  // one text per column (sub-item)
};

}  // namespace afx
