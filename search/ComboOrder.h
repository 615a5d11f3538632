#pragma once

#include "search/ComboStore.h"

#include <cstdint>
#include <span>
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

/// The rank by total of the rows of a store: one more than the number of rows with a higher total,
/// so that equal totals share a rank (1, 2, 2, 4), whatever order the rows are shown in. The distinct
/// totals are kept, each with its rank; where they are so many that this would take more room than
/// a rank for each line (4 bytes a line), each line's rank instead.
class TotalRanks {
public:
    TotalRanks() = default;
    /// Ranks every row of store; rows, when given, are every row of store in the order by total
    /// (OrderLines with OrderKey::Total, either way), which saves sorting them. Empty once stop is
    /// requested.
    explicit TotalRanks(const ComboStore& store, std::span<const uint32_t> byTotal = {},
                        const std::stop_token& stop = {});

    /// The rank of a row of the store ranked; 0 for a total the store has no row with.
    std::size_t rankOf(const ComboStore& store, uint32_t line) const;
    /// The bytes held.
    std::size_t memoryBytes() const {
        return m_totals.capacity() * sizeof(ExactDamage) + (m_ranks.capacity() + m_lineRanks.capacity()) * 4;
    }

private:
    void rankInOrder(const ComboStore& store, std::span<const uint32_t> byTotal, bool descending,
                     const std::stop_token& stop);

    std::vector<ExactDamage> m_totals; // highest first
    std::vector<uint32_t> m_ranks;     // of each
    std::vector<uint32_t> m_lineRanks; // or each line's; 0 for a line that is not a row
};

/// For each move of the store, its place among the moves' names decoded from Shift-JIS; names that
/// decode to the same text share a place.
std::vector<uint32_t> MoveNameRanks(const ComboStore& store);

} // namespace zelkomo
