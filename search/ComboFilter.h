#pragma once

#include "search/ComboStore.h"

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace zelkomo {

/// What a line must have to be shown; the parts combine, and a part left at its default takes every line.
struct LineFilter {
    int moves = 0;             ///< the number of moves in the combo, 1..9; 0 for any
    int move = -1;             ///< a move of the store's table the combo must contain; -1 for any
    std::u16string text;       ///< text the names of the combo must contain, without case; empty for any
    std::vector<int> excluded; ///< moves of the store's table the combo must not contain
    int maxRepeats = 0;        ///< the same move at most this many times in a combo; 0 for no limit

    bool takesEveryLine() const {
        return moves == 0 && move < 0 && text.empty() && excluded.empty() && maxRepeats <= 0;
    }
    friend bool operator==(const LineFilter&, const LineFilter&) = default;
};

/// One flag a line, 1 when the line is a row and passes the filter. The combo's text is its moves' names
/// decoded from Shift-JIS and joined by single spaces, so a match never starts inside a double-byte
/// character. Empty once stop is requested.
std::vector<uint8_t> MatchLines(const ComboStore& store, const LineFilter& filter,
                                const std::stop_token& stop = {});

/// The lines of order whose flag is set, in the same order.
std::vector<uint32_t> SelectLines(std::span<const uint32_t> order, std::span<const uint8_t> matches);

} // namespace zelkomo
