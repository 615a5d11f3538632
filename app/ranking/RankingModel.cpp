#include "app/ranking/RankingModel.h"

#include "app/ShiftJisText.h"

#include <QStringList>

#include <algorithm>
#include <array>

using zelkomo::OrderKey;

namespace {

const std::shared_ptr<const RankingModel::Rows> kNoRows = std::make_shared<const RankingModel::Rows>();

} // namespace

RankingModel::RankingModel(QObject* parent) : QAbstractTableModel(parent), m_rows(kNoRows) {}

void RankingModel::setRows(std::shared_ptr<const zelkomo::ComboStore> store, std::shared_ptr<const Rows> rows,
                           std::shared_ptr<const zelkomo::TotalRanks> ranks) {
    beginResetModel();
    if (m_store != store) {
        m_names.clear();
        for (std::size_t move = 0; store && move < store->moveCount(); ++move)
            m_names.push_back(FromShiftJis(store->moveName(move)));
    }
    m_store = std::move(store);
    if (m_store && rows && ranks) {
        m_rows = std::move(rows);
        m_ranks = std::move(ranks);
    } else {
        m_rows = kNoRows;
        m_ranks.reset();
    }
    m_count = static_cast<int>(m_rows->size());
    m_first = 0;
    m_keeping = false;
    endResetModel();
}

void RankingModel::clear() {
    setRows(nullptr, nullptr, nullptr);
}

void RankingModel::keepOnly(int first, int count) {
    first = std::clamp(first, m_first, m_first + static_cast<int>(m_rows->size()));
    const int end = std::clamp(first + std::max(0, count), first, m_first + static_cast<int>(m_rows->size()));
    const auto from = m_rows->begin() + (first - m_first);
    m_rows = std::make_shared<const Rows>(from, from + (end - first));
    m_first = first;
    m_keeping = true;
}

bool RankingModel::hasRow(int row) const {
    return row >= m_first && row - m_first < static_cast<int>(m_rows->size());
}

std::size_t RankingModel::rankAt(int row) const {
    return m_ranks->rankOf(*m_store, lineAt(row));
}

int RankingModel::rowOfLine(uint32_t line) const {
    const auto found = std::find(m_rows->begin(), m_rows->end(), line);
    return found == m_rows->end() ? -1 : m_first + static_cast<int>(found - m_rows->begin());
}

QString RankingModel::cellText(int row, int column) const {
    const uint32_t line = lineAt(row);
    switch (column) {
    case RankColumn:
        return QString::number(rankAt(row));
    case MovesColumn:
        return QString::number((*m_store)[line].depth);
    case ComboColumn: {
        // The pane's combo text after its leading space, from the names decoded once.
        std::array<uint16_t, zelkomo::ComboStore::kMaxDepth> moves{};
        const std::size_t count = m_store->movesOf(line, moves);
        QString text;
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0)
                text += QLatin1Char(' ');
            text += m_names[moves[k]];
        }
        return text;
    }
    case TotalColumn:
        return QString::fromStdString(m_store->totalText(line));
    default:
        return {};
    }
}

zelkomo::LineOrder RankingModel::orderOf(int column, Qt::SortOrder order) {
    const bool descending = order == Qt::DescendingOrder;
    switch (column) {
    case MovesColumn:
        return {OrderKey::Moves, descending};
    case ComboColumn:
        return {OrderKey::Combo, descending};
    case TotalColumn:
        return {OrderKey::Total, descending};
    default:
        // The first rank is the highest total.
        return {OrderKey::Total, !descending};
    }
}

int RankingModel::columnOf(OrderKey key) {
    switch (key) {
    case OrderKey::Moves:
        return MovesColumn;
    case OrderKey::Combo:
        return ComboColumn;
    case OrderKey::Total:
        return TotalColumn;
    case OrderKey::Walk:
        break;
    }
    return RankColumn;
}

int RankingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}

int RankingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RankingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !hasRow(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::ToolTipRole:
        // A long combo is cut at the column's edge.
        return index.column() == ComboColumn ? cellText(index.row(), index.column()) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ComboColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RankingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[ColumnCount] = {"順位", "段数", "コンボ", "累計"};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(captions[section]);
    case Qt::ToolTipRole:
        return section == RankColumn
                   ? QStringLiteral("累計の順位（同じ累計は同じ順位）。クリックで順位の順に並べ替えます")
                   : QStringLiteral("クリックで並べ替えます（もう一度で逆順）");
    case Qt::InitialSortOrderRole:
        // The highest total first, everything else from the start.
        return section == TotalColumn ? Qt::DescendingOrder : Qt::AscendingOrder;
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}
