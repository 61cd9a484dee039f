/*
 * Implements the report-view list control as a scroll area that paints its own rows beneath a
 * QHeaderView. Rows are vectors of ANSI strings, one per sub-item, and are converted for display
 * only at paint time. Column widths live in the header, and m_columns holds headings and formats.
 * LVM_* messages enter through DefProc and go to the insert, delete, text and column helpers,
 * which change the data and then repaint only the affected rows. The vertical scroll bar counts
 * rows and the horizontal one counts pixels; after inserts and deletes the ranges are updated by a
 * short timer, while layout changes update them at once. A single selected index, m_selected, is
 * shifted as rows come and go, and it is moved by mouse and keys.
 */
#include "afx/qt/ListViewWindow.h"

#include "afx/DriverHooks.h"
#include "afx/WindowBridge.h"
#include "afx/WinUser.h"
#include "afx/qt/QtGdi.h"
#include "machine/CodePage.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <cstring>

namespace afx {
namespace {

// The platform's marker for "ask the owner for the text" (LPSTR_TEXTCALLBACKA).
const char* const kTextCallback = reinterpret_cast<const char*>(static_cast<LONG_PTR>(-1));

// Space left and right of a cell's text, and added to a row's text height.
constexpr int kCellMargin = 4;
// For example, a font 13 pixels high gives rows 16 pixels high.
constexpr int kRowPadding = 3;
// Rows may come in by the thousand a second; the scroll bar follows at most this often, as
// every change of its range repaints it and the window is shown again.
constexpr int kScrollRangeDelayMs = 50;

// Stored text stays ANSI and is converted only when it is shown or measured.
QString Shown(const std::string& ansi)
{
    return QString::fromStdString(machine::ansiToUtf8(ansi));
}

// A null pointer and the callback marker both store an empty string; the owner is never asked for
// text.
std::string TextOf(const char* text)
{
    return text == nullptr || text == kTextCallback ? std::string() : std::string(text);
}

// Only the justification bits count; any other value aligns left.
Qt::Alignment AlignmentOf(int format)
{
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// The header is a child of the scroll area, not the viewport, and LayOut places it in the top
// viewport margin; its model holds only header data, no rows.
ListViewWindow::ListViewWindow(QWidget* parent, int id, DWORD style, DWORD exStyle)
    : QAbstractScrollArea(parent),
      QtWindow(this, "SysListView32", id, style, exStyle),
      m_headerModel(new QStandardItemModel(0, 0, this)),
      m_header(new QHeaderView(Qt::Horizontal, this))
{
    m_header->setModel(m_headerModel);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setFocusPolicy(Qt::NoFocus);
    // Dragging a column edge changes the total width, so the horizontal range and the painted
    // cells must follow.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        LayOut();
        viewport()->update();
    });
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The platform draws a list view's frame and scroll bars itself: a row added never makes
    // the page behind repaint. Opaque, they keep Qt from repainting the parent under them.
    setAutoFillBackground(true);
    verticalScrollBar()->setAutoFillBackground(true);
    horizontalScrollBar()->setAutoFillBackground(true);
    // One arrow step scrolls one row, as the vertical value is a row index.
    verticalScrollBar()->setSingleStep(1);
    m_rangeTimer.setSingleShot(true);
    m_rangeTimer.setInterval(kScrollRangeDelayMs);
    connect(&m_rangeTimer, &QTimer::timeout, this, [this] { UpdateScrollRanges(); });
    // Runs last, when the header and timer it relies on already exist.
    ApplyStyle();
}

ListViewWindow::~ListViewWindow() = default;

void ListViewWindow::ApplyStyle()
{
    m_header->setVisible((Style() & LVS_NOCOLUMNHEADER) == 0);
    setFrameShape((Style() & WS_BORDER) != 0 || (ExStyle() & WS_EX_CLIENTEDGE) != 0 ? QFrame::StyledPanel
                                                                                   : QFrame::NoFrame);
    setEnabled((Style() & WS_DISABLED) == 0);
    LayOut();
}

void ListViewWindow::ApplyFont(const GdiData& fontObject)
{
    // Row height comes from the widget's font, so a new font changes the rows in view and the
    // scroll ranges, hence the relayout.
    const QFont font = FontOf(fontObject);
    setFont(font);
    m_header->setFont(font);
    LayOut();
    viewport()->update();
}

std::vector<std::string> ListViewWindow::ColumnHeadings() const
{
    std::vector<std::string> headings;
    for (const Column& column : m_columns) {
        headings.push_back(machine::ansiToUtf8(column.heading));
    }
    return headings;
}

int ListViewWindow::TopRow() const
{
    return verticalScrollBar()->value();
}

int ListViewWindow::RowHeight() const
{
    return fontMetrics().height() + kRowPadding;
}

int ListViewWindow::RowsInView() const
{
    // At least 1, so the page step is never zero; e.g. a 100-pixel viewport with 16-pixel rows
    // gives 6.
    return std::max(1, viewport()->height() / RowHeight());
}

// The header sits in the top margin of the scroll area; vertical scrolling goes by rows as
// the platform's report view does, horizontal scrolling by pixels.
void ListViewWindow::LayOut()
{
    // The style decides: the header may not be on screen yet when this runs.
    const bool headed = (Style() & LVS_NOCOLUMNHEADER) == 0;
    const int headerHeight = headed ? m_header->sizeHint().height() : 0;
    // A new margin moves and resizes the viewport, so it is set only when the header height
    // changes.
    if (viewportMargins().top() != headerHeight) {
        setViewportMargins(0, headerHeight, 0, 0);
    }
    const QRect area = viewport()->geometry();
    // Sits right above the viewport, in the margin just reserved.
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    UpdateScrollRanges();
}

void ListViewWindow::ScheduleScrollRanges()
{
    if (!m_rangeTimer.isActive()) {
        m_rangeTimer.start();
    }
}

void ListViewWindow::UpdateScrollRanges()
{
    // A timer still pending would only repeat this work.
    m_rangeTimer.stop();
    const QRect area = viewport()->geometry();
    const int inView = RowsInView();
    verticalScrollBar()->setPageStep(inView);
    // The maximum keeps the last page full, e.g. 100 rows with 6 in view gives values 0 to 94, and
    // 94 shows rows 94 to 99.
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - inView));
    const int width = m_header->length();
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    // Keeps the header lined up with the cells after the range may have clamped the value.
    m_header->setOffset(horizontalScrollBar()->value());
}

