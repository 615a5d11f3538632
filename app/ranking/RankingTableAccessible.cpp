/*
 * Answers a screen reader's questions about a RankingTable from the live table, its model and its
 * selection. The factory installed at the end makes one RankingTableAccessible per widget, and
 * that makes a RankingCellAccessible for a position when child is asked for it. One number ties
 * the parts together, (row + 1) * columns + column, with the header as row -1. Cells are
 * registered with QAccessible and kept by id, so they must be removed through dropCells. They hold
 * only a position and a guarded table pointer, and check isValid before they read.
 */
#include "app/ranking/RankingTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QPointer>

#include <algorithm>

// Qt's accessible tables are for its own views. This one offers the same to a screen reader: a table
// whose children are the header's cells and then the cells row by row, each made when it is first
// asked for and dropped when the rows change.

namespace {

/// More selected cells or rows than this are counted, not listed: a list of millions helps no one.
constexpr int kMaxListed = 10'000;
/// Cells kept for a reader at most; a reader that walks the whole table does not keep them all.
constexpr int kMaxCells = 4 * kMaxListed;

class RankingTableAccessible;

/// A cell of the table, or with row -1 a cell of its header.
class RankingCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    RankingCellAccessible(RankingTable* table, int row, int column)
        : m_table(table), m_row(row), m_column(column) {}

