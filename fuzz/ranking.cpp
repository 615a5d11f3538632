// The ranking over a store made from the input, against plain forms written here: every order
// against a stable sort with the comparison written out, the filter against making, decoding and
// searching each line's text, and the combo of each CSV row against the decoded text of the pane.
//
// Input: a flags byte (fractions kept, totals in whole units, the spread of the totals), the number
// of lines, then for each line how far it climbs back up the walk, its move (one of a few tricky
// names, or a few raw bytes) and its total; then the filter: number of moves, move, text bytes, excluded
// moves and the repeat limit. Past the end of the input every value reads as zero.

#include "FuzzSupport.h"
#include "ReferenceOrder.h"
#include "StoreText.h"

#include "data/ShiftJis.h"
#include "search/ComboFilter.h"
#include "search/ComboOrder.h"
#include "search/RankingCsv.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace zelkomo;
using fuzz::ByteReader;

/// Names that sort apart only decoded, begin one another, hold a space, a CSV byte, a lone lead byte
/// or a second byte that is a backslash.
const char* const kNames[] = {"A",    "a",    "AB",   "A B", "\x88\xEA", "\x88\x9F", "\x83\x5C",
                              "\x83", "\xB1", "\x5C", ",",   "\"",       "\x81\x40"};

std::u16string folded(std::u16string text) {
    for (char16_t& unit : text)
        unit = static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT));
    return text;
}

bool plainMatch(const ComboStore& store, uint32_t line, const LineFilter& filter) {
    if (filter.moves != 0 && store[line].depth != filter.moves)
        return false;
    if (filter.move >= 0) {
        std::array<uint16_t, ComboStore::kMaxDepth> moves{};
        const std::size_t count = store.movesOf(line, moves);
        if (std::find(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(count), filter.move) ==
            moves.begin() + static_cast<std::ptrdiff_t>(count))
            return false;
    }
    std::array<uint16_t, ComboStore::kMaxDepth> moves{};
    const auto count = static_cast<std::ptrdiff_t>(store.movesOf(line, moves));
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        if (std::find(filter.excluded.begin(), filter.excluded.end(), int(moves[k])) != filter.excluded.end())
            return false;
        if (filter.maxRepeats > 0 &&
            std::count(moves.begin(), moves.begin() + count, moves[k]) > filter.maxRepeats)
            return false;
    }
    const std::u16string text = folded(ShiftJisToUtf16(reference::ComboText(store, line).substr(1)));
    return text.find(folded(filter.text)) != std::u16string::npos;
}

int64_t readTotal(ByteReader& reader, unsigned spread, bool whole) {
    const auto low = static_cast<uint32_t>(reader.raw32());
    const int64_t value = static_cast<int32_t>(low) * (int64_t{1} << spread);
    return whole ? value / 100 * 100 : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader reader(fuzz::asText(data, size));
    const uint8_t flags = reader.byte();
    ComboStore store;
    store.setKeepsFractions(flags & 1);
    const bool whole = flags & 2;
    const unsigned spread = (flags >> 2) % 32; // up to 31 more bits, so ranges reach past 2^32 units
    const std::size_t lines = reader.byte() * 4u + reader.byte() % 4u;

    std::vector<uint32_t> path; // the last line and its ancestors
    for (std::size_t i = 0; i < lines; ++i) {
        const uint8_t climb = reader.byte();
        path.resize(path.empty() ? 0 : climb % (std::min<std::size_t>(path.size(), 8) + 1));
        const uint8_t pick = reader.byte();
        const std::string name =
            pick & 0x80 ? std::string(reader.bytes(pick % 5)) : std::string(kNames[pick % std::size(kNames)]);
        const std::size_t move = store.moveIndex(name);
        const int64_t total = readTotal(reader, spread, whole);
        if (move >= ComboStore::kMaxMoves || !store.append(path.empty() ? ComboStore::kNoParent : path.back(),
                                                           static_cast<uint16_t>(move), total))
            break;
        path.push_back(static_cast<uint32_t>(store.size() - 1));
    }

    for (const OrderKey key : {OrderKey::Total, OrderKey::Moves, OrderKey::Combo, OrderKey::Walk}) {
        for (const bool descending : {false, true})
            FUZZ_CHECK(OrderLines(store, {key, descending}) ==
                       reference::PlainOrder(store, {key, descending}));
    }

    LineFilter filter;
    filter.moves = reader.byte() % 11; // 10 moves: no line passes
    filter.move = static_cast<int>(reader.byte() % (store.moveCount() + 2)) - 1;
    filter.text = ShiftJisToUtf16(reader.bytes(reader.byte() % 7));
    for (unsigned excluded = reader.byte() % 3; excluded > 0; --excluded)
        filter.excluded.push_back(static_cast<int>(reader.byte() % (store.moveCount() + 2)) - 1);
    filter.maxRepeats = reader.byte() % 4;
    const std::vector<uint8_t> matches = MatchLines(store, filter);
    FUZZ_CHECK(matches.size() == store.size());
    const RankingCsv csv(store);
    for (uint32_t line = 0; line < store.size(); ++line) {
        FUZZ_CHECK((matches[line] != 0) == plainMatch(store, line, filter));
        FUZZ_CHECK(csv.comboText(line) == ShiftJisToUtf8(reference::ComboText(store, line).substr(1)));
    }
    return 0;
}
