#pragma once

#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

/// The table of a ranking: the lines of one run's store in the order of an index vector, each row
/// made when the view asks for it. 順位 is the row's place in that order.
class RankingModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { RankColumn, MovesColumn, ComboColumn, TotalColumn, ColumnCount };

    using Rows = std::vector<uint32_t>;

    explicit RankingModel(QObject* parent = nullptr);

    /// Shows rows, lines of store, in their order; the view starts over.
    void setRows(std::shared_ptr<const zelkomo::ComboStore> store, std::shared_ptr<const Rows> rows);
    /// Shows nothing.
    void clear();

    const std::shared_ptr<const zelkomo::ComboStore>& store() const { return m_store; }
    const std::shared_ptr<const Rows>& rows() const { return m_rows; }
    /// The line of the store a row shows.
    uint32_t lineAt(int row) const { return (*m_rows)[static_cast<std::size_t>(row)]; }
    /// The row that shows line, or -1.
    int rowOfLine(uint32_t line) const;
    /// A row's cells as the table shows them, joined by tabs.
    QString rowText(int row) const;

    /// The order a click on a column's header asks for.
    static zelkomo::OrderKey orderKeyOf(int column);
    static int columnOf(zelkomo::OrderKey key);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;

    std::shared_ptr<const zelkomo::ComboStore> m_store;
    std::shared_ptr<const Rows> m_rows;
};