std::vector<int> ListViewWindow::ColumnWidths() const
{
    std::vector<int> widths;
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        widths.push_back(m_header->sectionSize(static_cast<int>(c)));
    }
    return widths;
}

void ListViewWindow::RebuildColumns(const std::vector<int>& widths)
{
    // Setting the column count starts the header sections over, so the caller passes the widths to
    // restore.
    m_headerModel->setColumnCount(static_cast<int>(m_columns.size()));
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const int c = static_cast<int>(i);
        m_headerModel->setHeaderData(c, Qt::Horizontal, Shown(m_columns[i].heading), Qt::DisplayRole);
        m_headerModel->setHeaderData(c, Qt::Horizontal, static_cast<int>(AlignmentOf(m_columns[i].format)),
                                     Qt::TextAlignmentRole);
    }
    // Widths live in the header; its sections start over when the columns change.
    for (std::size_t c = 0; c < widths.size(); ++c) {
        m_header->resizeSection(static_cast<int>(c), widths[c]);
    }
    LayOut();
    viewport()->update();
}

int ListViewWindow::InsertColumn(int index, const LVCOLUMNA& column)
{
    if (index < 0) {
        return -1;
    }
    // An index past the end appends.
    const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(index), m_columns.size());
    std::vector<int> widths = ColumnWidths();
    // A width of 50 is used when the caller gives none.
    widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(at), (column.mask & LVCF_WIDTH) != 0 ? column.cx : 50);
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at),
                     Column{(column.mask & LVCF_TEXT) != 0 ? TextOf(column.pszText) : std::string(),
                            (column.mask & LVCF_FMT) != 0 ? column.fmt : LVCFMT_LEFT});
    for (auto& row : m_rows) {
        // Rows shorter than the insert point keep their length; absent texts read and paint as
        // empty.
        if (row.size() >= at) {
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
        }
    }
    RebuildColumns(widths);
    return static_cast<int>(at);
}

