/*
 * Backs a report-view list with a QTreeWidget. Column headings and row texts are kept as ANSI
 * strings in m_columns and m_rows, and the tree widget only displays copies converted from ANSI.
 * DefProc decodes each LVM_* message and updates the stored text first; RebuildColumns or ShowRow
 * then brings the widget items in line. Rows in m_rows and the tree's top-level items stay
 * parallel, because every insertion or deletion touches both at the same index. A row observer
 * shared by all lists is called after each inserted row. Unhandled messages go to
 * NativeWindow::DefProc.
 */
#include "afx/ListViewWindow.h"

#include "afx/WinUser.h"
#include "machine/CodePage.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace afx {
namespace {

// The platform's marker for "ask the owner for the text" (LPSTR_TEXTCALLBACKA).
const char* const kTextCallback = reinterpret_cast<const char*>(static_cast<LONG_PTR>(-1));

// Display text is converted from the ANSI code page through machine::ansiToUtf8.
QString Shown(const std::string& ansi)
{
    return QString::fromStdString(machine::ansiToUtf8(ansi));
}

std::string TextOf(const char* text)
{
    // Null and the callback marker are both stored as empty text, so the owner is never asked for
    // text.
    return text == nullptr || text == kTextCallback ? std::string() : std::string(text);
}

Qt::Alignment AlignmentOf(int format)
{
    // Only the justification bits are looked at; any value other than right or centre aligns left.
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

ListViewWindow::RowObserver& Observer()
{
    // A single observer is shared by every list view; SetRowObserver replaces it for all of them.
    static ListViewWindow::RowObserver observer;
    return observer;
}

}  // namespace

void ListViewWindow::SetRowObserver(RowObserver observer)
{
    Observer() = std::move(observer);
}

ListViewWindow::ListViewWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
    : QTreeWidget(parent), NativeWindow(this, "SysListView32", id, style, exStyle)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    // LVS_SINGLESEL allows one selected row; otherwise Ctrl and Shift extend the selection.
    setSelectionMode((style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns exist only once LVM_INSERTCOLUMNA adds them.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The platform draws a list view's frame and scroll bars itself: a row added never makes
    // the page behind repaint. Opaque, they keep Qt from repainting the parent under them.
    setAutoFillBackground(true);
    verticalScrollBar()->setAutoFillBackground(true);
    horizontalScrollBar()->setAutoFillBackground(true);
    ApplyStyle();
}

void ListViewWindow::ApplyStyle()
{
    // The header is hidden by LVS_NOCOLUMNHEADER, and a frame is drawn for either WS_BORDER or
    // WS_EX_CLIENTEDGE.
    header()->setVisible((Style() & LVS_NOCOLUMNHEADER) == 0);
    setFrameShape((Style() & WS_BORDER) != 0 || (ExStyle() & WS_EX_CLIENTEDGE) != 0 ? QFrame::StyledPanel
                                                                                   : QFrame::NoFrame);
    setEnabled((Style() & WS_DISABLED) == 0);
}

void ListViewWindow::ApplyFont(const QFont& font)
{
    setFont(font);
    header()->setFont(font);
}

std::vector<std::string> ListViewWindow::ColumnHeadings() const
{
    std::vector<std::string> headings;
    for (const Column& column : m_columns) {
        headings.push_back(machine::ansiToUtf8(column.heading));
    }
    return headings;
}

void ListViewWindow::RebuildColumns()
{
    // Count, labels, widths and alignments are all reset from m_columns, and every row is redrawn
    // because its texts may have moved to different columns.
    setColumnCount(static_cast<int>(m_columns.size()));
    QStringList labels;
    for (const Column& column : m_columns) {
        labels << Shown(column.heading);
    }
    setHeaderLabels(labels);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int c = static_cast<int>(i);
        setColumnWidth(c, m_columns[i].width);
        headerItem()->setTextAlignment(c, AlignmentOf(m_columns[i].format));
    }
    for (int row = 0; row < RowCount(); ++row) {
        ShowRow(row);
    }
}

void ListViewWindow::ShowRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr) {
        return;
    }
    // A row shorter than the column count shows empty cells for its missing sub-items; extra texts
    // beyond the last column are kept but not shown.
    const auto& texts = m_rows[static_cast<std::size_t>(row)];
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        item->setText(static_cast<int>(c), c < texts.size() ? Shown(texts[c]) : QString());
        item->setTextAlignment(static_cast<int>(c), AlignmentOf(m_columns[c].format));
    }
}

