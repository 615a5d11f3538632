#pragma once

#include <QAbstractItemView>

class QHeaderView;

/// The ranking's table: rows of one height under a header of columns, the whole row selected. It
/// keeps nothing for a row, so a table of fifty million rows costs what one of ten does: the
/// vertical scroll bar counts rows, and a selection is a list of row ranges, every row one range.
///
/// While held it goes on showing what it shows but neither scrolls nor selects, for the rows behind
/// it are being made anew; release lets it go on with the rows that came.
class RankingTable : public QAbstractItemView {
    Q_OBJECT

public:
    explicit RankingTable(QWidget* parent = nullptr);

    QHeaderView* horizontalHeader() const { return m_header; }
    /// Sets the column's sort indicator, as a click on its header does.
    void sortByColumn(int column, Qt::SortOrder order);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    /// The first row in view.
    int topRow() const;
    /// The rows in view, the last one cut or not.
    int rowsInView() const;
    /// The row at y in the viewport, or -1 where there is none.
    int rowAt(int y) const;

    void hold();
    void release();
    bool isHeld() const { return m_held; }

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int rowCount() const;
    int columnCount() const;
    /// The row a viewport y falls on, whether in view or not, kept to the rows there are.
    int rowAtClamped(qint64 y) const;
    /// Rows that fit whole in the viewport, at least one.
    int wholeRowsInView() const;
    /// Takes the input that would scroll or select while the table is held; false for other events.
    bool heldBack(QEvent* event);

    QHeaderView* m_header;
    int m_rowHeight = 20;
    bool m_held = false;
    bool m_layingOut = false;
};

/// Lets screen readers meet a RankingTable as a table of rows and columns, each cell's text made when
/// it is asked for. Installs once; call before the first table is shown.
void InstallRankingTableAccessible();
