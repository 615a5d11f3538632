#include "search/ComboFilter.h"

#include "data/CaseFold.h"
#include "data/ShiftJis.h"
#include "search/Parts.h"

#include <algorithm>
#include <optional>

namespace zelkomo {

namespace {

std::u16string folded(std::u16string text) {
    for (char16_t& unit : text)
        unit = FoldCase(unit);
    return text;
}

/// Substring search over a combo's text, one move at a time: a KMP automaton whose state after a
/// line is kept per line, so a line continues from its parent's state with " " and its move's name.
/// The steps over a name are worked out once per (state, move).
class TextMatcher {
public:
    TextMatcher(const ComboStore& store, std::u16string pattern) : m_pattern(folded(std::move(pattern))) {
        const std::size_t length = m_pattern.size();
        m_fallback.assign(length, 0);
        for (std::size_t i = 1, k = 0; i < length; ++i) {
            while (k > 0 && m_pattern[i] != m_pattern[k])
                k = m_fallback[k - 1];
            if (m_pattern[i] == m_pattern[k])
                ++k;
            m_fallback[i] = static_cast<uint32_t>(k);
        }
        for (std::size_t move = 0; move < store.moveCount(); ++move)
            m_names.push_back(folded(ShiftJisToUtf16(store.moveName(move))));
        m_afterSpace.resize(length);
        for (uint32_t state = 0; state < length; ++state)
            m_afterSpace[state] = step(state, u' ');
        m_rows.resize(length);
    }

    /// A state with its hit flag in the low bit: (state << 1) | hit.
    uint32_t afterSpace(uint32_t state) const { return m_afterSpace[state]; }
    uint32_t afterName(uint32_t state, uint16_t move) {
        std::vector<uint32_t>& row = m_rows[state];
        if (row.empty())
            row.assign(m_names.size(), kUnknown);
        uint32_t& cell = row[move];
        if (cell == kUnknown) {
            uint32_t hit = 0;
            for (const char16_t unit : m_names[move]) {
                const uint32_t next = step(state, unit);
                state = next >> 1;
                hit |= next & 1;
            }
            cell = state << 1 | hit;
        }
        return cell;
    }

private:
    static constexpr uint32_t kUnknown = UINT32_MAX;

    /// One character: the next state, below the pattern's length, with the hit flag.
    uint32_t step(uint32_t state, char16_t unit) const {
        while (state > 0 && m_pattern[state] != unit)
            state = m_fallback[state - 1];
        if (m_pattern[state] == unit)
            ++state;
        if (state < m_pattern.size())
            return state << 1;
        return m_fallback[state - 1] << 1 | 1;
    }

    std::u16string m_pattern;
    std::vector<uint32_t> m_fallback; // length of the longest proper border of each prefix
    std::vector<std::u16string> m_names;
    std::vector<uint32_t> m_afterSpace;
    std::vector<std::vector<uint32_t>> m_rows; // per state, per move; filled on first use
};

} // namespace

std::vector<uint8_t> MatchLines(const ComboStore& store, const LineFilter& filter,
                                const std::stop_token& stop) {
    const std::size_t size = store.size();
    std::vector<uint8_t> matches(size);
    const bool byMove = filter.move >= 0;
    const bool byText = !filter.text.empty();
    const bool byRepeats = filter.maxRepeats > 0;
    if (byMove && static_cast<std::size_t>(filter.move) >= store.moveCount())
        return matches;
    std::vector<uint8_t> excluded(store.moveCount());
    bool byExcluded = false;
    for (const int move : filter.excluded) {
        if (move >= 0 && static_cast<std::size_t>(move) < excluded.size()) {
            excluded[static_cast<std::size_t>(move)] = 1;
            byExcluded = true;
        }
    }

    // What a line passes on to its children: it holds the move, its text holds the pattern, it holds
    // an excluded move, it holds a move more often than allowed.
    constexpr uint8_t kHasMove = 1;
    constexpr uint8_t kHasText = 2;
    constexpr uint8_t kHasExcluded = 4;
    constexpr uint8_t kTooMany = 8;
    constexpr uint8_t kRefused = kHasExcluded | kTooMany;
    std::vector<uint8_t> inherited(byMove || byText || byExcluded || byRepeats ? size : 0);
    std::vector<uint32_t> states(byText ? size : 0);
    std::optional<TextMatcher> matcher;
    if (byText)
        matcher.emplace(store, filter.text);
    const uint8_t wanted = (byMove ? kHasMove : 0) | (byText ? kHasText : 0);
    const bool tracked = !inherited.empty();

    for (std::size_t i = 0; i < size; ++i) {
        if (StopDue(i, 0, stop))
            return {};
        const StoredLine& line = store[i];
        const bool first = line.parent == ComboStore::kNoParent;
        uint8_t has = 0;
        if (tracked) {
            has = first ? 0 : inherited[line.parent];
            if (byMove && line.move == filter.move)
                has |= kHasMove;
            if (byExcluded && excluded[line.move])
                has |= kHasExcluded;
            if (byRepeats && !(has & kTooMany) && line.depth > filter.maxRepeats) {
                // Only the line's own move can have gone past the limit: count it up the chain.
                int count = 1;
                for (uint32_t up = line.parent; up != ComboStore::kNoParent && count <= filter.maxRepeats;
                     up = store[up].parent)
                    count += store[up].move == line.move;
                if (count > filter.maxRepeats)
                    has |= kTooMany;
            }
            if (byText && !(has & kHasText)) {
                uint32_t state = 0;
                uint32_t hit = 0;
                if (!first) {
                    const uint32_t next = matcher->afterSpace(states[line.parent]);
                    state = next >> 1;
                    hit = next & 1;
                }
                const uint32_t next = matcher->afterName(state, line.move);
                states[i] = next >> 1;
                if ((hit | (next & 1)) != 0)
                    has |= kHasText;
            }
            inherited[i] = has;
        }
        matches[i] = (filter.moves == 0 || line.depth == filter.moves) && (has & wanted) == wanted &&
                     (has & kRefused) == 0 && store.isRow(i);
    }
    return matches;
}

std::vector<uint32_t> SelectLines(std::span<const uint32_t> order, std::span<const uint8_t> matches) {
    std::size_t count = 0;
    for (const uint8_t match : matches)
        count += match;
    std::vector<uint32_t> lines;
    lines.reserve(count);
    for (const uint32_t line : order) {
        if (matches[line])
            lines.push_back(line);
    }
    return lines;
}

} // namespace zelkomo
