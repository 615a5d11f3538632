/*
 * Shows the model's rows at one common height, so positions come from arithmetic on the row number
 * and nothing is measured or stored per row. The vertical scroll bar's value is the first row in
 * view; painting, hit tests, selection and scrolling start from it through topRow.
 * updateGeometries fits the header and both scroll bar ranges to the model and the viewport, and
 * has to run again when the rows, columns, row height or size change. Between hold and release a
 * flag makes heldBack swallow the user's input and makes scrollTo and setSelection return early,
 * while painting goes on.
 */
#include "app/ranking/RankingTable.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

/// The line between cells, right and below each, as in Qt's own tables.
constexpr int kGrid = 1;

/// A hold shorter than this leaves the scroll bar as it looks: a small table is sorted at once.
constexpr int kGreyAfterMs = 150;

// Stops at half of int's range, so that a caller can still add a height or an offset to the result
// without overflow. Row 200,000,000 at 20 pixels is 4,000,000,000, which comes back as
// 1,073,741,823.
int toInt(qint64 value) {
    return static_cast<int>(
        std::clamp<qint64>(value, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

} // namespace

RankingTable::RankingTable(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)) {
    // The factory has to be known before a screen reader first asks for this widget's interface,
    // so each constructor calls it; calls after the first do nothing.
    InstallRankingTableAccessible();
    m_header->setObjectName(QStringLiteral("grdRankingHeader"));
    m_header->setSectionsClickable(true);
    // The columns' total length feeds the horizontal range, and the cells are painted from the
    // header's section positions, so both must follow a resized section.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { updateGeometries(); });
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
}

// updateGeometries reads the row count from the view's model and the length from the header's, so
// both must have the new model before it runs.
void RankingTable::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    updateGeometries();
}

// Orders no rows itself: the header's sortIndicatorChanged signal tells the listener, here
// RankingWindow::sortByColumn, which asks for rows in the new order.
void RankingTable::sortByColumn(int column, Qt::SortOrder order) {
    m_header->setSortIndicator(column, order);
}

void RankingTable::setRowHeight(int height) {
    // At least 1, because the height is a divisor in the methods that turn pixels into rows.
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int RankingTable::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int RankingTable::columnCount() const {
    return model() ? model()->columnCount(rootIndex()) : 0;
}

int RankingTable::topRow() const {
    return verticalScrollBar()->value();
}

int RankingTable::wholeRowsInView() const {
    return std::max(1, viewport()->height() / m_rowHeight);
}

// Rounds up, so that a row cut by the lower edge counts: 410 pixels at 20 a row give 21. Near the
// end only the rows left from the top row count, and the outer max gives 0 when the scroll bar
// still stands past the end of a shorter model.
int RankingTable::rowsInView() const {
    const int rows = (viewport()->height() + m_rowHeight - 1) / m_rowHeight;
    return std::max(0, std::min(rows, rowCount() - topRow()));
}

int RankingTable::rowAt(int y) const {
    if (y < 0)
        return -1;
    // With top row 100 and rows of 20 pixels, y 45 falls on row 102. The sum is made in 64 bits
    // and compared with the row count before it is narrowed.
    const qint64 row = qint64{topRow()} + y / m_rowHeight;
    return row < rowCount() ? static_cast<int>(row) : -1;
}

int RankingTable::rowAtClamped(qint64 y) const {
    // Rounded down, above the top too.
    const qint64 steps = y >= 0 ? y / m_rowHeight : -((-y + m_rowHeight - 1) / m_rowHeight);
    // With rows of 20 pixels, y -1 and y -20 are one row above the top row and y -21 is two. An
    // empty table gives 0, which is no row, so setSelection and paintEvent check for rows before
    // they use the result.
    return static_cast<int>(std::clamp<qint64>(topRow() + steps, 0, std::max(0, rowCount() - 1)));
}

// The flag works at once, and only the greyed scroll bar waits for the timer, which looks at the
// flag again so that a hold already released changes nothing. With this as the timer's context, a
// destroyed table is not called back.
void RankingTable::hold() {
    m_held = true;
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks): Qt owns the timer's slot object and deletes it
    QTimer::singleShot(kGreyAfterMs, this, [this] {
        if (m_held)
            verticalScrollBar()->setEnabled(false);
    });
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}

// Can be called with no hold before it, as RankingWindow does when it has no store. The scroll bar
// is enabled whether or not the timer got to grey it.
void RankingTable::release() {
    m_held = false;
    verticalScrollBar()->setEnabled(true);
}

QRect RankingTable::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return {};
    // The difference is taken in 64 bits, as an index far from the top row would pass int's range
    // in pixels. Such a rectangle lies outside the viewport but stays valid. The grid's pixel at
    // the right and below is left out, as in paintEvent.
    const qint64 y = (qint64{index.row()} - topRow()) * m_rowHeight;
    return {m_header->sectionViewportPosition(index.column()), toInt(y),
            m_header->sectionSize(index.column()) - kGrid, m_rowHeight - kGrid};
}

