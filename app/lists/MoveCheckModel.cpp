#include "app/lists/MoveCheckModel.h"

void MoveCheckModel::setLines(std::shared_ptr<const DataLines> lines) {
    beginResetModel();
    m_checked.assign(lines->raw.size(), false);
    m_lines = std::move(lines);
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
    m_checked[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}
