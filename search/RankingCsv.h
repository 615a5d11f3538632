#pragma once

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

/// Rows of a ranking as CSV in UTF-8: 順位, 段数, コンボ (the moves' names as the results pane shows
/// them, without the leading space) and 累計 (the total as the pane shows it), each row ended by CR LF.
class RankingCsv {
public:
    explicit RankingCsv(const ComboStore& store);

    /// The byte-order mark, so that spreadsheet programs take the file as UTF-8, and the header row.
    static void appendHeader(std::string& out);
    /// The row of a line at rank (1-based).
    void appendRow(std::string& out, std::size_t rank, uint32_t line) const;
    /// The combo of a line in UTF-8, without the leading space.
    std::string comboText(uint32_t line) const;

private:
    const ComboStore& m_store;
    std::vector<std::string> m_names; // the moves' names in UTF-8
};

/// Writes the header and a row for each of rows, ranked from 1 in their order, through write in
/// pieces of about a megabyte. False as soon as write returns false or stop is requested.
bool WriteRankingCsv(const ComboStore& store, std::span<const uint32_t> rows,
                     const std::function<bool(std::string_view)>& write, const std::stop_token& stop = {});

} // namespace zelkomo
