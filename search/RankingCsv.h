#pragma once

#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

/// Appends a CSV field, quoted when it holds a comma, a double quote, CR or LF, its quotes doubled.
void AppendCsvField(std::string& out, std::string_view field);

/// Text as a spreadsheet cell: with a leading "'" when it begins with "=", "+", "-", "@", a tab or a
/// carriage return, which a spreadsheet would take as the start of a formula.
std::string SpreadsheetText(std::string_view text);

/// The captions of a ranking's columns: 順位, 段数, コンボ, one for each move of a combo as the main
/// window names its position (始動技, １発目 … ８発目), 累計.
const std::vector<std::string>& RankingColumnCaptions();

/// Rows of a ranking for spreadsheets, in UTF-8, in the columns of RankingColumnCaptions: the rank,
/// the moves, the combo (the moves' names as the results pane shows them, without the leading
/// space), each move in a cell of its own (empty past the last), and the total as the pane shows it.
/// Text cells are SpreadsheetText; numbers stay as they are.
class RankingCsv {
public:
    explicit RankingCsv(const ComboStore& store);

    /// The byte-order mark, so that spreadsheet programs take the file as UTF-8, and the header row.
    static void appendHeader(std::string& out);
    /// The captions separated by tabs, for the clipboard's first line.
    static std::string tsvHeader();
    /// The CSV row of a line of rank (from 1), ended by CR LF.
    void appendRow(std::string& out, std::size_t rank, uint32_t line) const;
    /// The same cells separated by tabs, for the clipboard, without a line end; a tab or a line break
    /// inside a cell becomes a blank.
    std::string tsvRow(std::size_t rank, uint32_t line) const;
    /// The combo of a line in UTF-8, without the leading space.
    std::string comboText(uint32_t line) const;

private:
    const ComboStore& m_store;
    std::vector<std::string> m_names;    // the moves' names in UTF-8
    std::vector<std::string> m_csvCells; // each name as SpreadsheetText, then as a CSV field
};

/// Writes the header and a row for each of rows, in their order, each with its rank by total in ranks,
/// through write in pieces of about a megabyte. False as soon as write returns false or stop is
/// requested.
bool WriteRankingCsv(const ComboStore& store, const TotalRanks& ranks, std::span<const uint32_t> rows,
                     const std::function<bool(std::string_view)>& write, const std::stop_token& stop = {});

} // namespace zelkomo