    // A reader may still hold a cell after the table is gone or has fewer rows, so this is asked
    // before the model is touched. The guarded pointer turns null with the table. A header cell
    // passes the row test, as -1 is below every row count.
    bool isValid() const override {
        const QAbstractItemModel* model = m_table ? m_table->model() : nullptr;
        return model && m_column < model->columnCount() && m_row < model->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_table); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Name and Value give the same text, and other kinds give an empty string. The text is read
    // from the model at each call, so nothing is stored in the cell.
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        const QAbstractItemModel* model = m_table->model();
        if (isHeader())
            return model->headerData(m_column, Qt::Horizontal).toString();
        return model->data(index()).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // In screen coordinates. The header and the viewport are separate widgets, so each kind of
    // cell is mapped through its own. A cell scrolled out of view gets a rectangle outside the
    // viewport.
    QRect rect() const override {
        if (!isValid())
            return {};
        if (isHeader()) {
            const QHeaderView* header = m_table->horizontalHeader();
            return {header->mapToGlobal(QPoint(header->sectionViewportPosition(m_column), 0)),
                    QSize(header->sectionSize(m_column), header->height())};
        }
        const QRect cell = m_table->visualRect(index());
        return {m_table->viewport()->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override {
        return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        const QRect cell = isHeader() ? QRect() : m_table->visualRect(index());
        // A cell counts as invisible when its rectangle misses the viewport. Header cells are
        // never marked so, and return before the states of selection and focus, which they do not
        // have.
        s.invisible = !isHeader() && !m_table->viewport()->rect().intersects(cell);
        s.offscreen = s.invisible;
        if (isHeader())
            return s;
        s.readOnly = true;
        s.selectable = true;
        s.multiSelectable = true;
        s.extSelectable = true;
        s.selected = isSelected();
        s.focusable = true;
        s.focused = m_table->hasFocus() && m_table->currentIndex() == index();
        return s;
    }
    // Qt's tableCellInterface() comes through here, and RankingTableAccessible::indexOfChild
    // depends on it to get a cell's row and column.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override {
        return !isHeader() && isValid() && m_table->selectionModel() &&
               m_table->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    bool isHeader() const { return m_row < 0; }
    // For use after isValid only, as the table pointer may be null, and for body cells, since a
    // header's row -1 makes no valid index.
    QModelIndex index() const { return m_table->model()->index(m_row, m_column); }

    QPointer<RankingTable> m_table;
    const int m_row;
    const int m_column;
};

class RankingTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit RankingTableAccessible(RankingTable* table) : QAccessibleWidget(table, QAccessible::Table) {}
    // The cells are registered apart from this object and would outlive it if they were not
    // dropped here.
    ~RankingTableAccessible() override { dropCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The header's cells, then every row's.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    // Splits the number into a place: with four columns, 13 gives row 13 / 4 - 1 = 2 and column 13
    // % 4 = 1, while 0 to 3 give row -1, the header. Asking again for a cell that is kept returns
    // the same interface.
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        if (const auto made = m_cells.constFind(index); made != m_cells.cend())
            return QAccessible::accessibleInterface(*made);
        // Deletes the cells handed out before, to keep memory bounded. Code that gathers several
        // cells must therefore make room first, as selectedCells does.
        if (m_cells.size() >= kMaxCells)
            dropCells();
        auto* cell = new RankingCellAccessible(table(), index / columns - 1, index % columns);
        // Registering hands the cell to QAccessible, which from then on deletes it by its id.
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // The reverse of child: row 2, column 1 of four columns gives 13 again. The table itself and
    // children of other parents give -1 before the cell interface is asked for.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this || child->role() == QAccessible::Table)
            return -1;
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell ? (cell->rowIndex() + 1) * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint header = table()->horizontalHeader()->mapFromGlobal(QPoint(x, y));
        // The header is tried first, as it lies outside the viewport. Its cells are the first
        // children, so the column serves as the child number.
        if (table()->horizontalHeader()->rect().contains(header)) {
            const int column = table()->horizontalHeader()->logicalIndexAt(header);
            return column < 0 ? nullptr : child(column);
        }
        const QModelIndex index = table()->indexAt(table()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = table()->currentIndex();
        return table()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Takes body rows only, from 0; a header cell is reached through child.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        return child((row + 1) * columnCount() + column);
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    // Stops at kMaxListed cells, so with four columns at most 2,500 rows are listed. With 30,000
    // cells kept, 10,000 more just fit under the limit of 40,000; with one more kept, the store is
    // emptied first, so child has no cause to drop cells in the middle of the list.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        // Made after any drop of the cells kept, so that none of the list goes.
        if (m_cells.size() + kMaxListed > kMaxCells)
            dropCells();
        for (const int row : selectedRows()) {
            for (int column = 0; column < columnCount() && cells.size() < kMaxListed; ++column)
                cells.push_back(cellAt(row, column));
        }
        return cells;
    }
    QString columnDescription(int column) const override {
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    // Adds up the heights of the ranges and visits no row, so its cost follows the number of
    // ranges, not of rows. The sum is 64-bit and is capped at the row count before it is narrowed.
    int selectedRowCount() const override {
        // The ranges are of whole rows, and do not overlap.
        qint64 rows = 0;
        if (table()->selectionModel())
            for (const QItemSelectionRange& range : table()->selectionModel()->selection())
                rows += range.height();
        return static_cast<int>(std::min<qint64>(rows, rowCount()));
    }
    int columnCount() const override { return model() ? model()->columnCount() : 0; }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    // Selection goes by whole rows, so a column is selected only when every row is: the answer is
    // all columns or none, and none for an empty table.
    QList<int> selectedColumns() const override {
        QList<int> columns;
        if (rowCount() > 0 && selectedRowCount() == rowCount())
            for (int column = 0; column < columnCount(); ++column)
                columns.push_back(column);
        return columns;
    }
    // The cap applies while the ranges are walked, before the sort. Past it the list holds the
    // rows met first, which need not be the lowest ones.
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (!table()->selectionModel())
            return rows;
        for (const QItemSelectionRange& range : table()->selectionModel()->selection())
            for (int row = range.top(); row <= range.bottom() && rows.size() < kMaxListed; ++row)
                rows.push_back(row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override {
        return table()->selectionModel() && table()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override { return selectRowAs(row, QItemSelectionModel::Select); }
    // False tells the reader that it was not done: only rows can be selected.
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return selectRowAs(row, QItemSelectionModel::Deselect); }
    bool unselectColumn(int) override { return false; }
    // A kept cell stands for a position, which may hold another row or none after a change, so
    // they are all dropped and made again on demand.
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCells(); }

private:
    // The constructor accepts nothing but a RankingTable, which is what makes this cast valid.
    RankingTable* table() const { return static_cast<RankingTable*>(widget()); }
    QAbstractItemModel* model() const { return table()->model(); }

    bool selectRowAs(int row, QItemSelectionModel::SelectionFlags how) {
        if (!table()->selectionModel() || row < 0 || row >= rowCount())
            return false;
        // The Rows flag widens the one index to its whole row, which selectedRowCount relies on.
        // Neither Select nor Deselect clears the other rows' selection.
        table()->selectionModel()->select(model()->index(row, 0), how | QItemSelectionModel::Rows);
        return true;
    }

    // Const, and the hash mutable, because child and selectedCells are const and must be able to
    // empty the store. Deleting by id also takes the cell out of QAccessible's registry.
    void dropCells() const {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<int, QAccessible::Id> m_cells; // by child index
};

// The header cell of column n is child n of the table, so the column is passed as it is. A header
// cell has no header of its own and gets an empty list, as does a cell whose table is gone.
QList<QAccessibleInterface*> RankingCellAccessible::columnHeaderCells() const {
    QAccessibleInterface* table = parent();
    QAccessibleInterface* header = isHeader() || !table ? nullptr : table->child(m_column);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// Qt offers a class name and an object to each installed factory. Null means it is not ours, and
// Qt looks further. The name and the widget test come before the cast, which checks nothing
// itself.
QAccessibleInterface* rankingTableAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("RankingTable") && object && object->isWidgetType())
        return new RankingTableAccessible(static_cast<RankingTable*>(object));
    return nullptr;
}

} // namespace

void InstallRankingTableAccessible() {
    // A local static is initialized once, even with calls from several threads, so the factory is
    // installed a single time however many tables are made.
    static const bool installed = [] {
        QAccessible::installFactory(rankingTableAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