// The platform's index rule: at or past the end appends; otherwise the later rows move down.
int ListViewWindow::InsertItem(const LVITEMA& item)
{
    if (item.iItem < 0 || item.iSubItem != 0) {
        return -1;
    }
    const int at = std::min(item.iItem, RowCount());
    // At least one slot, so the label text has a place even before any column exists.
    std::vector<std::string> texts(std::max<std::size_t>(1, m_columns.size()));
    if ((item.mask & LVIF_TEXT) != 0) {
        texts[0] = TextOf(item.pszText);
    }
    m_rows.insert(m_rows.begin() + at, std::move(texts));
    // Keeps the same row selected, e.g. selected 5 and an insert at 3 gives 6; no selection (-1)
    // stays -1.
    if (m_selected >= at) {
        ++m_selected;
    }
    // Ranges are batched by the timer, but the painting below is immediate.
    ScheduleScrollRanges();
    RepaintFrom(at);
    if (DriverHooks* hooks = DriverHooks::Installed()) {
        // Installed hooks get the row's texts as stored, still ANSI.
        hooks->ListRowInserted(Id(), at, m_rows[static_cast<std::size_t>(at)]);
    }
    return at;
}

bool ListViewWindow::DeleteItem(int row)
{
    if (row < 0 || row >= RowCount()) {
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    // Deleting the selected row leaves nothing selected; rows below it move up one place.
    if (m_selected == row) {
        m_selected = -1;
    } else if (m_selected > row) {
        --m_selected;
    }
    ScheduleScrollRanges();
    RepaintFrom(row);
    return true;
}

void ListViewWindow::DeleteAllItems()
{
    m_rows.clear();
    m_selected = -1;
    // Updates the ranges at once, and that also cancels a pending timer.
    LayOut();
    viewport()->update();
}

bool ListViewWindow::SetItemText(int row, int subItem, const char* text)
{
    if (row < 0 || row >= RowCount() || subItem < 0) {
        return false;
    }
    auto& texts = m_rows[static_cast<std::size_t>(row)];
    // A row grows to reach the sub-item; texts past the last column are kept but never painted.
    if (static_cast<std::size_t>(subItem) >= texts.size()) {
        texts.resize(static_cast<std::size_t>(subItem) + 1);
    }
    texts[static_cast<std::size_t>(subItem)] = TextOf(text);
    RepaintRow(row);
    return true;
}

int ListViewWindow::GetItemText(int row, const LVITEMA& item) const
{
    if (item.pszText == nullptr || item.cchTextMax <= 0) {
        return 0;
    }
    std::string text;
    if (row >= 0 && row < RowCount() && item.iSubItem >= 0) {
        const auto& texts = m_rows[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(item.iSubItem) < texts.size()) {
            text = texts[static_cast<std::size_t>(item.iSubItem)];
        }
    }
    // Copies at most cchTextMax-1 bytes and always terminates, e.g. "Hello" into 4 chars gives
    // "Hel" and returns 3; an unknown row or sub-item gives an empty string.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
    std::memcpy(item.pszText, text.data(), n);
    item.pszText[n] = '\0';
    return static_cast<int>(n);
}

int ListViewWindow::ContentWidth(int column) const
{
    int widest = 0;
    const QFontMetrics metrics = fontMetrics();
    for (const auto& texts : m_rows) {
        if (static_cast<std::size_t>(column) < texts.size() && !texts[static_cast<std::size_t>(column)].empty()) {
            widest = std::max(widest, metrics.horizontalAdvance(Shown(texts[static_cast<std::size_t>(column)])));
        }
    }
    // Measures the widest row text only, plus the margins on both sides.
    return widest + 2 * kCellMargin;
}

bool ListViewWindow::SetColumnWidth(int column, int cx)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return false;
    }
    if (cx == LVSCW_AUTOSIZE) {
        cx = ContentWidth(column);
    } else if (cx == LVSCW_AUTOSIZE_USEHEADER) {
        // The USEHEADER form also makes room for the heading's own width.
        cx = std::max(ContentWidth(column), m_header->sectionSizeHint(column));
    }
    // Resizing fires sectionResized, which relays out and repaints.
    m_header->resizeSection(column, std::max(0, cx));
    return true;
}

