#include "app/lists/DataLineModel.h"

#include "app/Glyphs.h"
#include "app/tablecheck/FaultText.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

namespace {

const QIcon& warningIcon() {
    static const QIcon icon = GlyphIcon(QStringLiteral(":/glyphs/warning.svg"));
    return icon;
}

const QIcon& blankIcon() {
    static const QIcon icon = [] {
        QPixmap blank(kGlyphSize);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return icon;
}

} // namespace

DataLineModel::DataLineModel(QObject* parent)
    : QAbstractListModel(parent), m_lines(std::make_shared<const DataLines>()) {}

void DataLineModel::setLines(std::shared_ptr<const DataLines> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    m_check.reset();
    endResetModel();
}

void DataLineModel::setCheck(std::shared_ptr<const zelkomo::TableCheck> check) {
    m_check = std::move(check);
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}

const zelkomo::LineProblem* DataLineModel::problemOf(int row) const {
    return m_check ? m_check->find(static_cast<std::size_t>(row) + 1) : nullptr;
}

const std::string& DataLineModel::rawLine(int row) const {
    return m_lines->raw.at(static_cast<std::size_t>(row));
}

int DataLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines->raw.size());
}

QVariant DataLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::string& line = m_lines->raw[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return ShownText(line);
    if (role == Qt::UserRole)
        return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    if (role == Qt::DecorationRole && m_check && !m_check->problems.empty())
        return problemOf(index.row()) ? warningIcon() : blankIcon();
    if (role == Qt::ToolTipRole) {
        if (const zelkomo::LineProblem* problem = problemOf(index.row()))
            return ProblemToolTip(*problem);
    }
    return {};
}
