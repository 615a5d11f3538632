#pragma once

#include "search/CompiledRules.h"
#include "search/PositionSource.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelkomo {

/// An exact count of lines, of any size: a set-up of 200 candidates at nine positions makes about
/// 5.1 x 10^20 lines, past 64 bits. Held as 32-bit limbs, lowest first, without leading zero limbs.
class LineCount {
public:
    LineCount() = default;
    explicit LineCount(uint64_t value);

    LineCount& operator+=(const LineCount& other);
    LineCount& operator*=(uint32_t factor);

    bool isZero() const { return m_limbs.empty(); }
    /// The value when it fits 64 bits.
    std::optional<uint64_t> toUint64() const;
    /// The value as a double, rounded; for ratios such as the share of a run done.
    double toDouble() const;
    /// Decimal digits grouped by three with commas: "469,070,941".
    std::string groupedText() const;

    friend bool operator==(const LineCount&, const LineCount&) = default;
    friend std::strong_ordering operator<=>(const LineCount& a, const LineCount& b);

private:
    std::vector<uint32_t> m_limbs;
};

/// The lines a walk makes when the modes stay as given, exactly: from the starter on, a fixed position
/// adds one move to every combo so far, a candidate position wazaCount moves, and any other mode (or
/// an empty candidate table) ends the combos.
LineCount ExactLineCount(const std::array<int, kPositionCount>& modes, int wazaCount);

/// The lines a walk under rules makes when the modes stay as given, exactly, counted over states (the
/// row of what may follow the last move, and the moves of each limit so far) instead of over lines.
/// Candidates are the rules' moves 0 .. wazaCount - 1, in table order; fixedMoves[p] is the rules' id
/// of the move fixed at p, read where modes[p] is fixed. Without rules (rules.any() false) this is
/// ExactLineCount.
LineCount RuledLineCount(const std::array<int, kPositionCount>& modes, int wazaCount,
                         const CompiledRules& rules, const std::array<uint16_t, kPositionCount>& fixedMoves);

/// The same by names: the candidates' and the fixed moves' trimmed names (fixedMoves[p] read where
/// modes[p] is fixed); rules nullptr or empty for none.
LineCount RuledLineCount(const std::array<int, kPositionCount>& modes,
                         const std::vector<std::string>& candidates,
                         const std::array<std::string, kPositionCount>& fixedMoves, const ComboRules* rules);

} // namespace zelkomo