void ListViewWindow::EnsureVisible(int row)
{
    // Updates the ranges first, so rows added while the timer was pending count; otherwise
    // setValue would clamp to a stale maximum.
    UpdateScrollRanges();
    const int top = TopRow();
    const int inView = RowsInView();
    if (row < top) {
        verticalScrollBar()->setValue(row);
    } else if (row >= top + inView) {
        // Scrolls just enough for the row to be the last whole row, e.g. top 10, 6 in view and row
        // 20 give top 15.
        verticalScrollBar()->setValue(row - inView + 1);
    }
}

void ListViewWindow::Select(int row)
{
    if (row < 0 || row >= RowCount() || row == m_selected) {
        return;
    }
    const int before = m_selected;
    m_selected = row;
    // With no previous selection this is RepaintRow(-1), which does nothing.
    RepaintRow(before);
    RepaintRow(row);
    EnsureVisible(row);
}

void ListViewWindow::RepaintFrom(int row)
{
    // Rows above the view clamp to 0, so the whole viewport repaints, e.g. top 10 and row 3
    // repaint from the top.
    const int first = std::max(0, row - TopRow());
    // The +1 covers a partly shown row below the last whole one; rows further down cause no
    // repaint.
    if (first < RowsInView() + 1) {
        viewport()->update(QRect(0, first * RowHeight(), viewport()->width(), viewport()->height()));
    }
}

void ListViewWindow::RepaintRow(int row)
{
    const int place = row - TopRow();
    // The limit takes in the partly shown bottom row, as RepaintFrom does.
    if (row >= 0 && place >= 0 && place <= RowsInView()) {
        viewport()->update(QRect(0, place * RowHeight(), viewport()->width(), RowHeight()));
    }
}

void ListViewWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int height = RowHeight();
    const int top = TopRow();
    // Paints only rows meeting the dirty area, e.g. row height 16, top 10 and a dirty area from y
    // 40 to 79 give rows 12 to 14.
    const int from = top + std::max(0, dirty.top() / height);
    const int to = std::min(RowCount(), top + dirty.bottom() / height + 1);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const bool focused = hasFocus();
    for (int r = from; r < to; ++r) {
        const int y = (r - top) * height;
        const auto& texts = m_rows[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const int column = static_cast<int>(c);
            // The section position already subtracts the header offset, so horizontal scrolling
            // moves the cells with it.
            const QRect cell(m_header->sectionViewportPosition(column), y, m_header->sectionSize(column), height);
            if (!cell.intersects(dirty) || cell.width() <= 0) {
                continue;
            }
            QColor ink = palette().color(group, QPalette::Text);
            // As the platform draws it without full-row selection: the label cell is marked.
            if (r == m_selected && c == 0) {
                // Without focus, the selection is drawn in button colours instead of the
                // highlight.
                painter.fillRect(cell, palette().color(group, focused ? QPalette::Highlight : QPalette::Button));
                ink = palette().color(group, focused ? QPalette::HighlightedText : QPalette::ButtonText);
            }
            if (c >= texts.size() || texts[c].empty()) {
                continue;
            }
            const QRect textArea = cell.adjusted(kCellMargin, 0, -kCellMargin, 0);
            // Text too wide for the cell is cut with an ellipsis and not clipped mid-glyph.
            const QString shown = fontMetrics().elidedText(Shown(texts[c]), Qt::ElideRight, textArea.width());
            painter.setPen(ink);
            painter.drawText(textArea, static_cast<int>(AlignmentOf(m_columns[c].format)), shown);
        }
    }
}

void ListViewWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayOut();
}