QModelIndex RankingTable::indexAt(const QPoint& point) const {
    // Without a model the row count is 0 and rowAt gives -1, so the return below comes before
    // model() is used.
    const int row = rowAt(point.y());
    const int column = m_header->logicalIndexAt(point.x());
    if (row < 0 || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

// Does nothing while held, since RankingWindow has the model keep just the rows near the view
// until the new ones come. The vertical part works in whole rows: with ten rows fitting and top
// row 0, EnsureVisible for row 12 makes row 3 the top, so that row 12 is the last one shown whole.
void RankingTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || m_held)
        return;
    const int row = index.row();
    const int whole = wholeRowsInView();
    int top = topRow();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + whole)
            top = row - whole + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - whole + 1;
        break;
    case PositionAtCenter:
        top = row - (whole - 1) / 2;
        break;
    }
    // The scroll bar clamps to its range, so the sums above may go past either end: centring row 2
    // among ten gives -2 and shows row 0 at the top.
    verticalScrollBar()->setValue(top);

    // The column too, where it is wider than what shows of it.
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    // A column wider than the viewport is shown from its start. One from 300 to 700 in a viewport
    // 200 wide scrolls to 300, not to 500, which would hide its beginning.
    const int shown = horizontalScrollBar()->value();
    if (left < shown)
        horizontalScrollBar()->setValue(left);
    else if (right > shown + viewport()->width())
        horizontalScrollBar()->setValue(std::min(left, right - viewport()->width()));
}

QModelIndex RankingTable::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return {};
    // May be invalid, with column -1. Home and End then use column 0, and the other moves start at
    // the first cell.
    const QModelIndex current = currentIndex();
    // A row is what the user moves by: Home and End go to the first and the last.
    if (action == MoveHome || action == MoveEnd)
        return model()->index(action == MoveHome ? 0 : rows - 1, std::max(current.column(), 0), rootIndex());
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    qint64 row = current.row();
    int column = current.column();
    // A page is the rows the viewport shows whole, as Qt's own tables take it.
    const int page = wholeRowsInView();
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    // Both have returned above.
    case MoveHome:
    case MoveEnd:
        break;
    case MoveLeft:
    case MovePrevious:
        // Only the arrow keys follow the layout's direction; previous and next go by column number
        // either way. The clamp below stops at the first and last column, so a move never wraps to
        // another row.
        column = isRightToLeft() && action == MoveLeft ? column + 1 : column - 1;
        break;
    case MoveRight:
    case MoveNext:
        column = isRightToLeft() && action == MoveRight ? column - 1 : column + 1;
        break;
    }
    return model()->index(static_cast<int>(std::clamp<qint64>(row, 0, rows - 1)),
                          std::clamp(column, 0, columns - 1), rootIndex());
}

int RankingTable::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

// In pixels, although the scroll bar counts rows. At 20 pixels a row the clamp takes hold from
// about 53.7 million rows on.
int RankingTable::verticalOffset() const {
    return toInt(qint64{topRow()} * m_rowHeight);
}

bool RankingTable::isIndexHidden(const QModelIndex&) const {
    return false;
}

void RankingTable::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int columns = columnCount();
    if (!selectionModel() || rowCount() == 0 || columns == 0 || m_held)
        return;
    // A drag upwards gives a rectangle with its bottom above its top. Normalized, its two edges
    // become the first and last row, and an edge beyond the table is brought to the nearest row.
    const QRect area = rect.normalized();
    const int first = rowAtClamped(area.top());
    const int last = rowAtClamped(area.bottom());
    // Whole rows, one range for all of them.
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, columns - 1, rootIndex())),
        command);
}

QRegion RankingTable::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = topRow();
    const int bottom = top + rowsInView() - 1;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model())
            continue;
        // Only what is in view: a range may hold millions of rows.
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last)
            continue;
        const int left = m_header->sectionViewportPosition(range.left());
        const int right =
            m_header->sectionViewportPosition(range.right()) + m_header->sectionSize(range.right());
        // A right-to-left layout puts the range's last column left of its first, hence the min and
        // the abs. The product fits an int, as the rows were cut to those in view.
        region += QRect(std::min(left, right), (first - top) * m_rowHeight, std::abs(right - left),
                        (last - first + 1) * m_rowHeight);
    }
    return region;
}

