#pragma once

#include "search/ComboStore.h"

#include <cstdint>
#include <stop_token>
#include <vector>

namespace zelkomo {

/// What the lines of a run can be ordered by.
enum class OrderKey : uint8_t {
    Total, ///< the line's total
    Moves, ///< the number of moves in the combo
    Combo, ///< the moves' names, first move first, a shorter combo before the combos it begins
    Walk,  ///< the place in the walk
};

struct LineOrder {
    OrderKey key = OrderKey::Total;
    bool descending = true;

    friend bool operator==(const LineOrder&, const LineOrder&) = default;
};

/// The order a ranking opens in: highest total first.
inline constexpr LineOrder kDefaultOrder{OrderKey::Total, true};

/// Every row of the store (every line but those that are only prefixes), as indices, in the given
/// order; lines that tie keep their walk order in either direction. Returns an empty vector early once
/// stop is requested.
std::vector<uint32_t> OrderLines(const ComboStore& store, LineOrder order, const std::stop_token& stop = {});

/// For each move of the store, its place among the moves' names decoded from Shift-JIS; names that
/// decode to the same text share a place.
std::vector<uint32_t> MoveNameRanks(const ComboStore& store);

} // namespace zelkomo