int ListViewWindow::InsertColumn(int index, const LVCOLUMNA& column)
{
    if (index < 0) {
        return -1;
    }
    // An index past the end is clamped: with 3 columns, index 7 inserts at 3 and returns 3.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(index), m_columns.size());
    // Fields missing from the mask take defaults: an empty heading, width 50, and left alignment.
    Column c{(column.mask & LVCF_TEXT) != 0 ? TextOf(column.pszText) : std::string(),
             (column.mask & LVCF_WIDTH) != 0 ? column.cx : 50,
             (column.mask & LVCF_FMT) != 0 ? column.fmt : LVCFMT_LEFT};
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), c);
    for (auto& row : m_rows) {
        // Only rows that already have `at` or more texts get a blank inserted, so their later
        // texts shift right to follow their columns. Shorter rows lack that sub-item anyway and
        // show it empty.
        if (row.size() >= at) {
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
        }
    }
    RebuildColumns();
    return static_cast<int>(at);
}

// The platform's index rule: at or past the end appends; otherwise the later rows move down.
int ListViewWindow::InsertItem(const LVITEMA& item)
{
    // Only sub-item 0 can be inserted; the texts of other sub-items are set afterwards through
    // SetItemText.
    if (item.iItem < 0 || item.iSubItem != 0) {
        return -1;
    }
    // Clamped as for columns: with 4 rows, iItem 10 appends at 4.
    const int at = std::min(item.iItem, RowCount());
    // There is at least one text, so texts[0] exists even before any column has been added.
    std::vector<std::string> texts(std::max<std::size_t>(1, m_columns.size()));
    if ((item.mask & LVIF_TEXT) != 0) {
        texts[0] = TextOf(item.pszText);
    }
    m_rows.insert(m_rows.begin() + at, std::move(texts));
    insertTopLevelItem(at, new QTreeWidgetItem());
    ShowRow(at);
    // The observer runs after both the store and the widget have been updated, so it can read
    // Row(at).
    if (Observer()) {
        Observer()(*this, at);
    }
    return at;
}

bool ListViewWindow::SetItemText(int row, int subItem, const char* text)
{
    if (row < 0 || row >= RowCount() || subItem < 0) {
        return false;
    }
    auto& texts = m_rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(subItem) >= texts.size()) {
        // The row grows to hold the sub-item, so texts for sub-items beyond the columns are kept
        // even though they are not shown.
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    }
    texts[static_cast<std::size_t>(subItem)] = TextOf(text);
    ShowRow(row);
    return true;
}

int ListViewWindow::GetItemText(int row, const LVITEMA& item) const
{
    // Without a buffer nothing is written and 0 is returned.
    if (item.pszText == nullptr || item.cchTextMax <= 0) {
        return 0;
    }
    std::string text;
    // An unknown row or sub-item yields an empty text, which is copied as just the terminator.
    if (row >= 0 && row < RowCount() && item.iSubItem >= 0) {
        const auto& texts = m_rows[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(item.iSubItem) < texts.size()) {
            text = texts[static_cast<std::size_t>(item.iSubItem)];
        }
    }
    // The text is cut to cchTextMax-1 characters and always terminated. For example, cchTextMax 4
    // with "hello" copies "hel" and returns 3. Writing through the const item is possible because
    // only the pointer field is const, not the buffer it points to.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::memcpy(item.pszText, text.data(), n);
    item.pszText[n] = '\0';
    return static_cast<int>(n);
}