// Runs again on its own when the margins change the viewport's size, and the flag ends that inner
// call, which would otherwise repeat the work from a half-finished layout.
void RankingTable::updateGeometries() {
    // Setting the margins resizes the viewport, which lays it out again.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const int headerHeight =
        m_header->isHidden()
            ? 0
            : std::clamp(m_header->sizeHint().height(), m_header->minimumHeight(), m_header->maximumHeight());
    // The margin frees a strip above the viewport for the header. It must be set before the
    // geometry is read, since the header is placed from the viewport's new top.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    const int whole = wholeRowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(whole);
    // The highest value puts the last page in view: 100 rows with 10 fitting whole give 0 to 90,
    // and at 90 the rows 90 to 99 show.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - whole));

    const int width = area.width();
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - width));
    m_header->setOffset(horizontalScrollBar()->value());
    m_layingOut = false;
    QAbstractItemView::updateGeometries();
}

void RankingTable::scrollContentsBy(int dx, int dy) {
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    // The vertical scroll bar counts rows.
    const qint64 pixels = qint64{dy} * m_rowHeight;
    // A jump of a full viewport or more leaves no pixels to reuse, so it is repainted. This test
    // also keeps a product too big for int away from the cast below.
    if (std::abs(pixels) >= viewport()->height())
        viewport()->update();
    else
        QAbstractItemView::scrollContentsBy(isRightToLeft() ? -dx : dx, static_cast<int>(pixels));
}

void RankingTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        // The cell, numbered after the header's, as the table's accessible children are.
        QAccessibleEvent event(this, QAccessible::Focus);
        // The same number that RankingTableAccessible::child takes apart: row 2, column 1 of four
        // columns is 3 * 4 + 1 = 13. The two must change together.
        event.setChild(toInt((qint64{current.row()} + 1) * columnCount() + current.column()));
        QAccessible::updateAccessibility(&event);
    }
}

void RankingTable::paintEvent(QPaintEvent* event) {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.showDecorationSelected = true;
    const QStyle::State state = option.state;
    const QRect dirty = event->rect();
    const int top = topRow();
    const int first = rowAtClamped(dirty.top());
    // Clamping alone would let a dirty area reach past the rows in view. If none are left, last
    // falls below first and the row loops do nothing.
    const int last = std::min(rowAtClamped(dirty.bottom()), top + rowsInView() - 1);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();

    for (int row = first; row <= last; ++row) {
        const int y = (row - top) * m_rowHeight;
        if (alternatingRowColors()) {
            // Goes by the row's number in the table, not its place on screen, so a row keeps its
            // shade while it scrolls.
            if (row % 2 == 1)
                option.features |= QStyleOptionViewItem::Alternate;
            else
                option.features &= ~QStyleOptionViewItem::Alternate;
        }
        for (int column = 0; column < columns; ++column) {
            if (m_header->isSectionHidden(column))
                continue;
            const int x = m_header->sectionViewportPosition(column);
            const int width = m_header->sectionSize(column);
            if (x + width <= dirty.left() || x > dirty.right())
                continue;
            const QModelIndex index = model()->index(row, column, rootIndex());
            // A fresh copy for each cell, so that one cell's selected or focus state does not
            // reach the next.
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(x, y, width - kGrid, m_rowHeight - kGrid);
            cell.state = state;
            if (selectionModel() && selectionModel()->isSelected(index))
                cell.state |= QStyle::State_Selected;
            if (focused && index == current)
                cell.state |= QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, cell, index);
        }
    }

    // The grid, as far as the rows and the columns go.
    const auto gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    painter.setPen(QPen(gridColor, 1));
    // Ends at the last column's right edge, so that no grid is drawn over the empty space beside
    // it.
    const int right = std::min(dirty.right(), m_header->length() - m_header->offset() - 1);
    const int bottom = std::min(dirty.bottom(), (last - top + 1) * m_rowHeight - 1);
    for (int row = first; row <= last; ++row) {
        const int y = (row - top + 1) * m_rowHeight - kGrid;
        painter.drawLine(dirty.left(), y, right, y);
    }
    for (int column = 0; column < columns; ++column) {
        if (m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column) + m_header->sectionSize(column) - kGrid;
        if (x >= dirty.left() && x <= dirty.right())
            painter.drawLine(x, dirty.top(), x, bottom);
    }
}

bool RankingTable::event(QEvent* event) {
    return heldBack(event) || QAbstractItemView::event(event);
}

bool RankingTable::viewportEvent(QEvent* event) {
    return heldBack(event) || QAbstractItemView::viewportEvent(event);
}

// While held, the rows shown are all there is: nothing moves or selects. Keys reach the table, the
// mouse and the wheel its viewport, so both pass through here.
bool RankingTable::heldBack(QEvent* event) {
    // The type first: the table gets events (a child added) before its members are set.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    if (!m_held)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Tab and Shift+Tab still leave the table, as they do before any key reaches it.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (focusKey && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // The click is swallowed, but still gives the table the focus.
        setFocus(Qt::MouseFocusReason);
    }
    // Accepted and reported as handled, so neither the base class nor a parent widget acts on it.
    event->accept();
    return true;
}
