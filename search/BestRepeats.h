#pragma once

// The exact most the positions after a combo prefix can add under a repeat limit, for the bound of
// the best search. Used by BestBound.h only.

#include "search/PositionSource.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

namespace zelkomo::best {

/// R(e, c), the most positions e.. add when each move may come at most limit times in the whole
/// line, every required move comes at least once in it and the moves so far are counted in c, over
/// every length the line may end at; none when no length is left.
///
/// Some best line takes at each position p a required move or one of the limit-free top moves
/// there: of p's length best moves (distinct moves, by their best value at p), the other positions
/// of a line (length - 1 of them) use up at most length - 1, so one is left, not required since the
/// line has every required move, and it is worth at least any other move p takes that is not
/// required. So only the moves in some position's top list and the required moves (the tracked
/// moves) need counting, the others are never needed again, and R depends on the tracked moves'
/// counts alone: a state of a mixed radix number, one digit a tracked move. Each (e, state) is
/// worked out once, when first asked for.
///
/// Set-ups whose states would be too many (many tracked moves under a loose limit) get no table;
/// enabled() says so.
template <typename V> class RepeatRest {
public:
    /// At most this many states; a table is (length + 1) times as many entries.
    static constexpr uint64_t kMaxStates = uint64_t{1} << 16;

    RepeatRest() = default;

    /// movesAt[p] and bestAt[p]: the distinct moves of position p < length and the best value of each
    /// there; moves: the number of moves of the set-up; required: the moves every line must have.
    RepeatRest(const std::array<std::vector<uint16_t>, kPositionCount>& movesAt,
               const std::array<std::vector<V>, kPositionCount>& bestAt, std::size_t moves, int length,
               int shortest, int limit, std::vector<uint16_t> required)
        : m_required(std::move(required)), m_length(length), m_shortest(shortest), m_limit(limit) {
        const auto L = static_cast<std::size_t>(length);
        // Where positions tie, the move worth more over all positions comes first, so that positions
        // whose values only round apart pick the same moves.
        std::vector<double> overall(moves, 0.0);
        std::vector<int> offered(moves, 0);
        for (std::size_t p = 0; p < L; ++p) {
            for (std::size_t k = 0; k < movesAt[p].size(); ++k) {
                overall[movesAt[p][k]] += static_cast<double>(bestAt[p][k]);
                ++offered[movesAt[p][k]];
            }
        }
        std::vector<uint8_t> tracked(moves, 0);
        std::vector<uint16_t> trackedMoves;
        for (std::size_t p = 0; p < L; ++p) {
            std::vector<std::size_t> order(movesAt[p].size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            const std::size_t top = std::min(L, order.size());
            const auto before = [&](std::size_t a, std::size_t b) {
                if (bestAt[p][a] != bestAt[p][b])
                    return bestAt[p][a] > bestAt[p][b];
                const uint16_t ma = movesAt[p][a];
                const uint16_t mb = movesAt[p][b];
                return overall[ma] != overall[mb] ? overall[ma] > overall[mb] : ma < mb;
            };
            std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top), order.end(),
                              before);
            for (std::size_t k = 0; k < order.size(); ++k) {
                const uint16_t move = movesAt[p][order[k]];
                if (k >= top && std::find(m_required.begin(), m_required.end(), move) == m_required.end())
                    continue;
                m_top[p].push_back({bestAt[p][order[k]], move});
                if (tracked[move] == 0) {
                    tracked[move] = 1;
                    trackedMoves.push_back(move);
                }
            }
        }
        // U(e), the most positions e.. add with no limit and no required move: a bound on R(e, any
        // state) that lets work() pass over the moves that cannot beat the best found so far.
        m_upperOk[L] = length >= shortest;
        for (std::size_t e = L; e-- > 0;) {
            m_upperOk[e] = static_cast<int>(e) >= shortest;
            m_upper[e] = V{};
            if (!m_top[e].empty() && m_upperOk[e + 1]) {
                const V most = m_top[e].front().value; // the top moves come best first
                if (!m_upperOk[e] || most + m_upper[e + 1] > V{})
                    m_upper[e] = most + m_upper[e + 1];
                m_upperOk[e] = true;
            }
        }
        m_weight.assign(moves, 0);
        uint64_t states = 1;
        for (const uint16_t move : trackedMoves) {
            // A move is counted up to the limit, and at most once a position that offers it.
            const uint64_t digits = static_cast<uint64_t>(std::min(limit, offered[move])) + 1;
            if (states * digits > kMaxStates) {
                m_weight.clear();
                return;
            }
            m_weight[move] = static_cast<uint32_t>(states);
            states *= digits;
        }
        m_states = static_cast<std::size_t>(states);
        // Only the flags are cleared: a value is read once its cell is worked out, and a set-up with
        // many states works out a few of them, so the pages of the others are never touched.
        m_rest = std::make_unique_for_overwrite<V[]>((L + 1) * m_states);
        m_known.assign((L + 1) * m_states, 0);
    }

