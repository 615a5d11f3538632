#pragma once

#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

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

    /// Rows a view takes on at a time: a view keeps a record for each row and makes them all at
    /// once, which for ten million rows blocks the window for most of 100 ms.
    static constexpr std::size_t kRowsPerSlice = std::size_t{1} << 20;

    /// Shows rows, lines of store, in their order; the view starts over. The rows beyond the rows
    /// shown before and a slice more come in slices, one an event-loop turn; rowsComplete follows the
    /// last.
    void setRows(std::shared_ptr<const zelkomo::ComboStore> store, std::shared_ptr<const Rows> rows);
    /// Shows nothing.
    void clear();
    /// Whether every row given is shown.
    bool isComplete() const { return m_shown == m_rows->size(); }

    const std::shared_ptr<const zelkomo::ComboStore>& store() const { return m_store; }
    const std::shared_ptr<const Rows>& rows() const { return m_rows; }
    /// The line of the store a row shows.
    uint32_t lineAt(int row) const { return (*m_rows)[static_cast<std::size_t>(row)]; }
    /// The row that shows line, or -1.
    int rowOfLine(uint32_t line) const;

    /// The order a click on a column's header asks for.
    static zelkomo::OrderKey orderKeyOf(int column);
    static int columnOf(zelkomo::OrderKey key);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    /// Every row given to setRows is shown.
    void rowsComplete();

private:
    QString cellText(int row, int column) const;
    void scheduleNextSlice(quint64 generation);
    void showNextSlice(quint64 generation);

    std::shared_ptr<const zelkomo::ComboStore> m_store;
    std::shared_ptr<const Rows> m_rows;
    QList<QString> m_names;  // the store's move names, decoded
    std::size_t m_shown = 0; // the first rows are shown
    quint64 m_generation = 0;
};
