#pragma once

// Stores filled by hand, as a run would fill them, for the ranking's tests and benchmarks: a fixed
// starter and every candidate at each of the following positions, depth first.

#include "search/ComboStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace storefill {

struct Move {
    std::string name; ///< Shift-JIS bytes
    int32_t damage = 0;
};

inline constexpr std::array<int64_t, 9> kRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};

/// The walk of a starter and candidatePositions positions of candidates, cut at limit lines. Totals
/// are truncated per hit unless fractions are kept, as the two calculation methods do.
class WalkFill {
public:
    WalkFill(zelkomo::ComboStore& store, std::vector<Move> candidates, int candidatePositions,
             bool keepFractions)
        : m_store(store), m_candidates(std::move(candidates)), m_positions(candidatePositions),
          m_keepFractions(keepFractions) {
        m_store.setKeepsFractions(keepFractions);
    }

    void run(const Move& starter, std::size_t limit) {
        m_limit = limit;
        m_moves.clear();
        for (const Move& move : m_candidates)
            m_moves.push_back(static_cast<uint16_t>(m_store.moveIndex(move.name)));
        const int64_t total = scaled(0, starter.damage);
        const auto starterMove = static_cast<uint16_t>(m_store.moveIndex(starter.name));
        if (m_store.size() >= m_limit || !m_store.append(zelkomo::ComboStore::kNoParent, starterMove, total))
            return;
        step(static_cast<uint32_t>(m_store.size() - 1), 1, total);
    }

private:
    int64_t scaled(int position, int32_t damage) const {
        const int64_t exact = kRates[static_cast<std::size_t>(position)] * damage;
        return m_keepFractions ? exact : exact / 100 * 100;
    }

    void step(uint32_t parent, int position, int64_t total) {
        if (position > m_positions)
            return;
        for (std::size_t c = 0; c < m_candidates.size(); ++c) {
            if (m_store.size() >= m_limit)
                return;
            const int64_t next = total + scaled(position, m_candidates[c].damage);
            if (!m_store.append(parent, m_moves[c], next))
                return;
            step(static_cast<uint32_t>(m_store.size() - 1), position + 1, next);
        }
    }

    zelkomo::ComboStore& m_store;
    std::vector<Move> m_candidates;
    std::vector<uint16_t> m_moves;
    int m_positions;
    bool m_keepFractions;
    std::size_t m_limit = 0;
};

/// A line of a store made by hand: the line it extends (-1 for a first move), its move's name in
/// Shift-JIS and its total in hundredths.
struct HandLine {
    int parent = -1;
    std::string name;
    int64_t total = 0;
};

inline std::shared_ptr<zelkomo::ComboStore> handStore(const std::vector<HandLine>& lines,
                                                      bool keepFractions = false) {
    auto store = std::make_shared<zelkomo::ComboStore>();
    store->setKeepsFractions(keepFractions);
    for (const HandLine& line : lines) {
        const auto move = static_cast<uint16_t>(store->moveIndex(line.name));
        const uint32_t parent =
            line.parent < 0 ? zelkomo::ComboStore::kNoParent : static_cast<uint32_t>(line.parent);
        store->append(parent, move, line.total);
    }
    return store;
}

/// Candidates named "技1".."技N" in Shift-JIS, with damages 5 + k % 17, so many totals tie.
inline std::vector<Move> numberedCandidates(int count) {
    std::vector<Move> moves;
    for (int k = 1; k <= count; ++k)
        moves.push_back({"\x8B\x5A" + std::to_string(k), 5 + k % 17});
    return moves;
}

/// A starter and five positions of 26 candidates, as a large run makes them, cut at lines.
inline std::shared_ptr<zelkomo::ComboStore> largeRun(std::size_t lines, bool keepFractions = false) {
    auto store = std::make_shared<zelkomo::ComboStore>();
    WalkFill fill(*store, numberedCandidates(26), 5, keepFractions);
    fill.run({"\x8E\x6E\x93\xAE", 24}, lines);
    return store;
}

} // namespace storefill
