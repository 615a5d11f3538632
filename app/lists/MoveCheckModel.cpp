#include "app/lists/MoveCheckModel.h"

#include <algorithm>

void MoveCheckModel::setLines(std::shared_ptr<const DataLines> lines) {
    beginResetModel();
    m_checked.assign(lines->raw.size(), false);
    m_checkedCount = 0;
    m_lines = std::move(lines);
    m_check.reset();
    endResetModel();
}

std::vector<int> MoveCheckModel::checkedRows() const {
    std::vector<int> rows;
    for (std::size_t row = 0; row < m_checked.size(); ++row) {
        if (m_checked[row])
            rows.push_back(static_cast<int>(row));
    }
    return rows;
}

void MoveCheckModel::setChecked(const std::vector<int>& rows, bool checked) {
    int first = rowCount();
    int last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        std::vector<bool>::reference cell = m_checked[static_cast<std::size_t>(row)];
        if (cell != checked)
            m_checkedCount += checked ? 1 : -1;
        cell = checked;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= first)
        emit dataChanged(index(first), index(last), {Qt::CheckStateRole});
}

void MoveCheckModel::setAllChecked(bool checked) {
    m_checked.assign(m_checked.size(), checked);
    m_checkedCount = checked ? static_cast<int>(m_checked.size()) : 0;
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
}

Qt::ItemFlags MoveCheckModel::flags(const QModelIndex& index) const {
    // The list itself, the invalid index, has no check box.
    if (!index.isValid())
        return DataLineModel::flags(index);
    return DataLineModel::flags(index) | Qt::ItemIsUserCheckable;
}

QVariant MoveCheckModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::CheckStateRole && index.isValid() && index.row() < rowCount())
        return m_checked[static_cast<std::size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
    return DataLineModel::data(index, role);
}

bool MoveCheckModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount())
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    std::vector<bool>::reference cell = m_checked[static_cast<std::size_t>(index.row())];
    if (cell != checked)
        m_checkedCount += checked ? 1 : -1;
    cell = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
