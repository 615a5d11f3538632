#include "app/ranking/RankingCopy.h"

#include "app/CountText.h"
#include "app/MessageBox.h"
#include "app/ranking/RankingModel.h"

#include "search/RankingCsv.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelection>
#include <QStringList>

#include <algorithm>

RowSpans SelectedRowSpans(const QItemSelection& selection) {
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selection)
        spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    RowSpans merged;
    for (const auto& span : spans) {
        if (!merged.spans.empty() && span.first <= merged.spans.back().second + 1) {
            merged.count += std::max(0, span.second - merged.spans.back().second);
            merged.spans.back().second = std::max(merged.spans.back().second, span.second);
        } else {
            merged.spans.push_back(span);
            merged.count += span.second - span.first + 1;
        }
    }
    return merged;
}

QString CopiedRowsText(const RankingModel& model, const RowSpans& rows) {
    const zelkomo::RankingCsv cells(*model.store());
    QStringList lines;
    lines.reserve(rows.count + 1);
    lines.push_back(QString::fromStdString(zelkomo::RankingCsv::tsvHeader()));
    for (const auto& [first, last] : rows.spans) {
        for (int row = first; row <= last; ++row)
            lines.push_back(QString::fromStdString(cells.tsvRow(model.rankAt(row), model.lineAt(row))));
    }
    return lines.join(QLatin1Char('\n'));
}

void CopyRows(QWidget* parent, const RankingModel& model, const QItemSelection& selection, qsizetype limit) {
    const RowSpans rows = SelectedRowSpans(selection);
    if (rows.count == 0)
        return;
    if (rows.count > limit) {
        ShowMessageBox(parent, MessageBoxKind::Plain,
                       QStringLiteral("コピーできるのは %1 行までです（いま %2 行が選ばれています）。\n"
                                      "それより多い行は「CSV で保存…」でファイルにできます。")
                           .arg(GroupedCount(static_cast<qulonglong>(limit)),
                                GroupedCount(static_cast<qulonglong>(rows.count))));
        return;
    }
    QGuiApplication::clipboard()->setText(CopiedRowsText(model, rows));
}
