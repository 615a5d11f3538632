#include "search/CompiledRules.h"

#include "search/PositionSource.h"

#include <stdexcept>
#include <unordered_map>

namespace zelkomo {

CompiledRules::CompiledRules(const ComboRules& rules, const std::vector<std::string>& moves)
    : m_moveCount(moves.size()), m_words((moves.size() + 63) / 64), m_names(moves) {
    if (moves.size() > UINT16_MAX)
        throw std::length_error("too many moves for the rules");
    std::unordered_map<std::string_view, std::vector<uint16_t>> ids;
    for (std::size_t i = 0; i < moves.size(); ++i)
        ids[moves[i]].push_back(static_cast<uint16_t>(i));
    const auto idsOf = [&](const std::string& name) -> const std::vector<uint16_t>& {
        static const std::vector<uint16_t> none;
        const auto found = ids.find(name);
        return found == ids.end() ? none : found->second;
    };
    const auto set = [](uint64_t* row, uint16_t index) { row[index >> 6U] |= uint64_t{1} << (index & 63U); };
    const auto fill = [&](uint64_t* row) {
        for (std::size_t b = 0; b < m_moveCount; ++b)
            set(row, static_cast<uint16_t>(b));
    };

    m_starts.assign(m_words, 0);
    if (rules.hasStarters) {
        m_any = true;
        for (const std::string& name : rules.starters) {
            for (const uint16_t id : idsOf(name))
                set(m_starts.data(), id);
        }
    } else {
        fill(m_starts.data());
    }

    m_follows.assign(m_words * m_moveCount, 0);
    std::vector<bool> bound(m_moveCount, false);    // named by a つながり: only its items follow
    std::vector<bool> followed(m_moveCount, false); // some move, of the list or not, may follow
    for (const RuleLink& link : rules.links) {
        for (const std::string& from : link.from) {
            for (const uint16_t a : idsOf(from)) {
                bound[a] = true;
                followed[a] = followed[a] || !link.moves.empty();
                m_any = true;
                for (const std::string& to : link.moves) {
                    for (const uint16_t b : idsOf(to))
                        set(m_follows.data() + std::size_t{a} * m_words, b);
                }
            }
        }
    }
    // A move ends the combo only when its つながり name no move at all, so that it still does when
    // the rules are made again over more moves.
    m_ends.assign(m_moveCount, false);
    for (std::size_t a = 0; a < m_moveCount; ++a) {
        if (!bound[a])
            fill(m_follows.data() + a * m_words);
        m_ends[a] = bound[a] && !followed[a];
    }

    // A limit binds only below the nine moves a combo can hold. One over none of the moves is kept,
    // so that the ids of the limits stay those of rules made again over more moves.
    std::vector<std::vector<uint16_t>> limitsOfMove(m_moveCount);
    for (const RuleLimit& limit : rules.limits) {
        if (limit.max >= static_cast<uint32_t>(kPositionCount))
            continue;
        const auto id = static_cast<uint16_t>(m_limitMax.size());
        for (const std::string& name : limit.moves) {
            for (const uint16_t move : idsOf(name))
                limitsOfMove[move].push_back(id);
        }
        m_limitMax.push_back(static_cast<uint8_t>(limit.max));
    }
    if (!m_limitMax.empty()) {
        m_any = true;
        m_limitStarts.reserve(m_moveCount + 1);
        for (const std::vector<uint16_t>& limits : limitsOfMove) {
            m_limitStarts.push_back(static_cast<uint32_t>(m_limitIds.size()));
            m_limitIds.insert(m_limitIds.end(), limits.begin(), limits.end());
        }
        m_limitStarts.push_back(static_cast<uint32_t>(m_limitIds.size()));
    }
}

bool CompiledRules::obeys(std::span<const uint16_t> combo) const {
    if (!m_any || combo.empty())
        return true;
    if (!starts(combo[0]))
        return false;
    for (std::size_t i = 1; i < combo.size(); ++i) {
        if (!follows(combo[i - 1], combo[i]))
            return false;
    }
    std::vector<std::size_t> counts(m_limitMax.size(), 0);
    for (const uint16_t move : combo) {
        for (const uint16_t limit : limitsOf(move)) {
            if (++counts[limit] > m_limitMax[limit])
                return false;
        }
    }
    return true;
}

int CompiledRules::idOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace zelkomo