LRESULT ListViewWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_GETITEMCOUNT:
        return RowCount();
    case LVM_INSERTITEMA:
        return lParam != 0 ? InsertItem(*reinterpret_cast<const LVITEMA*>(lParam)) : -1;
    case LVM_INSERTCOLUMNA:
        return lParam != 0 ? InsertColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA: {
        if (lParam == 0) {
            return FALSE;
        }
        const auto& item = *reinterpret_cast<const LVITEMA*>(lParam);
        // LVM_SETITEMA takes the row from the structure, while LVM_SETITEMTEXTA takes it from
        // wParam.
        const int row = message == LVM_SETITEMA ? item.iItem : static_cast<int>(wParam);
        if (message == LVM_SETITEMA && (item.mask & LVIF_TEXT) == 0) {
            // Without LVIF_TEXT nothing is stored, so the result only reports whether the row
            // exists.
            return row >= 0 && row < RowCount();
        }
        return SetItemText(row, item.iSubItem, item.pszText) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTA:
        return lParam != 0 ? GetItemText(static_cast<int>(wParam), *reinterpret_cast<const LVITEMA*>(lParam)) : 0;
    case LVM_GETITEMA: {
        if (lParam == 0) {
            return FALSE;
        }
        auto& item = *reinterpret_cast<LVITEMA*>(lParam);
        if (item.iItem < 0 || item.iItem >= RowCount()) {
            return FALSE;
        }
        if ((item.mask & LVIF_TEXT) != 0) {
            // The text is copied into the caller's buffer; the other fields are returned as the
            // caller passed them.
            GetItemText(item.iItem, item);
        }
        return TRUE;
    }
    case LVM_DELETEITEM: {
        const int row = static_cast<int>(wParam);
        if (row < 0 || row >= RowCount()) {
            return FALSE;
        }
        // The row is removed from both the store and the widget at the same index to keep them
        // parallel; the row observer is not called.
        m_rows.erase(m_rows.begin() + row);
        delete takeTopLevelItem(row);
        return TRUE;
    }
    case LVM_DELETEALLITEMS:
        m_rows.clear();
        // QTreeWidget::clear removes the items but keeps the header, so the columns remain.
        clear();
        return TRUE;
    case LVM_DELETECOLUMN: {
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= static_cast<int>(m_columns.size())) {
            return FALSE;
        }
        m_columns.erase(m_columns.begin() + c);
        for (auto& row : m_rows) {
            if (static_cast<std::size_t>(c) < row.size()) {
                // A row shorter than c has no text for that column, so nothing is removed from it.
                row.erase(row.begin() + c);
            }
        }
        RebuildColumns();
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        const int c = static_cast<int>(wParam);
        // The width is read from the widget, so a width the user has dragged the header to is
        // reported.
        return c >= 0 && c < static_cast<int>(m_columns.size()) ? columnWidth(c) : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= static_cast<int>(m_columns.size())) {
            return FALSE;
        }
        // The low word is read as a signed short, so 0xFFFF becomes -1, the value of
        // LVSCW_AUTOSIZE.
        const int cx = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            // Both autosize modes fit the column to its contents. The result is stored so that a
            // later RebuildColumns keeps it.
            resizeColumnToContents(c);
            m_columns[static_cast<std::size_t>(c)].width = columnWidth(c);
        } else {
            m_columns[static_cast<std::size_t>(c)].width = cx;
            setColumnWidth(c, cx);
        }
        return TRUE;
    }
    case LVM_GETCOLUMNA: {
        const int c = static_cast<int>(wParam);
        if (lParam == 0 || c < 0 || c >= static_cast<int>(m_columns.size())) {
            return FALSE;
        }
        auto& column = *reinterpret_cast<LVCOLUMNA*>(lParam);
        const Column& mine = m_columns[static_cast<std::size_t>(c)];
        if ((column.mask & LVCF_FMT) != 0) {
            column.fmt = mine.format;
        }
        if ((column.mask & LVCF_WIDTH) != 0) {
            // The width comes from the widget, as for LVM_GETCOLUMNWIDTH.
            column.cx = columnWidth(c);
        }
        if ((column.mask & LVCF_TEXT) != 0 && column.pszText != nullptr && column.cchTextMax > 0) {
            // The ANSI heading is copied unconverted, cut to cchTextMax-1 characters and
            // terminated.
            const std::size_t n = std::min<std::size_t>(mine.heading.size(), static_cast<std::size_t>(column.cchTextMax - 1));
            std::memcpy(column.pszText, mine.heading.data(), n);
            column.pszText[n] = '\0';
        }
        return TRUE;
    }
    case LVM_ENSUREVISIBLE: {
        const int row = static_cast<int>(wParam);
        if (row < 0 || row >= RowCount()) {
            return FALSE;
        }
        // This scrolls until the row is in view; lParam, the partial-visibility flag, is not read.
        scrollToItem(topLevelItem(row));
        return TRUE;
    }
    default:
        return NativeWindow::DefProc(message, wParam, lParam);
    }
}

}  // namespace afx