    bool enabled() const { return !m_weight.empty(); }

    /// What a use of move adds to a state: 0 for a move that is not tracked. A required move is
    /// tracked wherever a position offers it.
    uint32_t weight(uint16_t move) const { return m_weight[move]; }

    /// R(e, state), where counts holds the combo's count of each move (and so the state); counts is
    /// put back as it was. False when no length is left.
    bool rest(int e, uint32_t state, std::vector<uint8_t>& counts, V& most) {
        const std::size_t cell = cellOf(e, state);
        if (m_known[cell] == 0)
            work(e, state, counts);
        most = m_rest[cell];
        return m_known[cell] == 1;
    }

    /// R(e, the state with one more use of move), counts as for rest().
    bool restAfter(int e, uint32_t state, uint16_t move, std::vector<uint8_t>& counts, V& most) {
        const uint32_t after = state + m_weight[move];
        const std::size_t cell = cellOf(e, after);
        if (m_known[cell] == 0) {
            ++counts[move];
            work(e, after, counts);
            --counts[move];
        }
        most = m_rest[cell];
        return m_known[cell] == 1;
    }

private:
    struct Top {
        V value{};
        uint16_t move = 0;
    };

    std::size_t cellOf(int e, uint32_t state) const { return static_cast<std::size_t>(e) * m_states + state; }

    void work(int e, uint32_t state, std::vector<uint8_t>& counts) {
        // A line may end here once it is long enough and has every required move.
        bool ok = e >= m_shortest && std::all_of(m_required.begin(), m_required.end(),
                                                 [&](uint16_t move) { return counts[move] > 0; });
        V best{};
        if (e < m_length) {
            for (const Top& top : m_top[static_cast<std::size_t>(e)]) {
                // R(e + 1, any state) is at most U(e + 1): a move that cannot beat the best so far
                // even then is passed over, and the cells only it leads to are never worked out.
                if (counts[top.move] >= m_limit ||
                    (ok && (!m_upperOk[static_cast<std::size_t>(e) + 1] ||
                            top.value + m_upper[static_cast<std::size_t>(e) + 1] <= best)))
                    continue;
                V after{};
                if (restAfter(e + 1, state, top.move, counts, after) && (!ok || top.value + after > best)) {
                    best = top.value + after;
                    ok = true;
                }
            }
        }
        const std::size_t cell = cellOf(e, state);
        m_rest[cell] = best;
        m_known[cell] = ok ? 1 : 2;
    }

    std::array<std::vector<Top>, kPositionCount> m_top; // each position's top moves, best first
    std::array<V, kPositionCount + 1> m_upper{};        // U(e), where m_upperOk[e]
    std::array<bool, kPositionCount + 1> m_upperOk{};
    std::vector<uint16_t> m_required;
    std::vector<uint32_t> m_weight; // of each move's digit; empty when there is no table
    std::unique_ptr<V[]> m_rest;    // set where m_known is not 0
    std::vector<uint8_t> m_known;   // 0 not worked out yet, 1 a length is left, 2 none
    std::size_t m_states = 0;
    int m_length = 0;
    int m_shortest = 1;
    int m_limit = 0;
};

} // namespace zelkomo::best
