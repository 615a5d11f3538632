#include "app/tablecheck/TableCheckModel.h"

#include "app/FaultText.h"
#include "app/lists/DataLines.h"

#include <algorithm>

using zelkomo::LineProblem;
using zelkomo::TableCheck;

namespace {

/// 1 when the file as a whole has a fault, which is the first row of its check.
int fileRows(const TableCheck& check) {
    return check.fileProblem.faults.empty() ? 0 : 1;
}

} // namespace

void TableCheckModel::setChecks(std::vector<std::shared_ptr<const TableCheck>> checks) {
    beginResetModel();
    m_checks = std::move(checks);
    m_firstRows.clear();
    m_rowCount = 0;
    for (const auto& check : m_checks) {
        m_firstRows.push_back(m_rowCount);
        m_rowCount += check ? fileRows(*check) + static_cast<int>(check->problems.size()) : 0;
    }
    endResetModel();
}

std::pair<const TableCheck*, const LineProblem*> TableCheckModel::problemAt(int row) const {
    if (row < 0 || row >= m_rowCount)
        return {nullptr, nullptr};
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    const auto index = static_cast<std::size_t>(after - m_firstRows.begin() - 1);
    const TableCheck* check = m_checks[index].get();
    const int within = row - m_firstRows[index] - fileRows(*check);
    return {check, within < 0 ? &check->fileProblem : &check->problems[static_cast<std::size_t>(within)]};
}

int TableCheckModel::rowOf(const TableCheck* check, std::size_t number) const {
    for (std::size_t index = 0; index < m_checks.size(); ++index) {
        if (m_checks[index].get() != check || !check)
            continue;
        const LineProblem* problem = check->find(number);
        return problem ? m_firstRows[index] + fileRows(*check) +
                             static_cast<int>(problem - check->problems.data())
                       : -1;
    }
    return -1;
}

int TableCheckModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TableCheckModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableCheckModel::data(const QModelIndex& index, int role) const {
    const auto [check, problem] = problemAt(index.row());
    if (!problem || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (index.column()) {
    case FileColumn:
        return QString::fromStdString(check->file);
    case LineColumn:
        return problem->number == 0 ? QStringLiteral("全体") : QString::number(problem->number);
    case FaultColumn: {
        const QString faults = ProblemToolTip(*problem);
        return role == Qt::ToolTipRole ? faults
                                       : QString(faults).replace(QLatin1Char('\n'), QStringLiteral("、"));
    }
    case TextColumn:
        return ShownText(problem->text);
    default:
        return {};
    }
}

QVariant TableCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[ColumnCount] = {"ファイル", "行", "問題", "読み込んだ行"};
    return QString::fromUtf8(captions[section]);
}
