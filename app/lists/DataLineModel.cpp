#include "app/lists/DataLineModel.h"

#include <QByteArray>

#include <stdexcept>

DataLineModel::DataLineModel(QObject* parent)
    : QAbstractListModel(parent), m_lines(std::make_shared<const DataLines>()) {}

void DataLineModel::setLines(std::shared_ptr<const DataLines> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

std::string_view DataLineModel::rawLine(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines->raw.size())
        throw std::out_of_range("no such line");
    return m_lines->raw[static_cast<std::size_t>(row)];
}

int DataLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines->raw.size());
}

QVariant DataLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string_view line = m_lines->raw[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return ShownText(line);
    if (role == Qt::UserRole)
        return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    return {};
}
