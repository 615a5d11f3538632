#include "search/LineCount.h"

#include <algorithm>
#include <map>
#include <span>
#include <tuple>

namespace zelkomo {

namespace {

constexpr unsigned kLimbBits = 32;
constexpr uint64_t kLimbMask = UINT32_MAX;

} // namespace

LineCount::LineCount(uint64_t value) {
    for (; value != 0; value >>= kLimbBits)
        m_limbs.push_back(static_cast<uint32_t>(value & kLimbMask));
}

LineCount& LineCount::operator+=(const LineCount& other) {
    if (m_limbs.size() < other.m_limbs.size())
        m_limbs.resize(other.m_limbs.size(), 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < m_limbs.size(); ++i) {
        const uint64_t sum = uint64_t{m_limbs[i]} + (i < other.m_limbs.size() ? other.m_limbs[i] : 0) + carry;
        m_limbs[i] = static_cast<uint32_t>(sum & kLimbMask);
        carry = sum >> kLimbBits;
    }
    if (carry != 0)
        m_limbs.push_back(static_cast<uint32_t>(carry));
    return *this;
}

LineCount& LineCount::operator*=(uint32_t factor) {
    if (factor == 0) {
        m_limbs.clear();
        return *this;
    }
    uint64_t carry = 0;
    for (uint32_t& limb : m_limbs) {
        const uint64_t product = uint64_t{limb} * factor + carry;
        limb = static_cast<uint32_t>(product & kLimbMask);
        carry = product >> kLimbBits;
    }
    if (carry != 0)
        m_limbs.push_back(static_cast<uint32_t>(carry));
    return *this;
}

std::optional<uint64_t> LineCount::toUint64() const {
    if (m_limbs.size() > 2)
        return std::nullopt;
    uint64_t value = 0;
    for (std::size_t i = m_limbs.size(); i > 0; --i)
        value = value << kLimbBits | m_limbs[i - 1];
    return value;
}

double LineCount::toDouble() const {
    double value = 0;
    for (std::size_t i = m_limbs.size(); i > 0; --i)
        value = value * 4294967296.0 + m_limbs[i - 1];
    return value;
}

std::string LineCount::groupedText() const {
    // Divides by 1000 again and again; each remainder is the next group of three digits.
    std::vector<uint32_t> rest = m_limbs;
    std::vector<uint32_t> groups;
    while (!rest.empty()) {
        uint64_t remainder = 0;
        for (std::size_t i = rest.size(); i > 0; --i) {
            const uint64_t part = remainder << kLimbBits | rest[i - 1];
            rest[i - 1] = static_cast<uint32_t>(part / 1000);
            remainder = part % 1000;
        }
        groups.push_back(static_cast<uint32_t>(remainder));
        while (!rest.empty() && rest.back() == 0)
            rest.pop_back();
    }
    if (groups.empty())
        return "0";
    std::string text = std::to_string(groups.back());
    for (std::size_t i = groups.size() - 1; i > 0; --i) {
        const std::string digits = std::to_string(groups[i - 1]);
        text += ',';
        text.append(3 - digits.size(), '0');
        text += digits;
    }
    return text;
}

std::strong_ordering operator<=>(const LineCount& a, const LineCount& b) {
    if (a.m_limbs.size() != b.m_limbs.size())
        return a.m_limbs.size() <=> b.m_limbs.size();
    for (std::size_t i = a.m_limbs.size(); i > 0; --i) {
        if (a.m_limbs[i - 1] != b.m_limbs[i - 1])
            return a.m_limbs[i - 1] <=> b.m_limbs[i - 1];
    }
    return std::strong_ordering::equal;
}

namespace {

__extension__ typedef unsigned __int128 Lines128;

LineCount countOf(Lines128 value) {
    LineCount count(static_cast<uint64_t>(value >> 64U));
    count *= 65536;
    count *= 65536;
    count *= 65536;
    count *= 65536;
    count += LineCount(static_cast<uint64_t>(value));
    return count;
}

void addTimes(Lines128& sum, const Lines128& value, uint32_t factor) {
    sum += value * factor;
}

void addTimes(LineCount& sum, const LineCount& value, uint32_t factor) {
    LineCount product = value;
    product *= factor;
    sum += product;
}

LineCount countOf(const LineCount& value) {
    return value;
}

/// Moves that lead to the same states: the same row of what may follow them, the same limits, and
/// followed by the same rows.
struct MoveKind {
    uint16_t row = 0;             // the class of what may follow it
    std::vector<uint16_t> limits; // the limits it counts toward
    std::vector<bool> followsRow; // whether it may follow a move of each row class
    uint32_t moves = 0;           // the candidates of this kind
};

/// The count over states: a state is the class of the last move's row and how many moves of each
/// limit the combo holds; each position takes every state on by every kind of move it may take.
template <typename Count>
LineCount countOverStates(const std::array<int, kPositionCount>& modes, uint32_t candidates,
                          const CompiledRules& rules,
                          const std::array<uint16_t, kPositionCount>& fixedMoves) {
    const std::size_t words = rules.rowWords();
    // Rows by content: class 0 is the start row, which stands before the first move.
    std::map<std::vector<uint64_t>, uint16_t> rowClasses;
    std::vector<const uint64_t*> rowOfClass;
    const auto classOf = [&](const uint64_t* row) {
        const auto [at, added] = rowClasses.emplace(std::vector<uint64_t>(row, row + words),
                                                    static_cast<uint16_t>(rowOfClass.size()));
        if (added)
            rowOfClass.push_back(row);
        return at->second;
    };
    classOf(rules.startRow());
    std::vector<uint16_t> used; // the moves the positions may take
    for (uint32_t c = 0; c < candidates; ++c)
        used.push_back(static_cast<uint16_t>(c));
    for (std::size_t p = 0; p < modes.size(); ++p) {
        if (modes[p] == ModeFixed)
            used.push_back(fixedMoves[p]);
    }
    std::vector<uint16_t> moveRow(rules.moveCount(), 0);
    for (const uint16_t move : used)
        moveRow[move] = classOf(rules.followRow(move));
    const auto bitOf = [](const uint64_t* row, uint16_t move) {
        return ((row[move >> 6U] >> (move & 63U)) & 1U) != 0;
    };
    const auto kindOf = [&](uint16_t move) {
        MoveKind kind;
        kind.row = moveRow[move];
        const std::span<const uint16_t> limits = rules.limitsOf(move);
        kind.limits.assign(limits.begin(), limits.end());
        for (const uint64_t* row : rowOfClass)
            kind.followsRow.push_back(bitOf(row, move));
        kind.moves = 1;
        return kind;
    };
    std::vector<MoveKind> candidateKinds;
    {
        std::map<std::tuple<uint16_t, std::vector<uint16_t>, std::vector<bool>>, std::size_t> kinds;
        for (uint32_t c = 0; c < candidates; ++c) {
            MoveKind kind = kindOf(static_cast<uint16_t>(c));
            const auto [at, added] =
                kinds.emplace(std::tuple(kind.row, kind.limits, kind.followsRow), candidateKinds.size());
            if (added)
                candidateKinds.push_back(std::move(kind));
            else
                ++candidateKinds[at->second].moves;
        }
    }

    // A state's key: its row class in two bytes, then the count of each limit.
    const std::size_t limitCount = rules.limitCount();
    std::map<std::string, Count> states;
    states.emplace(std::string(2 + limitCount, '\0'), Count(1));
    Count lines(0);
    for (std::size_t p = 0; p < modes.size() && !states.empty(); ++p) {
        std::vector<MoveKind> fixedKind;
        const std::vector<MoveKind>* kinds = &candidateKinds;
        if (modes[p] == ModeFixed) {
            fixedKind.push_back(kindOf(fixedMoves[p]));
            kinds = &fixedKind;
        } else if (modes[p] != ModeCandidates || candidates == 0) {
            break;
        }
        std::map<std::string, Count> next;
        for (const auto& [key, count] : states) {
            const uint16_t row = static_cast<uint16_t>(static_cast<unsigned char>(key[0]) |
                                                       static_cast<unsigned char>(key[1]) << 8U);
            for (const MoveKind& kind : *kinds) {
                if (!kind.followsRow[row])
                    continue;
                std::string to = key;
                bool within = true;
                for (const uint16_t limit : kind.limits) {
                    unsigned char& held = reinterpret_cast<unsigned char&>(to[2 + limit]);
                    if (held >= rules.limitMax(limit)) {
                        within = false;
                        break;
                    }
                    ++held;
                }
                if (!within)
                    continue;
                to[0] = static_cast<char>(kind.row & 0xFFU);
                to[1] = static_cast<char>(kind.row >> 8U);
                addTimes(next[to], count, kind.moves);
                addTimes(lines, count, kind.moves);
            }
        }
        states = std::move(next);
    }
    return countOf(lines);
}

} // namespace

namespace {

/// The lines of every combo the modes make, with the given number of moves at a candidate position.
template <typename Count>
LineCount countEveryCombo(const std::array<int, kPositionCount>& modes, uint32_t moves) {
    Count combos(1); // combos reaching the position, each adding one line per move it takes
    Count lines(0);
    for (const int mode : modes) {
        const uint32_t taken = mode == ModeFixed ? 1 : mode == ModeCandidates ? moves : 0;
        if (taken == 0)
            break;
        combos *= taken;
        lines += combos;
    }
    return countOf(lines);
}

} // namespace

LineCount ExactLineCount(const std::array<int, kPositionCount>& modes, int wazaCount) {
    const auto moves = static_cast<uint32_t>(std::max(wazaCount, 0));
    // 128 bits hold the lines of up to 8,192 moves a position: 9 * 8192^9 < 2^121.
    if (moves <= 8192)
        return countEveryCombo<Lines128>(modes, moves);
    return countEveryCombo<LineCount>(modes, moves);
}

LineCount RuledLineCount(const std::array<int, kPositionCount>& modes, int wazaCount,
                         const CompiledRules& rules, const std::array<uint16_t, kPositionCount>& fixedMoves) {
    if (!rules.any())
        return ExactLineCount(modes, wazaCount);
    const auto candidates =
        static_cast<uint32_t>(std::clamp<int64_t>(wazaCount, 0, static_cast<int64_t>(rules.moveCount())));
    // 128 bits hold the lines of up to 4,096 candidates at nine positions: 9 * 4096^9 < 2^112.
    if (candidates <= 4096)
        return countOverStates<Lines128>(modes, candidates, rules, fixedMoves);
    return countOverStates<LineCount>(modes, candidates, rules, fixedMoves);
}

LineCount RuledLineCount(const std::array<int, kPositionCount>& modes,
                         const std::vector<std::string>& candidates,
                         const std::array<std::string, kPositionCount>& fixedMoves, const ComboRules* rules) {
    if (!rules || rules->empty())
        return ExactLineCount(modes, static_cast<int>(candidates.size()));
    std::vector<std::string> moves = candidates;
    std::array<uint16_t, kPositionCount> fixedIds{};
    for (std::size_t p = 0; p < fixedMoves.size(); ++p) {
        fixedIds[p] = static_cast<uint16_t>(moves.size());
        moves.push_back(fixedMoves[p]);
    }
    return RuledLineCount(modes, static_cast<int>(candidates.size()), CompiledRules(*rules, moves), fixedIds);
}

} // namespace zelkomo
