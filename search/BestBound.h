#pragma once

// The bound of the best search, apart from its walks: the positions of a set-up as the constraints
// leave them, and the most the positions still to come can add to a combo prefix. Used by
// BestSearch.cpp only.

#include "search/BestRepeats.h"
#include "search/BestSearch.h"
#include "search/CompiledRules.h"
#include "search/Damage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelkomo::best {

/// A move at a position as the search ranks it.
template <typename V> struct Choice {
    V value{};
    uint16_t move = 0;
    uint8_t index = 0; ///< the option's place at its position: the walk tries them in this order
    uint8_t group = 0; ///< the group of its move at its position
};

/// The best move a position may still take under the repeat limit, and the best other move, which
/// the position falls back on when the first is taken elsewhere.
template <typename V> struct Available {
    const Choice<V>* first = nullptr;
    const Choice<V>* second = nullptr;
};

/// The most a combo prefix can still reach under the constraints, in the type V that holds every
/// total and bound without overflow. A line's total is a sum of one value per position, so for a
/// prefix of d moves with total t and the required moves R still missing, the lines through its child
/// o (the option o at position d, of move m) reach at most
///
///     bound(o) = t + value(o) + rest(d, m)
///
/// where rest(d, m), the most positions d + 1.. can add after m, is
/// - under a repeat limit whose table is exact and no rules: the table's rest alone, restAfter(d + 1,
///   m), which takes the uses left and the required moves into account (see BestRepeats.h);
/// - otherwise the least of the parts that apply:
///       requiredRest   bestRest[d + 1][|R'|] - requiredLoss[d + 1][R'], R' = R less m: the most
///                      positions d + 1.. add, each with its best move, over every length that leaves
///                      room for the moves still missing, less the least those moves lose against
///                      the best ones, each where it loses least;
///       tableRest      under a repeat limit with a table: the table's rest, as above;
///       repeatsRest    under a repeat limit without an exact table, the least of two: the most
///                      when each position takes a move with uses left (restUnderRepeats), and the
///                      priced rest, the prices of the uses left after m plus, at each position, the
///                      most a move with uses left adds less its price (pricedRest; prices in
///                      makePrices());
///       rulesRest      under combo rules: ruleRest[d + 1][m], the most a line that the rules allow
///                      to go on from m can add.
///
/// A child is cut when it cannot reach the threshold; a node, besides, when no line through it can
/// meet the constraints at all (completes()). Each part is never below the best line through the
/// prefix, so neither is their least, and a search that cuts off below it stays exact.
///
/// It follows the combo so far: enter and leave each move as a walk takes and drops it.
template <typename V> class Bound {
public:
    using C = Choice<V>;

    /// rules are over the moves of moveNames, by index; none when they hold nothing.
    Bound(const std::vector<std::vector<BestSearch::Option>>& positions,
          const std::array<int32_t, kPositionCount>& rates, CalcMethod method,
          const std::vector<std::string>& moveNames, const BestConstraints& constraints,
          const CompiledRules& rules)
        : m_rules(rules), m_method(method), m_ruled(rules.any()) {
        prepare(positions, rates, moveNames, constraints);
    }

    /// False when no line can meet the constraints.
    bool possible() const { return m_possible; }
    /// The positions a line may reach, and the moves it has at least.
    int length() const { return m_length; }
    int shortest() const { return m_shortest; }
    /// The required moves as a mask of bits, and the bit of a move (0 when not required).
    uint32_t allRequired() const { return m_allRequired; }
    uint32_t requiredBit(uint16_t move) const { return m_requiredBit[move]; }
    /// The options of a position in walk order.
    const std::vector<C>& inTable(int position) const {
        return m_inTable[static_cast<std::size_t>(position)];
    }

    /// The most any line that meets the constraints can reach; false when no line can.
    bool mostOfAny(V& most) const {
        const std::size_t rest = bestRestAt(0, m_required);
        const std::size_t loss = requiredLossAt(0, m_allRequired);
        if (!m_possible || !m_bestRestOk[rest] || !m_requiredLossOk[loss])
            return false;
        most = m_bestRest[rest] - m_requiredLoss[loss];
        return true;
    }

    /// Whether move has no use left under the repeat limit.
    bool spent(uint16_t move) const { return m_maxRepeats > 0 && m_counts[move] >= m_maxRepeats; }
    void enter(uint16_t move) {
        ++m_counts[move];
        if (m_maxRepeats > 0) {
            m_priceOfUses -= m_price[move];
            if (!m_ruled && m_counts[move] == m_maxRepeats) // the groups are not taken under rules
                closeGroups(move);
        }
        if (m_repeatTable)
            m_state += m_repeats.weight(move);
        if (m_ruled) {
            m_rules.countMove(m_limitCounts.data(), move);
            m_combo[static_cast<std::size_t>(m_depth)] = move;
        }
        ++m_depth;
    }
    void leave(uint16_t move) {
        --m_depth;
        if (m_maxRepeats > 0) {
            m_priceOfUses += m_price[move];
            if (!m_ruled && m_counts[move] == m_maxRepeats)
                openGroups(move);
        }
        --m_counts[move];
        if (m_repeatTable)
            m_state -= m_repeats.weight(move);
        if (m_ruled)
            m_rules.uncountMove(m_limitCounts.data(), move);
    }

    /// Whether the combo follows rules.
    bool ruled() const { return m_ruled; }
    /// Whether no limit of the rules keeps the combo so far from taking move (always without rules).
    bool withinLimits(uint16_t move) const {
        return !m_ruled || m_rules.withinLimits(m_limitCounts.data(), move);
    }

    /// Under rules, the options of position d after the combo so far (d moves, entered) that the rules
    /// let start it or follow its last move, and from which a line can still be made; with the most
    /// any line through each can reach under the rules, less the total so far, highest first.
    struct Ruled {
        std::vector<C> options;
        std::vector<V> most;
        bool made = false;
    };
    const Ruled& ruledOptions(int d) {
        const std::size_t moves = m_counts.size();
        const std::size_t last = d == 0 ? moves : m_combo[static_cast<std::size_t>(d - 1)];
        Ruled& ruled = m_ruledOptions[static_cast<std::size_t>(d) * (moves + 1) + last];
        if (!ruled.made)
            makeRuled(d, last, ruled);
        return ruled;
    }

    /// What the children of a node at depth d share: the total so far, the required moves still
    /// missing, and the parts of the bound after a child that do not depend on which child it is.
    struct Node {
        V total{};
        V restOthers{};  ///< the first part of the min for a child that places no missing move
        V restMost{};    ///< the most the first part is for any child: where the options by value stop
        V restRepeats{}; ///< restUnderRepeats for a child whose move is no later position's best and
                         ///< that places no missing move
        uint32_t missing = 0;
        int depth = 0;
        int missingCount = 0;
        bool restOthersOk = false;
        bool restMostOk = false;
        bool restRepeatsOk = false;
        V pricedRest{}; ///< the priced bound's positions part, for the positions after a child
        bool pricedOk = false;
    };

    /// The node at depth d of the combo so far (its moves entered), with total and missing required
    /// moves.
    Node nodeAt(int d, V total, uint32_t missing) {
        if (m_maxRepeats > 0 && !m_repeatsExact)
            findAvailable(d);
        Node node;
        node.total = total;
        node.missing = missing;
        node.depth = d;
        node.missingCount = missing == 0 ? 0 : std::popcount(missing); // no library call for none
        const std::size_t rest = bestRestAt(d + 1, node.missingCount);
        const std::size_t loss = requiredLossAt(d + 1, missing);
        node.restOthersOk = m_bestRestOk[rest] && m_requiredLossOk[loss];
        node.restOthers = m_bestRest[rest] - m_requiredLoss[loss];
        node.restMostOk = node.restOthersOk;
        node.restMost = node.restOthers;
        // A child that places one of the missing moves.
        const std::size_t placed = bestRestAt(d + 1, std::max(node.missingCount - 1, 0));
        for (uint32_t left = missing; left != 0 && m_bestRestOk[placed]; left &= left - 1) {
            const uint32_t lowest = left & (~left + 1);
            const std::size_t q = requiredLossAt(d + 1, missing & ~lowest);
            if (!m_requiredLossOk[q])
                continue;
            const V most = m_bestRest[placed] - m_requiredLoss[q];
            if (!node.restMostOk || most > node.restMost)
                node.restMost = most;
            node.restMostOk = true;
        }
        if (m_maxRepeats > 0 && !m_repeatsExact) {
            node.restRepeatsOk = restUnderRepeats(d, node.missingCount, nullptr, node.restRepeats);
            node.pricedOk = pricedRest(d + 1, node.pricedRest);
        }
        if (m_repeatTable && node.restMostOk) {
            // No child's rest is above the rest after a move that is not counted, but for a child
            // that places a missing move, which then need not come later.
            V most{};
            const bool othersOk = m_repeats.rest(d + 1, m_state, m_counts, most);
            bool anyOk = othersOk;
            for (uint32_t left = missing; left != 0; left &= left - 1) {
                const uint16_t move = m_requiredMoves[static_cast<std::size_t>(std::countr_zero(left))];
                V placed{};
                // Only a move this position offers has a child that places it.
                if (offers(d, move) && m_repeats.restAfter(d + 1, m_state, move, m_counts, placed) &&
                    (!anyOk || placed > most)) {
                    most = placed;
                    anyOk = true;
                }
            }
            node.restOthersOk = node.restOthersOk && othersOk;
            node.restMostOk = anyOk;
            node.restMost = std::min(node.restMost, most);
        }
        // An exact table cuts each child that cannot make a line; otherwise the matching sees it.
        if (!m_repeatsExact && (m_maxRepeats > 0 || missing != 0) && node.restMostOk &&
            !completes(d, missing))
            node.restMostOk = node.restOthersOk = false;
        return node;
    }

    /// The options a child of node may take, best first: only the missing moves when every line
    /// through another move would lack one.
    const std::vector<C>& optionsOf(const Node& node) const {
        const auto d = static_cast<std::size_t>(node.depth);
        return node.restOthersOk ? m_byValue[d] : m_requiredByValue[d];
    }

    /// The most any line through the child of node that takes option can reach; false when no line
    /// through it meets the constraints.
    bool childBound(const Node& node, const C& option, V& bound) {
        V rest{};
        if (!restAfter(node, option.move, rest))
            return false;
        bound = node.total + option.value + rest;
        return true;
    }

    /// The most the positions after a child of node that takes move can add: a child's bound is its
    /// total and this, whichever of the move's options it is. False when no line through it meets
    /// the constraints.
    bool restAfter(const Node& node, uint16_t move, V& rest) {
        if (m_repeatsExact && !m_ruled) // the table is exact, below every other part
            return m_repeats.restAfter(node.depth + 1, m_state, move, m_counts, rest);
        int leftCount = node.missingCount;
        if ((m_requiredBit[move] & node.missing) != 0) {
            const uint32_t left = node.missing & ~m_requiredBit[move];
            leftCount -= 1;
            const std::size_t best = bestRestAt(node.depth + 1, leftCount);
            const std::size_t loss = requiredLossAt(node.depth + 1, left);
            if (!m_bestRestOk[best] || !m_requiredLossOk[loss])
                return false;
            rest = m_bestRest[best] - m_requiredLoss[loss];
        } else {
            if (!node.restOthersOk)
                return false;
            rest = node.restOthers;
        }
        if (m_repeatTable) {
            V most{};
            if (!m_repeats.restAfter(node.depth + 1, m_state, move, m_counts, most))
                return false;
            rest = std::min(rest, most);
        }
        if (m_maxRepeats > 0 && !m_repeatsExact) {
            // A child whose move is no position's best after it leaves the bound as it is.
            const bool takesBest = isFirstAfter(node.depth, move);
            V most = node.restRepeats;
            if (takesBest || leftCount != node.missingCount) {
                if (!restUnderRepeats(node.depth, leftCount, takesBest ? &move : nullptr, most))
                    return false;
            } else if (!node.restRepeatsOk) {
                return false;
            }
            rest = std::min(rest, most);
            if (!node.pricedOk)
                return false;
            // The child takes one use of its move: its price goes from the uses left.
            rest = std::min(rest, m_priceOfUses - m_price[move] + node.pricedRest);
        }
        if (m_ruled) {
            const std::size_t after = ruleRestAt(node.depth + 1, move);
            if (!m_ruleRestOk[after])
                return false;
            rest = std::min(rest, m_ruleRest[after]);
        }
        return true;
    }

    /// The options of a position a move at a time: under a repeat limit the search takes them so,
    /// which passes over a spent move's options at once and bounds each move's options by one rest.
    struct Group {
        uint16_t move = 0;
        uint32_t begin = 0; ///< its options in groupOptions(), best first
        uint32_t end = 0;
    };
    bool grouped() const { return m_maxRepeats > 0; }
    /// Whether a node at the last position bounds its children by their totals alone, its options a
    /// move at a time: under a repeat limit whose table is exact, no rules and no required moves, every
    /// length ends there, nothing comes after it and the only constraint left is a move's uses.
    bool lastIsPlain() const { return m_repeatsExact && !m_ruled && m_required == 0; }
    /// The groups of position p, by their best option (ties in walk order).
    const std::vector<Group>& groupsAt(int p) const { return m_groups[static_cast<std::size_t>(p)]; }
    const std::vector<C>& groupOptions(int p) const { return m_groupOptions[static_cast<std::size_t>(p)]; }
    /// The groups of position p whose move has uses left, a bit each by their places in groupsAt(p).
    using GroupBits = std::array<uint64_t, (kWazaTableSize + 63) / 64>;
    const GroupBits& openGroupsAt(int p) const { return m_open[static_cast<std::size_t>(p)]; }

private:
    V valueOf(int32_t rate, int32_t damage) const {
        if (m_method == CalcMethod::KeepFractions)
            return static_cast<V>(static_cast<V>(rate) * damage);
        return static_cast<V>(ScaleDamage(rate, damage));
    }

    /// The options each position keeps under the constraints, and the bounds' tables.
    void prepare(const std::vector<std::vector<BestSearch::Option>>& positions,
                 const std::array<int32_t, kPositionCount>& rates, const std::vector<std::string>& moveNames,
                 const BestConstraints& constraints) {
        const std::size_t moves = moveNames.size();
        std::unordered_map<std::string, uint16_t> moveOf;
        for (std::size_t move = 0; move < moves; ++move)
            moveOf.emplace(moveNames[move], static_cast<uint16_t>(move));
        std::vector<uint8_t> excluded(moves, 0);
        for (const std::string& name : constraints.excluded) {
            const auto found = moveOf.find(name);
            if (found != moveOf.end())
                excluded[found->second] = 1;
        }
        m_requiredBit.assign(moves, 0);
        for (const std::string& name : constraints.required) {
            const auto found = moveOf.find(name);
            if (found == moveOf.end()) {
                m_possible = false; // a move the set-up does not have
                return;
            }
            if (m_requiredBit[found->second] != 0)
                continue;
            if (m_required == kPositionCount) {
                m_possible = false; // more moves than a combo holds
                return;
            }
            m_requiredMoves[static_cast<std::size_t>(m_required)] = found->second;
            m_requiredBit[found->second] = uint32_t{1} << m_required++;
        }
        m_maxRepeats = constraints.maxRepeats > 0 && constraints.maxRepeats < kPositionCount
                           ? constraints.maxRepeats
                           : 0;
        m_counts.assign(moves, 0);
        m_used.assign(moves, 0);
        m_seen.assign(moves, 0);

        // A line ends at the first position without an allowed move, and at the longest combo allowed.
        const int longest = std::min<int>(constraints.maxMoves, static_cast<int>(positions.size()));
        for (int p = 0; p < longest; ++p) {
            std::vector<C> options;
            const std::vector<BestSearch::Option>& offered = positions[static_cast<std::size_t>(p)];
            for (std::size_t k = 0; k < offered.size(); ++k) {
                if (!excluded[offered[k].move]) {
                    options.push_back({valueOf(rates[static_cast<std::size_t>(p)], offered[k].damage),
                                       offered[k].move, static_cast<uint8_t>(k)});
                }
            }
            if (options.empty())
                break;
            m_inTable[static_cast<std::size_t>(p)] = options;
            std::stable_sort(options.begin(), options.end(),
                             [](const C& a, const C& b) { return a.value > b.value; });
            std::vector<uint16_t>& distinct = m_movesAt[static_cast<std::size_t>(p)];
            for (const C& option : options) {
                if (std::find(distinct.begin(), distinct.end(), option.move) == distinct.end()) {
                    distinct.push_back(option.move);
                    m_bestOfMove[static_cast<std::size_t>(p)].push_back(option.value);
                }
            }
            std::copy_if(options.begin(), options.end(),
                         std::back_inserter(m_requiredByValue[static_cast<std::size_t>(p)]),
                         [this](const C& option) { return m_requiredBit[option.move] != 0; });
            if (m_maxRepeats > 0)
                makeGroups(p, options);
            m_byValue[static_cast<std::size_t>(p)] = std::move(options);
            m_length = p + 1;
        }
        m_shortest = std::max(constraints.minMoves, 1);
        if (m_shortest > m_length) {
            m_possible = false;
            return;
        }
        makeBoundTables();
        if (m_ruled)
            makeRuleTables();
        if (m_maxRepeats > 0) {
            m_repeats = RepeatRest<V>(
                m_movesAt, m_bestOfMove, moves, m_length, m_shortest, m_maxRepeats,
                std::vector<uint16_t>(m_requiredMoves.begin(), m_requiredMoves.begin() + m_required));
            m_repeatTable = m_repeats.enabled();
            // The table is the whole of the repeat limit and the required moves, feasibility
            // included, and the prices are not needed.
            m_repeatsExact = m_repeatTable;
            if (m_repeatsExact)
                m_price.assign(moves, V{});
            else
                makePrices();
        }
    }

    /// The groups of position p from its options by value; each option learns its group.
    void makeGroups(int p, std::vector<C>& byValue) {
        const auto at = static_cast<std::size_t>(p);
        std::vector<Group>& groups = m_groups[at];
        std::vector<int> groupOf(m_counts.size(), -1);
        std::array<uint8_t, kWazaTableSize> groupOfIndex{};
        for (C& option : byValue) {
            int& group = groupOf[option.move];
            if (group < 0) {
                group = static_cast<int>(groups.size());
                groups.push_back({option.move, 0, 0});
            }
            option.group = static_cast<uint8_t>(group);
            groupOfIndex[option.index] = option.group;
            ++groups[option.group].end;
        }
        m_groupOf.resize(m_counts.size() * kPositionCount, 0);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            m_groupOf[at * m_counts.size() + groups[g].move] = static_cast<uint8_t>(g + 1);
            m_open[at][g / 64] |= uint64_t{1} << (g % 64);
        }
        uint32_t begin = 0;
        for (Group& group : groups) {
            const uint32_t size = group.end;
            group.begin = group.end = begin;
            begin += size;
        }
        std::vector<C>& grouped = m_groupOptions[at];
        grouped.resize(byValue.size());
        for (const C& option : byValue)
            grouped[groups[option.group].end++] = option;
        for (C& option : m_inTable[at])
            option.group = groupOfIndex[option.index];
    }

    /// A move's groups leave the open ones as its last use is taken at the position m_depth, and come
    /// back as it is given up there; only the positions after it are looked at while it is taken.
    void closeGroups(uint16_t move) {
        for (auto p = static_cast<std::size_t>(m_depth) + 1; p < static_cast<std::size_t>(m_length); ++p) {
            if (const uint8_t g = m_groupOf[p * m_counts.size() + move]; g != 0)
                m_open[p][(g - 1u) / 64] &= ~(uint64_t{1} << ((g - 1u) % 64));
        }
    }
    void openGroups(uint16_t move) {
        for (auto p = static_cast<std::size_t>(m_depth) + 1; p < static_cast<std::size_t>(m_length); ++p) {
            if (const uint8_t g = m_groupOf[p * m_counts.size() + move]; g != 0)
                m_open[p][(g - 1u) / 64] |= uint64_t{1} << ((g - 1u) % 64);
        }
    }

    /// The repeat limit priced (a bound by weak duality of the assignment of moves to positions): for
    /// any prices y >= 0 of the moves, the lines after a node reach at most
    ///     sum over moves of (uses left x y) + max over lengths of the sum over the positions of
    ///     max over the moves with uses left of (value - y).
    /// The prices are found once, at the start of the combo, by a few steps of the subgradient that
    /// lowers that bound; any prices keep it a bound, good ones make it tight.
    void makePrices() {
        const std::size_t moves = m_counts.size();
        m_price.assign(moves, V{});
        m_priceOfUses = V{};
        // The steps in doubles: the prices only need to be at least zero, not exact.
        std::vector<double> price(moves, 0.0);
        std::vector<double> kept(moves, 0.0);
        std::vector<int> demand(moves, 0);
        std::array<uint16_t, kPositionCount> chosen{};
        double spread = 0;
        double largest = 0; // the sum of the largest values in magnitude
        for (int p = 0; p < m_length; ++p) {
            const std::vector<V>& values = m_bestOfMove[static_cast<std::size_t>(p)];
            spread =
                std::max(spread, static_cast<double>(values.front()) - static_cast<double>(values.back()));
            largest += std::max(std::abs(static_cast<double>(values.front())),
                                std::abs(static_cast<double>(values.back())));
        }
        double lowest = 0;
        bool have = false;
        for (int step = 0; step < 64 && spread > 0; ++step) {
            double sum = 0;
            double most = 0;
            int longest = -1;
            for (int p = 0; p < m_length; ++p) {
                const auto at = static_cast<std::size_t>(p);
                double best = 0;
                for (std::size_t k = 0; k < m_movesAt[at].size(); ++k) {
                    const double value = static_cast<double>(m_bestOfMove[at][k]) - price[m_movesAt[at][k]];
                    if (k == 0 || value > best) {
                        best = value;
                        chosen[at] = m_movesAt[at][k];
                    }
                }
                sum += best;
                if (p + 1 >= m_shortest && (longest < 0 || sum > most)) {
                    most = sum;
                    longest = p + 1;
                }
            }
            if (longest < 0)
                return;
            double bound = most;
            for (std::size_t m = 0; m < moves; ++m)
                bound += m_maxRepeats * price[m];
            if (!have || bound < lowest) {
                have = true;
                lowest = bound;
                kept = price;
            }
            std::fill(demand.begin(), demand.end(), 0);
            for (int p = 0; p < longest; ++p)
                ++demand[chosen[static_cast<std::size_t>(p)]];
            // A move wanted by more positions than its uses costs more, one wanted by fewer less.
            const double size = spread / (2.0 + step);
            bool moved = false;
            for (std::size_t m = 0; m < moves; ++m) {
                const int excess = demand[m] - m_maxRepeats;
                const double next = std::clamp(price[m] + size * excess, 0.0, spread);
                moved = moved || next != price[m];
                price[m] = next;
            }
            if (!moved)
                break;
        }
        // Whole prices, and none where the bound could leave the range the search's values keep.
        double uses = 0;
        for (std::size_t m = 0; m < moves; ++m)
            uses += m_maxRepeats * std::floor(kept[m]);
        if (uses + largest > 0x1p60)
            return;
        for (std::size_t m = 0; m < moves; ++m) {
            m_price[m] = static_cast<V>(std::floor(kept[m]));
            m_priceOfUses += static_cast<V>(m_maxRepeats) * m_price[m];
        }
    }

    /// The positions part of the priced bound from position from on, with the uses of the combo so
    /// far taken; false when no length is left. Each position's moves come best first, so the first
    /// move without a price ends the look at a position.
    bool pricedRest(int from, V& rest) const {
        bool ok = from >= m_shortest;
        rest = V{};
        V sum{};
        for (int p = from; p < m_length; ++p) {
            const auto at = static_cast<std::size_t>(p);
            bool any = false;
            V best{};
            for (std::size_t k = 0; k < m_movesAt[at].size(); ++k) {
                const uint16_t move = m_movesAt[at][k];
                if (m_counts[move] >= m_maxRepeats)
                    continue;
                const V value = m_bestOfMove[at][k] - m_price[move];
                if (!any || value > best)
                    best = value;
                any = true;
                if (m_price[move] == V{})
                    break;
            }
            if (!any)
                break;
            sum += best;
            if (p + 1 >= m_shortest && (!ok || sum > rest)) {
                rest = sum;
                ok = true;
            }
        }
        return ok;
    }

    /// ruleRest[d][a]: the most positions d.. add after a move a at position d - 1, each move following
    /// the one before under the rules, over every length the line may end at; infeasible when no such
    /// length is left. The rules' limits, the repeat limit and the required moves are not looked at,
    /// so this is a bound, as the rest of the formula.
    void makeRuleTables() {
        const std::size_t moves = m_counts.size();
        const auto L = static_cast<std::size_t>(m_length);
        m_limitCounts.assign(m_rules.limitCount(), 0);
        m_ruleRest.assign((L + 1) * moves, {});
        m_ruleRestOk.assign((L + 1) * moves, 0);
        for (std::size_t d = L; d >= 1; --d) {
            for (const uint16_t before : m_movesAt[d - 1]) {
                bool ok = static_cast<int>(d) >= m_shortest;
                V most{};
                if (d < L) {
                    const std::vector<uint16_t>& next = m_movesAt[d];
                    for (std::size_t k = 0; k < next.size(); ++k) {
                        const std::size_t after = ruleRestAt(static_cast<int>(d) + 1, next[k]);
                        if (!m_ruleRestOk[after] || !m_rules.follows(before, next[k]))
                            continue;
                        const V reach = m_bestOfMove[d][k] + m_ruleRest[after];
                        if (!ok || reach > most)
                            most = reach;
                        ok = true;
                    }
                }
                m_ruleRest[ruleRestAt(static_cast<int>(d), before)] = most;
                m_ruleRestOk[ruleRestAt(static_cast<int>(d), before)] = ok;
            }
        }
        m_ruledOptions.assign(L * (moves + 1), {});
    }

    std::size_t ruleRestAt(int d, uint16_t move) const {
        return static_cast<std::size_t>(d) * m_counts.size() + move;
    }

    /// The options of position d after the move last (moves: the start of a combo).
    void makeRuled(int d, std::size_t last, Ruled& ruled) const {
        const bool first = last == m_counts.size();
        std::vector<std::pair<V, C>> keyed;
        for (const C& option : m_byValue[static_cast<std::size_t>(d)]) {
            const bool linked = first ? m_rules.starts(option.move)
                                      : m_rules.follows(static_cast<uint16_t>(last), option.move);
            const std::size_t rest = ruleRestAt(d + 1, option.move);
            if (linked && m_ruleRestOk[rest])
                keyed.emplace_back(option.value + m_ruleRest[rest], option);
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [most, option] : keyed) {
            ruled.options.push_back(option);
            ruled.most.push_back(most);
        }
        ruled.made = true;
    }

    /// The tables of the bound's first part, bestRest[d][m] and requiredLoss[d][mask] (see the
    /// class); an entry is infeasible when no length is left for the line, or a move of mask is at no
    /// position from d on.
    void makeBoundTables() {
        const int requiredStates = 1 << m_required;
        const auto L = static_cast<std::size_t>(m_length);
        std::array<V, kPositionCount> best{};
        for (std::size_t p = 0; p < L; ++p)
            best[p] = m_byValue[p].front().value;
        m_bestRestWidth = static_cast<std::size_t>(m_required) + 1;
        m_bestRest.assign((L + 1) * m_bestRestWidth, {});
        m_bestRestOk.assign((L + 1) * m_bestRestWidth, 0);
        for (int d = 0; d <= m_length; ++d) {
            for (int m = 0; m <= m_required; ++m) {
                V sum{};
                bool ok = false;
                V most{};
                for (int k = d; k <= m_length; ++k) {
                    if (k > d)
                        sum += best[static_cast<std::size_t>(k - 1)];
                    if (k >= m_shortest && k - d >= m && (!ok || sum > most)) {
                        most = sum;
                        ok = true;
                    }
                }
                m_bestRest[bestRestAt(d, m)] = most;
                m_bestRestOk[bestRestAt(d, m)] = ok;
            }
        }
        // The least loss of each required move from each position on.
        std::vector<std::vector<std::pair<bool, V>>> loss(
            static_cast<std::size_t>(m_required), std::vector<std::pair<bool, V>>(L + 1, {false, V{}}));
        for (std::size_t move = 0; move < m_requiredBit.size(); ++move) {
            if (m_requiredBit[move] == 0)
                continue;
            const auto bit = static_cast<std::size_t>(std::countr_zero(m_requiredBit[move]));
            for (std::size_t d = L; d-- > 0;) {
                std::pair<bool, V> least = loss[bit][d + 1];
                for (const C& option : m_byValue[d]) {
                    if (option.move == move) {
                        const V lost = best[d] - option.value;
                        if (!least.first || lost < least.second)
                            least = {true, lost};
                        break; // the first is the best of that move here
                    }
                }
                loss[bit][d] = least;
            }
        }
        m_requiredLoss.assign((L + 1) * static_cast<std::size_t>(requiredStates), {});
        m_requiredLossOk.assign((L + 1) * static_cast<std::size_t>(requiredStates), 0);
        for (std::size_t d = 0; d <= L; ++d) {
            for (int mask = 0; mask < requiredStates; ++mask) {
                V sum{};
                bool ok = true;
                for (int bit = 0; bit < m_required; ++bit) {
                    if ((mask >> bit & 1) != 0) {
                        const std::pair<bool, V>& lost = loss[static_cast<std::size_t>(bit)][d];
                        ok = ok && lost.first;
                        sum += lost.second;
                    }
                }
                m_requiredLoss[requiredLossAt(static_cast<int>(d), static_cast<uint32_t>(mask))] = sum;
                m_requiredLossOk[requiredLossAt(static_cast<int>(d), static_cast<uint32_t>(mask))] = ok;
            }
        }
        m_allRequired = static_cast<uint32_t>(requiredStates - 1);
    }

    std::size_t bestRestAt(int d, int m) const {
        return static_cast<std::size_t>(d) * m_bestRestWidth + static_cast<std::size_t>(m);
    }
    std::size_t requiredLossAt(int d, uint32_t mask) const {
        return (static_cast<std::size_t>(d) << m_required) + mask;
    }

    /// Whether a line can still be made from a node at depth d, its moves entered, with missing
    /// required moves to place: the positions d.. filled up to the shortest length allowed, each with
    /// a move it offers and every move within its uses left, and each missing move at a position of
    /// its own. Both matchings are found by augmenting paths; one that fills the positions and one
    /// that places the missing moves make one that does both (the Mendelsohn-Dulmage theorem), so
    /// the answer is exact, not a bound.
    bool completes(int d, uint32_t missing) {
        // Without a repeat limit every position fills, so one missing move needs only a position
        // from d on that offers it: where its loss is known.
        if (m_maxRepeats == 0 && (missing & (missing - 1)) == 0)
            return m_requiredLossOk[requiredLossAt(d, missing)] != 0;
        const int shortest = std::max(m_shortest, d + 1);
        // The positions from d on take moves one by one, as far as they can.
        int filled = d;
        for (; filled < m_length; ++filled) {
            if (++m_stamp == 0) { // the marks start again rather than meet an old one
                std::fill(m_seen.begin(), m_seen.end(), 0);
                m_stamp = 1;
            }
            if (!fill(d, filled))
                break;
        }
        for (int p = d; p < filled; ++p)
            --m_used[m_matchedMove[static_cast<std::size_t>(p)]];
        if (filled < shortest)
            return false;
        // Each missing move at a position of its own among those filled; the more positions, the
        // easier, so the longest prefix that fills is the one to try.
        std::array<int, kPositionCount> placedAt{};
        placedAt.fill(-1);
        for (uint32_t rest = missing; rest != 0; rest &= rest - 1) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(rest));
            std::array<uint8_t, kPositionCount> tried{};
            if (!place(bit, d, filled, placedAt, tried))
                return false;
        }
        return true;
    }

    /// Position p takes a move, another filled position giving its move up for another where it
    /// must; m_matchedMove[d, p) are the moves taken so far.
    bool fill(int d, int p) {
        for (const uint16_t move : m_movesAt[static_cast<std::size_t>(p)]) {
            if (m_seen[move] == m_stamp)
                continue;
            m_seen[move] = m_stamp;
            if (m_maxRepeats == 0 || m_counts[move] + m_used[move] < m_maxRepeats) {
                m_matchedMove[static_cast<std::size_t>(p)] = move;
                ++m_used[move];
                return true;
            }
            for (int q = d; q < p; ++q) {
                if (m_matchedMove[static_cast<std::size_t>(q)] != move)
                    continue;
                --m_used[move]; // q lets its use of move go and looks for another
                if (fill(d, q)) {
                    m_matchedMove[static_cast<std::size_t>(p)] = move;
                    ++m_used[move];
                    return true;
                }
                m_matchedMove[static_cast<std::size_t>(q)] = move;
                ++m_used[move];
            }
        }
        return false;
    }

    /// The missing required move of bit takes a position of [from, to) that offers it.
    bool place(std::size_t bit, int from, int to, std::array<int, kPositionCount>& placedAt,
               std::array<uint8_t, kPositionCount>& tried) const {
        for (int p = from; p < to; ++p) {
            const auto at = static_cast<std::size_t>(p);
            if (tried[at] != 0 || !offers(p, m_requiredMoves[bit]))
                continue;
            tried[at] = 1;
            if (placedAt[at] < 0 ||
                place(static_cast<std::size_t>(placedAt[at]), from, to, placedAt, tried)) {
                placedAt[at] = static_cast<int>(bit);
                return true;
            }
        }
        return false;
    }

    bool offers(int p, uint16_t move) const {
        const std::vector<uint16_t>& moves = m_movesAt[static_cast<std::size_t>(p)];
        return std::find(moves.begin(), moves.end(), move) != moves.end();
    }

    /// For the repeat limit: the best moves still allowed at each position after depth d.
    void findAvailable(int d) {
        std::array<Available<V>, kPositionCount>& row = m_available[static_cast<std::size_t>(d)];
        for (int p = d + 1; p < m_length; ++p) {
            Available<V> found;
            for (const C& option : m_byValue[static_cast<std::size_t>(p)]) {
                if (m_counts[option.move] >= m_maxRepeats)
                    continue;
                if (found.first == nullptr) {
                    found.first = &option;
                } else if (option.move != found.first->move) {
                    found.second = &option;
                    break;
                }
            }
            row[static_cast<std::size_t>(p)] = found;
        }
        FirstMoves& first = m_firstMoves[static_cast<std::size_t>(d)];
        first.count = 0;
        for (int p = d + 1; p < m_length; ++p) {
            const C* option = row[static_cast<std::size_t>(p)].first;
            if (option != nullptr && std::find(first.moves.begin(), first.moves.begin() + first.count,
                                               option->move) == first.moves.begin() + first.count)
                first.moves[static_cast<std::size_t>(first.count++)] = option->move;
        }
    }

    /// Whether move is the best one allowed at some position after depth d.
    bool isFirstAfter(int d, uint16_t move) const {
        const FirstMoves& first = m_firstMoves[static_cast<std::size_t>(d)];
        return std::find(first.moves.begin(), first.moves.begin() + first.count, move) !=
               first.moves.begin() + first.count;
    }

    /// The most the positions after a child of a node at depth d can add under the repeat limit, with
    /// missing required moves to place; childMove, when given, is the child's own move and so has one
    /// use fewer left. False when no length is left for the line.
    ///
    /// Each position takes the best move it may, but of the positions whose best is the same move,
    /// only as many as that move has uses left keep it, those that lose least by giving it up take
    /// the next best move instead. The limits of those next moves are not looked at, so this is an
    /// upper bound, not the best assignment.
    bool restUnderRepeats(int d, int missing, const uint16_t* childMove, V& most) const {
        const int next = d + 1;
        const int shortest = std::max(next + missing, m_shortest);
        bool ok = shortest <= next;
        most = V{};
        V sum{};
        // The positions that keep their best move: the move, and what giving it up would cost.
        struct Kept {
            uint16_t move;
            bool pinned; ///< no other move to fall back on
            V loss;
        };
        std::array<Kept, kPositionCount> kept{};
        int keptCount = 0;
        const std::array<Available<V>, kPositionCount>& row = m_available[static_cast<std::size_t>(d)];
        for (int p = next; p < m_length; ++p) {
            const Available<V>& at = row[static_cast<std::size_t>(p)];
            if (at.first == nullptr)
                break;
            const uint16_t move = at.first->move;
            int uses = m_maxRepeats - m_counts[move] - (childMove != nullptr && *childMove == move ? 1 : 0);
            if (uses <= 0) {
                if (at.second == nullptr)
                    break;
                sum += at.second->value;
            } else {
                const Kept here{move, at.second == nullptr,
                                at.second == nullptr ? V{} : at.first->value - at.second->value};
                int cheapest = -1; // the kept position of this move that loses least
                for (int k = 0; k < keptCount; ++k) {
                    const Kept& other = kept[static_cast<std::size_t>(k)];
                    if (other.move != move)
                        continue;
                    --uses;
                    if (cheapest < 0 ||
                        (!other.pinned && (kept[static_cast<std::size_t>(cheapest)].pinned ||
                                           other.loss < kept[static_cast<std::size_t>(cheapest)].loss)))
                        cheapest = k;
                }
                if (uses > 0) {
                    sum += at.first->value;
                    kept[static_cast<std::size_t>(keptCount++)] = here;
                } else {
                    Kept& other = kept[static_cast<std::size_t>(cheapest)];
                    const bool swap = here.pinned || (!other.pinned && here.loss > other.loss);
                    if (swap && other.pinned)
                        break; // more positions than uses, and none can give the move up
                    if (swap) {
                        sum += at.first->value - other.loss;
                        other = here;
                    } else {
                        sum += at.second->value;
                    }
                }
            }
            if (p + 1 >= shortest && (!ok || sum > most)) {
                most = sum;
                ok = true;
            }
        }
        return ok;
    }

    struct FirstMoves {
        std::array<uint16_t, kPositionCount> moves{};
        int count = 0;
    };

    // The members of V's alignment first, so that the others pack without padding.
    V m_priceOfUses{};       // the sum of the prices of the uses left, with the combo so far
    RepeatRest<V> m_repeats; // the exact rest under the repeat limit, where it has a table
    std::array<std::vector<C>, kPositionCount> m_byValue;         // best first, ties in walk order
    std::array<std::vector<C>, kPositionCount> m_inTable;         // walk order
    std::array<std::vector<C>, kPositionCount> m_requiredByValue; // the required moves' options
    std::array<std::vector<Group>, kPositionCount> m_groups;
    std::array<std::vector<C>, kPositionCount> m_groupOptions; // by group, best first in each
    std::vector<uint8_t> m_groupOf; // of each (position, move): its place in groupsAt + 1, 0 for none
    static_assert(kWazaTableSize < 255, "a group's place + 1 fits a byte");
    std::array<GroupBits, kPositionCount> m_open{};              // the groups whose move has uses left
    std::vector<uint32_t> m_requiredBit;                         // of each move; 0 when not required
    std::vector<uint8_t> m_counts;                               // of each move in the combo so far
    std::array<std::vector<uint16_t>, kPositionCount> m_movesAt; // each position's moves, once each
    std::array<std::vector<V>, kPositionCount> m_bestOfMove;     // and the best value of each there
    std::vector<V> m_price;                                      // of each move, under a repeat limit
    // Under rules: the moves of the combo so far, the moves of each limit among them, ruleRest, and
    // the options after each (position, last move), made when first asked for.
    const CompiledRules& m_rules;
    std::array<uint16_t, kPositionCount> m_combo{};
    std::vector<uint8_t> m_limitCounts;
    std::vector<V> m_ruleRest;
    std::vector<uint8_t> m_ruleRestOk;
    std::vector<Ruled> m_ruledOptions;
    int m_depth = 0;
    std::array<uint16_t, kPositionCount> m_requiredMoves{}; // the move of each required bit
    // The matching of completes(): the move each position takes, the uses it makes of each move,
    // and the moves an augmenting path has looked at (those marked with the current stamp).
    std::array<uint16_t, kPositionCount> m_matchedMove{};
    std::vector<uint8_t> m_used;
    std::vector<uint32_t> m_seen;
    uint32_t m_stamp = 0;
    std::vector<V> m_bestRest;
    std::vector<uint8_t> m_bestRestOk;
    std::vector<V> m_requiredLoss;
    std::vector<uint8_t> m_requiredLossOk;
    std::array<std::array<Available<V>, kPositionCount>, kPositionCount> m_available{};
    std::array<FirstMoves, kPositionCount> m_firstMoves{}; // the moves of each depth's first options
    std::size_t m_bestRestWidth = 1;
    const CalcMethod m_method;
    uint32_t m_allRequired = 0;
    int m_length = 0;
    int m_shortest = 1;
    int m_required = 0; // required moves, each a bit of a mask
    int m_maxRepeats = 0;
    uint32_t m_state = 0; // the combo so far as a state of m_repeats
    bool m_repeatTable = false;
    bool m_repeatsExact = false; // the table alone bounds the repeat limit and the required moves
    bool m_possible = true;
    const bool m_ruled;
};

} // namespace zelkomo::best
