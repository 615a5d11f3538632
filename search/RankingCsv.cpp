#include "search/RankingCsv.h"

#include "data/ShiftJis.h"
#include "search/PositionSource.h"

#include <array>
#include <charconv>
#include <iterator>

namespace zelkomo {

namespace {

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

void appendNumber(std::string& out, std::size_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string SpreadsheetText(std::string_view text) {
    std::string cell;
    // A leading quote keeps a spreadsheet from running the cell as a formula.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        cell += '\'';
    cell += text;
    return cell;
}

const std::vector<std::string>& RankingColumnCaptions() {
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> all = {"順位", "段数", "コンボ"};
        all.insert(all.end(), std::begin(kPositionCaptions), std::end(kPositionCaptions));
        all.emplace_back("累計");
        return all;
    }();
    return captions;
}

RankingCsv::RankingCsv(const ComboStore& store) : m_store(store) {
    m_names.reserve(store.moveCount());
    m_csvCells.reserve(store.moveCount());
    for (std::size_t move = 0; move < store.moveCount(); ++move) {
        m_names.push_back(ShiftJisToUtf8(store.moveName(move)));
        m_csvCells.emplace_back();
        AppendCsvField(m_csvCells.back(), SpreadsheetText(m_names.back()));
    }
}

void RankingCsv::appendHeader(std::string& out) {
    out += "\xEF\xBB\xBF";
    const std::vector<std::string>& captions = RankingColumnCaptions();
    for (std::size_t column = 0; column < captions.size(); ++column) {
        if (column > 0)
            out += ',';
        out += captions[column];
    }
    out += "\r\n";
}

std::string RankingCsv::tsvHeader() {
    std::string header;
    for (const std::string& caption : RankingColumnCaptions()) {
        if (!header.empty())
            header += '\t';
        header += caption;
    }
    return header;
}

std::string RankingCsv::comboText(uint32_t line) const {
    std::array<uint16_t, ComboStore::kMaxDepth> moves{};
    const std::size_t count = m_store.movesOf(line, moves);
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            text += ' ';
        text += m_names[moves[k]];
    }
    return text;
}

void RankingCsv::appendRow(std::string& out, std::size_t rank, uint32_t line) const {
    std::array<uint16_t, ComboStore::kMaxDepth> moves{};
    const std::size_t count = m_store.movesOf(line, moves);
    appendNumber(out, rank);
    out += ',';
    appendNumber(out, count);
    out += ',';
    AppendCsvField(out, SpreadsheetText(comboText(line)));
    for (std::size_t k = 0; k < ComboStore::kMaxDepth; ++k) {
        out += ',';
        if (k < count)
            out += m_csvCells[moves[k]];
    }
    out += ',';
    out += m_store.totalText(line);
    out += "\r\n";
}

std::string RankingCsv::tsvRow(std::size_t rank, uint32_t line) const {
    std::array<uint16_t, ComboStore::kMaxDepth> moves{};
    const std::size_t count = m_store.movesOf(line, moves);
    std::string row;
    const auto appendCell = [&row](std::string_view cell) {
        for (char c : cell)
            row += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        row += '\t';
    };
    appendCell(std::to_string(rank));
    appendCell(std::to_string(count));
    appendCell(SpreadsheetText(comboText(line)));
    for (std::size_t k = 0; k < ComboStore::kMaxDepth; ++k)
        appendCell(k < count ? SpreadsheetText(m_names[moves[k]]) : std::string());
    row += m_store.totalText(line);
    return row;
}

bool WriteRankingCsv(const ComboStore& store, const TotalRanks& ranks, std::span<const uint32_t> rows,
                     const std::function<bool(std::string_view)>& write, const std::stop_token& stop) {
    const RankingCsv csv(store);
    std::string piece;
    piece.reserve(kPieceBytes + 4096);
    RankingCsv::appendHeader(piece);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        csv.appendRow(piece, ranks.rankOf(store, rows[k]), rows[k]);
        if (piece.size() >= kPieceBytes) {
            if (stop.stop_requested() || !write(piece))
                return false;
            piece.clear();
        }
    }
    return !stop.stop_requested() && write(piece);
}

} // namespace zelkomo
