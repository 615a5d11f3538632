#include "app/lists/DataLineModel.h"

#include "app/FaultText.h"
#include "app/Glyphs.h"
#include "app/lists/LineSearch.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>

#include <stdexcept>

namespace {

const QIcon& warningIcon() {
    static const QIcon icon = GlyphIcon(QStringLiteral(":/glyphs/warning.png"));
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

std::string_view DataLineModel::rawLine(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines->raw.size())
        throw std::out_of_range("no such line");
    return m_lines->raw[static_cast<std::size_t>(row)];
}

zelkomo::LineSite DataLineModel::siteOf(int row) const {
    if (row < 0 || row >= rowCount() || m_lines->name.empty())
        return {};
    return {m_lines->name, static_cast<std::size_t>(row) + 1};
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
    if (role == Qt::DecorationRole && m_check && !m_check->problems.empty())
        return problemOf(index.row()) ? warningIcon() : blankIcon();
    if (role == Qt::ToolTipRole) {
        if (const zelkomo::LineProblem* problem = problemOf(index.row()))
            return ProblemToolTip(*problem);
    }
    return {};
}

QModelIndexList DataLineModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const {
    const bool startsWith = (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith;
    if (role != Qt::DisplayRole || !startsWith || flags.testAnyFlag(Qt::MatchRecursive) || !start.isValid() ||
        start.model() != this || value.userType() != QMetaType::QString ||
        value.toString().size() > kLongestLineSearch)
        return QAbstractListModel::match(start, role, value, hits, flags);
    // The rows from start to the end, then from the first to start when wrapping, as Qt goes.
    const QString text = value.toString();
    const Qt::CaseSensitivity cs =
        flags.testAnyFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QModelIndexList found;
    int from = start.row();
    int to = rowCount();
    for (int pass = 0; pass < (flags.testAnyFlag(Qt::MatchWrap) ? 2 : 1); ++pass) {
        for (int row = from; row < to && (hits == -1 || found.size() < hits); ++row) {
            if (LineStartsWith(m_lines->raw[static_cast<std::size_t>(row)], text, cs))
                found.append(index(row, start.column()));
        }
        from = 0;
        to = start.row();
    }
    return found;
}