void ListViewWindow::scrollContentsBy(int, int)
{
    // Nothing is scrolled by copying pixels: painting reads TopRow and the header offset, so the
    // view is just repainted.
    m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

bool ListViewWindow::viewportEvent(QEvent* event)
{
    // The focus decides how the selected row is marked.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        RepaintRow(m_selected);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ListViewWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Viewport events arrive here in the viewport's coordinates.
        Select(TopRow() + event->position().toPoint().y() / RowHeight());
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void ListViewWindow::keyPressEvent(QKeyEvent* event)
{
    // With no rows, last is -1 and each Select below is rejected.
    const int last = RowCount() - 1;
    const int current = m_selected;
    switch (event->key()) {
    case Qt::Key_Up: Select(std::max(0, current - 1)); break;
    // With nothing selected, Down picks the first row.
    case Qt::Key_Down: Select(current < 0 ? 0 : std::min(last, current + 1)); break;
    case Qt::Key_Home: Select(0); break;
    case Qt::Key_End: Select(last); break;
    case Qt::Key_PageUp: Select(std::max(0, current - RowsInView())); break;
    // With nothing selected, PageDown counts from row 0.
    case Qt::Key_PageDown: Select(std::min(last, std::max(0, current) + RowsInView())); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

LRESULT ListViewWindow::DefProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LVM_GETITEMCOUNT:
        return RowCount();
    case LVM_INSERTITEMA:
        // lParam carries a pointer to the caller's item; a zero value fails as it would for an
        // error.
        return lParam != 0 ? InsertItem(*reinterpret_cast<const LVITEMA*>(lParam)) : -1;
    case LVM_INSERTCOLUMNA:
        return lParam != 0 ? InsertColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
    case LVM_SETITEMA:
    case LVM_SETITEMTEXTA: {
        if (lParam == 0) {
            return FALSE;
        }
        const auto& item = *reinterpret_cast<const LVITEMA*>(lParam);
        // LVM_SETITEMA names the row in the item, LVM_SETITEMTEXTA in wParam.
        const int row = message == LVM_SETITEMA ? item.iItem : static_cast<int>(wParam);
        if (message == LVM_SETITEMA && (item.mask & LVIF_TEXT) == 0) {
            // Without the text flag, only the row's existence is reported.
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
            GetItemText(item.iItem, item);
        }
        return TRUE;
    }
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
        DeleteAllItems();
        return TRUE;
    case LVM_DELETECOLUMN: {
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= static_cast<int>(m_columns.size())) {
            return FALSE;
        }
        std::vector<int> widths = ColumnWidths();
        // Widths are taken before the erase, so the columns after it keep their sizes once the
        // header starts over.
        widths.erase(widths.begin() + c);
        m_columns.erase(m_columns.begin() + c);
        for (auto& row : m_rows) {
            if (static_cast<std::size_t>(c) < row.size()) {
                row.erase(row.begin() + c);
            }
        }
        RebuildColumns(widths);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        const int c = static_cast<int>(wParam);
        return c >= 0 && c < static_cast<int>(m_columns.size()) ? m_header->sectionSize(c) : 0;
    }
    case LVM_SETCOLUMNWIDTH:
        // Casting the low word to short keeps negative markers such as LVSCW_AUTOSIZE intact.
        return SetColumnWidth(static_cast<int>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam)))) ? TRUE
                                                                                                                : FALSE;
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
            column.cx = m_header->sectionSize(c);
        }
        if ((column.mask & LVCF_TEXT) != 0 && column.pszText != nullptr && column.cchTextMax > 0) {
            // Same truncation and termination as GetItemText; the heading goes out as stored,
            // ANSI.
            const std::size_t n = std::min<std::size_t>(mine.heading.size(), static_cast<std::size_t>(column.cchTextMax - 1));
            std::memcpy(column.pszText, mine.heading.data(), n);
            column.pszText[n] = '\0';
        }
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return TopRow();
    case LVM_GETCOUNTPERPAGE:
        return RowsInView();
    case LVM_ENSUREVISIBLE: {
        const int row = static_cast<int>(wParam);
        if (row < 0 || row >= RowCount()) {
            return FALSE;
        }
        EnsureVisible(row);
        return TRUE;
    }
    default:
        // Other messages go to the generic window handling.
        return NativeWindow::DefProc(message, wParam, lParam);
    }
}

}  // namespace afx
