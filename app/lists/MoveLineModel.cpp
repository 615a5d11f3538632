#include "app/lists/MoveLineModel.h"

#include <QByteArray>

MoveLineModel::MoveLineModel(QObject* parent)
    : QAbstractListModel(parent), m_lines(std::make_shared<const MoveLines>()) {}

void MoveLineModel::setLines(std::shared_ptr<const MoveLines> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

const std::string& MoveLineModel::rawLine(int row) const {
    return m_lines->raw.at(static_cast<std::size_t>(row));
}

int MoveLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines->raw.size());
}

QVariant MoveLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string& line = m_lines->raw[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return ShownText(line);
    if (role == Qt::UserRole)
        return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    return {};
}
