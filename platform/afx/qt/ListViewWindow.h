// Internal: the list view ("SysListView32") in report view. Rows and columns are kept as ANSI
// text; the LVM_* messages are its interface. It draws its rows itself on a scroll area under
// a header, as the platform's control does: a row costs the same whatever the number before
// it, and adding one repaints only what shows of it (nothing when it lands below the view).
#pragma once

#include "afx/WinUser.h"
#include "afx/qt/QtWindow.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <string>
#include <vector>

class QHeaderView;
class QStandardItemModel;

namespace afx {

class ListViewWindow : public QAbstractScrollArea, public QtWindow {
public:
    ListViewWindow(QWidget* parent, int id, DWORD style, DWORD exStyle);
    ~ListViewWindow() override;

    LRESULT DefProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<std::string>& Row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }
    std::vector<std::string> ColumnHeadings() const;
    int TopRow() const;  // the first row in view

protected:
    void ApplyFont(const GdiData& font) override;
    void ApplyStyle() override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Column {
        std::string heading;  // ANSI
        int format;
    };

    int InsertColumn(int index, const LVCOLUMNA& column);
    int InsertItem(const LVITEMA& item);
    bool DeleteItem(int row);
    void DeleteAllItems();
    bool SetItemText(int row, int subItem, const char* text);
    int GetItemText(int row, const LVITEMA& item) const;
    bool SetColumnWidth(int column, int cx);
    int ContentWidth(int column) const;
    void EnsureVisible(int row);
    void Select(int row);
    std::vector<int> ColumnWidths() const;
    void RebuildColumns(const std::vector<int>& widths);

    int RowHeight() const;
    int RowsInView() const;  // whole rows that fit
    void LayOut();           // header place, then the scroll ranges
    void UpdateScrollRanges();
    void ScheduleScrollRanges();  // soon, once for all rows added till then
    void RepaintFrom(int row);
    void RepaintRow(int row);

    std::vector<Column> m_columns;
    std::vector<std::vector<std::string>> m_rows;  // one text per column (sub-item)
    QStandardItemModel* m_headerModel;
    QHeaderView* m_header;
    int m_selected = -1;
    QTimer m_rangeTimer;
};

}  // namespace afx
