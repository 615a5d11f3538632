#pragma once

#include "data/ComboRules.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

/// A character's combo rules made ready for one search, over the moves the search knows: move i is
/// moves[i] of the list given (trimmed names; a name given twice is the same move at both ids).
/// Queries are a bit test or a short array read, made for the inner loop of a walk:
///
///   starts(m)        m may start a combo
///   follows(a, b)    b may come right after a
///   limitsOf(m)      the limits m counts toward; limit l lets a combo hold at most limitMax(l) of them
///
/// A combo obeys the rules when its first move starts, every next move follows the one before and no
/// limit is passed. Default-made, or made from rules that are empty(), there are no rules: any() is
/// false and everything is allowed. Limits no combo of nine moves can pass are left out of
/// limitCount(); the others keep their order, so rules made again over a longer list of moves keep
/// their limits' ids.
class CompiledRules {
public:
    CompiledRules() = default;
    CompiledRules(const ComboRules& rules, const std::vector<std::string>& moves);

    /// False when nothing is restricted: every query allows everything.
    bool any() const { return m_any; }
    std::size_t moveCount() const { return m_moveCount; }

    bool starts(uint16_t move) const { return !m_any || bit(m_starts.data(), move); }
    bool follows(uint16_t before, uint16_t after) const {
        return !m_any || bit(m_follows.data() + std::size_t{before} * m_words, after);
    }
    /// The row of follows(before, ·): bit b of word b / 64 tells whether b may follow.
    const uint64_t* followRow(uint16_t before) const {
        return m_follows.data() + std::size_t{before} * m_words;
    }
    /// True when the rules let no move at all follow move (its つながり have no items): the combo ends
    /// with it, over any list of moves.
    bool endsCombo(uint16_t move) const { return m_any && m_ends[move]; }
    /// The row of starts(·), laid out as followRow's.
    const uint64_t* startRow() const { return m_starts.data(); }
    /// Words in a row.
    std::size_t rowWords() const { return m_words; }

    std::size_t limitCount() const { return m_limitMax.size(); }
    /// At most this many moves of limit l in a combo (less than kPositionCount).
    uint8_t limitMax(std::size_t limit) const { return m_limitMax[limit]; }
    /// The limits move counts toward, ascending.
    std::span<const uint16_t> limitsOf(uint16_t move) const {
        if (!m_any || m_limitStarts.empty())
            return {};
        return {m_limitIds.data() + m_limitStarts[move], m_limitIds.data() + m_limitStarts[move + 1]};
    }

    /// Whether a combo may take move after the moves counted in counts (one per limit): no limit of
    /// move is full yet.
    bool withinLimits(const uint8_t* counts, uint16_t move) const {
        for (const uint16_t limit : limitsOf(move)) {
            if (counts[limit] >= m_limitMax[limit])
                return false;
        }
        return true;
    }
    /// Counts move in counts, or takes it out again.
    void countMove(uint8_t* counts, uint16_t move) const {
        for (const uint16_t limit : limitsOf(move))
            ++counts[limit];
    }
    void uncountMove(uint8_t* counts, uint16_t move) const {
        for (const uint16_t limit : limitsOf(move))
            --counts[limit];
    }

    /// Whether the combo of these moves, first move first, obeys the rules; the empty combo does.
    bool obeys(std::span<const uint16_t> combo) const;

    /// The id of a move by its trimmed name: the first index of the list holding it, or -1.
    int idOf(std::string_view name) const;

private:
    static bool bit(const uint64_t* row, uint16_t index) { return (row[index >> 6U] >> (index & 63U)) & 1U; }

    bool m_any = false;
    std::size_t m_moveCount = 0;
    std::size_t m_words = 0;
    std::vector<uint64_t> m_starts;      // one row
    std::vector<uint64_t> m_follows;     // a row per move
    std::vector<bool> m_ends;            // per move: nothing may follow it
    std::vector<uint8_t> m_limitMax;     // per limit
    std::vector<uint32_t> m_limitStarts; // per move, then the end: where its limits begin in m_limitIds
    std::vector<uint16_t> m_limitIds;    // the limits of each move, one move after another
    std::vector<std::string> m_names;    // the moves as given
};

} // namespace zelkomo
