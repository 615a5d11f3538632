#pragma once

#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

/// The table of a ranking: the lines of one run's store in the order of an index vector, each row
/// made when the view asks for it. 順位 is the line's rank by total among the store's rows, whatever
/// the order and filter.
class RankingModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { RankColumn, MovesColumn, ComboColumn, TotalColumn, ColumnCount };

    using Rows = std::vector<uint32_t>;

    explicit RankingModel(QObject* parent = nullptr);

    /// Shows rows, lines of store, in their order, each with its rank in ranks; the view starts over.
    void setRows(std::shared_ptr<const zelkomo::ComboStore> store, std::shared_ptr<const Rows> rows,
                 std::shared_ptr<const zelkomo::TotalRanks> ranks);
    /// Shows nothing.
    void clear();
    /// Lets the rows go but count rows from first, whose lines are kept: the view goes on showing
    /// those, unchanged, while the next rows are made, and the rows' memory is free for making them.
    /// The other rows show nothing until setRows.
    void keepOnly(int first, int count);
    /// Whether only the rows kept by keepOnly are there.
    bool isKeeping() const { return m_keeping; }

    const std::shared_ptr<const zelkomo::ComboStore>& store() const { return m_store; }
    const std::shared_ptr<const zelkomo::TotalRanks>& ranks() const { return m_ranks; }
    /// The rank by total of the line a row shows; the row must be there.
    std::size_t rankAt(int row) const;
    /// The rows given to setRows; none while keeping only some.
    const std::shared_ptr<const Rows>& rows() const { return m_rows; }
    /// The line of the store a row shows; the row must be there.
    uint32_t lineAt(int row) const { return (*m_rows)[static_cast<std::size_t>(row - m_first)]; }
    /// Whether the line of row is there.
    bool hasRow(int row) const;
    /// The row that shows line, or -1.
    int rowOfLine(uint32_t line) const;

    /// The order a click on a column's header asks for: 順位 from the first rank, which is the order
    /// by total from the highest.
    static zelkomo::LineOrder orderOf(int column, Qt::SortOrder order);
    static int columnOf(zelkomo::OrderKey key);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;

    std::shared_ptr<const zelkomo::ComboStore> m_store;
    std::shared_ptr<const Rows> m_rows;
    std::shared_ptr<const zelkomo::TotalRanks> m_ranks;
    QList<QString> m_names; // the store's move names, decoded
    int m_count = 0;        // rows
    int m_first = 0;        // the row m_rows starts at
    bool m_keeping = false;
};
