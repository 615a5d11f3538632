#pragma once

#include "data/TableCheck.h"

#include <QAbstractTableModel>

#include <memory>
#include <utility>
#include <vector>

/// The lines of the character list and of the chosen move table that the search would refuse or
/// misread, one row each, the character list's first.
class TableCheckModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { FileColumn, LineColumn, FaultColumn, TextColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    /// Replaces every row with the problems of checks, in their order; a null check has none.
    void setChecks(std::vector<std::shared_ptr<const zelkomo::TableCheck>> checks);

    /// The check and the problem of row.
    std::pair<const zelkomo::TableCheck*, const zelkomo::LineProblem*> problemAt(int row) const;
    /// The row of a line's problem, or -1.
    int rowOf(const zelkomo::TableCheck* check, std::size_t number) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::shared_ptr<const zelkomo::TableCheck>> m_checks;
    std::vector<int> m_firstRows; // the first row of each check
    int m_rowCount = 0;
};
