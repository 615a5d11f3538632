#pragma once

#include "app/lists/DataLineModel.h"

#include <vector>

/// The candidate check list: the lines of a move table, each with a check box of its own.
class MoveCheckModel : public DataLineModel {
    Q_OBJECT

public:
    using DataLineModel::DataLineModel;

    /// Replaces every item with lines, all unchecked.
    void setLines(std::shared_ptr<const DataLines> lines) override;
    /// The checked rows, first to last.
    std::vector<int> checkedRows() const;
    /// How many rows are checked.
    int checkedCount() const { return m_checkedCount; }
    /// Ticks or clears rows, given in any order, with one change told to the views.
    void setChecked(const std::vector<int>& rows, bool checked);
    /// Ticks or clears every row.
    void setAllChecked(bool checked);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<bool> m_checked;
    int m_checkedCount = 0;
};
