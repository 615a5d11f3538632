#pragma once

#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class QItemSelection;
class QWidget;
class RankingModel;

/// The rows of a selection as spans of rows, first and last, merged and in order; a selection of
/// every row is one span, never a list of rows.
struct RowSpans {
    std::vector<std::pair<int, int>> spans;
    qsizetype count = 0; ///< rows in all
};
RowSpans SelectedRowSpans(const QItemSelection& selection);

/// The rows of spans as the clipboard takes them for a spreadsheet: the CSV's header row, then a line
/// a row, the CSV's cells (a column for each move, formulas kept as text) separated by tabs.
QString CopiedRowsText(const RankingModel& model, const RowSpans& rows);

/// Puts the selected rows of model on the clipboard as CopiedRowsText; more than limit rows are not
/// copied, and a box on parent says so.
void CopyRows(QWidget* parent, const RankingModel& model, const QItemSelection& selection, qsizetype limit);
