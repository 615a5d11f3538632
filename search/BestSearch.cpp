#include "search/BestSearch.h"

#include "data/MoveData.h"
#include "search/ComboOrder.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

namespace zelkomo {

namespace {

__extension__ typedef __int128 Wide;

constexpr uint64_t kStopCheckNodes = 4096;
constexpr uint64_t kProgressNodes = 65536;
constexpr uint32_t kUnstored = UINT32_MAX;

template <typename V> V absolute(V value) {
    return value < 0 ? -value : value;
}

/// A move at a position as the search ranks it.
template <typename V> struct Choice {
    V value{};
    uint16_t move = 0;
    uint8_t index = 0; ///< the option's place at its position: the walk tries them in this order
};

/// The first move of a position still allowed under the repeat limit, and the first one after it
/// that is another move, for when the first reaches its limit.
template <typename V> struct Available {
    const Choice<V>* first = nullptr;
    const Choice<V>* second = nullptr;
};

/// One run of the search, in the type V that holds every total and bound without overflow: the
/// truncated sums and small exact sums in 64 bits, exact sums of huge hits in 128.
///
/// Phase 1 walks the combo tree with the best moves first and keeps the highest totals met, about
/// count of them, so the lowest kept rises and cuts off more and more of the tree; it ends with T, the
/// count-th highest total, and how many lines are above it. Phase 2 walks the tree in walk order,
/// where only subtrees that can reach T are entered, and keeps every line above T and the first lines
/// at T, as many as are wanted: the best lines, with ties already in walk order.
template <typename V> class Engine {
public:
    Engine(const std::vector<std::vector<BestSearch::Option>>& positions,
           const std::array<int32_t, kPositionCount>& rates, CalcMethod method,
           const std::vector<std::string>& moveNames, const BestConstraints& constraints, std::size_t count,
           const std::stop_token& stop, const BestProgressReport& progress)
        : m_moveNames(moveNames), m_stop(stop), m_progress(progress), m_count(count), m_method(method) {
        prepare(positions, rates, constraints);
    }

    BestLines run() {
        BestLines result;
        result.store = std::make_shared<ComboStore>();
        ComboStore& store = *result.store;
        store.setLimit(kUnstored);
        store.setKeepsFractions(m_method == CalcMethod::KeepFractions);
        for (const std::string& name : m_moveNames)
            store.moveIndex(name);
        if (m_possible && m_count > 0) {
            findThreshold();
            if (!m_stopped) {
                m_store = &store;
                keepLines();
            }
        }
        if (!m_stopped)
            result.ranked = OrderLines(store, kDefaultOrder, m_stop);
        if (m_stopped || m_stop.stop_requested())
            return {BestStatus::Cancelled, nullptr, {}};
        return result;
    }

private:
    using C = Choice<V>;

    V valueOf(int32_t rate, int32_t damage) const {
        if (m_method == CalcMethod::KeepFractions)
            return static_cast<V>(static_cast<V>(rate) * damage);
        return static_cast<V>(ScaleDamage(rate, damage));
    }

    /// The options each position keeps under the constraints, and the bounds' tables.
    void prepare(const std::vector<std::vector<BestSearch::Option>>& positions,
                 const std::array<int32_t, kPositionCount>& rates, const BestConstraints& constraints) {
        const std::size_t moves = m_moveNames.size();
        std::unordered_map<std::string, uint16_t> moveOf;
        for (std::size_t move = 0; move < moves; ++move)
            moveOf.emplace(m_moveNames[move], static_cast<uint16_t>(move));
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
            m_requiredBit[found->second] = uint32_t{1} << m_required++;
        }
        m_maxRepeats = constraints.maxRepeats > 0 && constraints.maxRepeats < kPositionCount
                           ? constraints.maxRepeats
                           : 0;
        m_counts.assign(moves, 0);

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
            std::copy_if(options.begin(), options.end(),
                         std::back_inserter(m_requiredByValue[static_cast<std::size_t>(p)]),
                         [this](const C& option) { return m_requiredBit[option.move] != 0; });
            m_byValue[static_cast<std::size_t>(p)] = std::move(options);
            m_length = p + 1;
        }
        m_shortest = std::max(constraints.minMoves, 1);
        if (m_shortest > m_length) {
            m_possible = false;
            return;
        }
        makeBoundTables();
    }

    /// m_ext[d][m]: the most positions d.. can add to a line that still has m required moves to place,
    /// over every length the line may end at (infeasible when none is left). m_penalty[d][mask]: the
    /// least the required moves of mask lose against the best move, each at the position from d on
    /// where it loses least.
    void makeBoundTables() {
        const int requiredStates = 1 << m_required;
        const auto L = static_cast<std::size_t>(m_length);
        std::array<V, kPositionCount> best{};
        for (std::size_t p = 0; p < L; ++p)
            best[p] = m_byValue[p].front().value;
        m_extWidth = static_cast<std::size_t>(m_required) + 1;
        m_ext.assign((L + 1) * m_extWidth, {});
        m_extOk.assign((L + 1) * m_extWidth, 0);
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
                m_ext[extAt(d, m)] = most;
                m_extOk[extAt(d, m)] = ok;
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
        m_penalty.assign((L + 1) * static_cast<std::size_t>(requiredStates), {});
        m_penaltyOk.assign((L + 1) * static_cast<std::size_t>(requiredStates), 0);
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
                m_penalty[penaltyAt(static_cast<int>(d), static_cast<uint32_t>(mask))] = sum;
                m_penaltyOk[penaltyAt(static_cast<int>(d), static_cast<uint32_t>(mask))] = ok;
            }
        }
        m_allRequired = static_cast<uint32_t>(requiredStates - 1);
    }

    std::size_t extAt(int d, int m) const {
        return static_cast<std::size_t>(d) * m_extWidth + static_cast<std::size_t>(m);
    }
    std::size_t penaltyAt(int d, uint32_t mask) const {
        return (static_cast<std::size_t>(d) << m_required) + mask;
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
    bool availableExtension(int d, int missing, const uint16_t* childMove, V& most) const {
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

    /// What the children of a node at depth d share: the total so far, the required moves still
    /// missing, and the most the positions after a child can add, for a child that places none of
    /// them (plain) and for any child (loose).
    struct Node {
        V total{};
        V plain{};
        V loose{};
        V available{}; ///< under the repeat limit, for a child that fills no move it is best at after
                       ///< it and places no required move
        uint32_t missing = 0;
        int depth = 0;
        int missingCount = 0;
        bool plainOk = false;
        bool looseOk = false;
        bool availableOk = false;
    };

    Node nodeAt(int d, V total, uint32_t missing) const {
        Node node;
        node.total = total;
        node.missing = missing;
        node.depth = d;
        node.missingCount = std::popcount(missing);
        const std::size_t plain = extAt(d + 1, node.missingCount);
        const std::size_t penalty = penaltyAt(d + 1, missing);
        node.plainOk = m_extOk[plain] && m_penaltyOk[penalty];
        node.plain = m_ext[plain] - m_penalty[penalty];
        node.looseOk = node.plainOk;
        node.loose = node.plain;
        // A child that places one of the missing moves.
        const std::size_t placed = extAt(d + 1, std::max(node.missingCount - 1, 0));
        for (uint32_t rest = missing; rest != 0 && m_extOk[placed]; rest &= rest - 1) {
            const uint32_t lowest = rest & (~rest + 1);
            const std::size_t q = penaltyAt(d + 1, missing & ~lowest);
            if (!m_penaltyOk[q])
                continue;
            const V most = m_ext[placed] - m_penalty[q];
            if (!node.looseOk || most > node.loose)
                node.loose = most;
            node.looseOk = true;
        }
        if (m_maxRepeats > 0)
            node.availableOk = availableExtension(d, node.missingCount, nullptr, node.available);
        return node;
    }

    /// The options a child of node may take, best first: only the missing moves when every line
    /// through another move would lack one.
    const std::vector<C>& optionsOf(const Node& node) const {
        const auto d = static_cast<std::size_t>(node.depth);
        return node.plainOk ? m_byValue[d] : m_requiredByValue[d];
    }

    /// The most any line through the child of node that takes option can reach; false when no line
    /// through it meets the constraints.
    bool childBound(const Node& node, const C& option, V& bound) const {
        const V reached = node.total + option.value;
        int leftCount = node.missingCount;
        if ((m_requiredBit[option.move] & node.missing) != 0) {
            const uint32_t left = node.missing & ~m_requiredBit[option.move];
            leftCount -= 1;
            const std::size_t e = extAt(node.depth + 1, leftCount);
            const std::size_t q = penaltyAt(node.depth + 1, left);
            if (!m_extOk[e] || !m_penaltyOk[q])
                return false;
            bound = reached + m_ext[e] - m_penalty[q];
        } else {
            if (!node.plainOk)
                return false;
            bound = reached + node.plain;
        }
        if (m_maxRepeats > 0) {
            // A child whose move is no position's best after it leaves the bound as it is.
            const bool takesBest = isFirstAfter(node.depth, option.move);
            V most = node.available;
            if (takesBest || leftCount != node.missingCount) {
                if (!availableExtension(node.depth, leftCount, takesBest ? &option.move : nullptr, most))
                    return false;
            } else if (!node.availableOk) {
                return false;
            }
            bound = std::min(bound, reached + most);
        }
        return true;
    }

    /// Counts a prefix looked at; false once stop is requested.
    bool tick() {
        ++m_nodes;
        if (m_nodes % kStopCheckNodes == 0) {
            if (m_stop.stop_requested())
                m_stopped = true;
            if (m_progress && m_nodes % kProgressNodes == 0)
                m_progress({m_phase, m_nodes, m_kept, m_wanted});
        }
        return !m_stopped;
    }

    // Phase 1.

    void findThreshold() {
        m_phase = 1;
        m_nodes = 0;
        m_totals.reserve(std::min<std::size_t>(m_count, std::size_t{1} << 20));
        m_room = m_count + m_count / 2 + 1024;
        collect(0, V{}, m_allRequired);
        if (m_stopped)
            return;
        if (!m_haveThreshold && m_totals.size() <= m_count) {
            // Every line that meets the constraints is among the best.
            m_takeAll = true;
            m_wanted = m_totals.size();
        } else {
            cut();
            m_wanted = m_count;
            m_tiesLeft = static_cast<std::size_t>(std::count(m_totals.begin(), m_totals.end(), m_threshold));
        }
        std::vector<V>().swap(m_totals);
    }

    /// Keeps the count highest totals; the lowest of them is the threshold from now on.
    void cut() {
        const auto nth = m_totals.begin() + static_cast<std::ptrdiff_t>(m_count - 1);
        std::nth_element(m_totals.begin(), nth, m_totals.end(), std::greater<V>());
        m_threshold = *nth;
        m_totals.resize(m_count);
        m_haveThreshold = true;
    }

    void offer(V total) {
        if (m_haveThreshold && total <= m_threshold)
            return;
        m_totals.push_back(total);
        if (m_totals.size() >= m_room)
            cut();
    }

    /// The children of a node at depth d, best moves first.
    void collect(int d, V total, uint32_t missing) {
        if (!tick())
            return;
        if (m_maxRepeats > 0)
            findAvailable(d);
        const Node node = nodeAt(d, total, missing);
        if (!node.looseOk)
            return;
        for (const C& option : optionsOf(node)) {
            if (m_maxRepeats > 0 && m_counts[option.move] >= m_maxRepeats)
                continue;
            const V reached = total + option.value;
            // The options come best first, so once one cannot beat the threshold, none after it can.
            if (m_haveThreshold && reached + node.loose <= m_threshold)
                break;
            V bound;
            if (!childBound(node, option, bound) || (m_haveThreshold && bound <= m_threshold))
                continue;
            const uint32_t left = missing & ~m_requiredBit[option.move];
            if (d + 1 >= m_shortest && left == 0)
                offer(reached);
            if (d + 1 < m_length) {
                ++m_counts[option.move];
                collect(d + 1, reached, left);
                --m_counts[option.move];
                if (m_stopped)
                    return;
            }
        }
    }

    // Phase 2.

    void keepLines() {
        m_phase = 2;
        m_nodes = 0;
        m_kept = 0;
        if (m_wanted > 0)
            keep(0, V{}, m_allRequired);
    }

    bool reaches(V bound) const {
        return m_takeAll || bound > m_threshold || (bound == m_threshold && m_tiesLeft > 0);
    }

    /// The children of a node at depth d, in walk order.
    void keep(int d, V total, uint32_t missing) {
        if (!tick())
            return;
        if (m_maxRepeats > 0)
            findAvailable(d);
        const Node node = nodeAt(d, total, missing);
        if (!node.looseOk)
            return;
        const std::vector<C>& byValue = optionsOf(node);
        const std::vector<C>& inTable = m_inTable[static_cast<std::size_t>(d)];
        // The options that may reach the threshold lead the list by value; when they are few, only
        // they are tried, put back in walk order.
        const auto reachable = static_cast<std::size_t>(
            std::partition_point(
                byValue.begin(), byValue.end(),
                [&](const C& option) { return reaches(total + option.value + node.loose); }) -
            byValue.begin());
        if (reachable == 0)
            return;
        if (!node.plainOk || reachable * 8 < inTable.size()) {
            std::array<uint8_t, kWazaTableSize> order{};
            for (std::size_t k = 0; k < reachable; ++k)
                order[k] = byValue[k].index;
            std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(reachable));
            for (std::size_t k = 0; k < reachable && !m_done; ++k)
                keepChild(node, findInTable(inTable, order[k]));
        } else {
            for (const C& option : inTable) {
                if (m_done)
                    break;
                if (reaches(total + option.value + node.loose))
                    keepChild(node, option);
            }
        }
    }

    static const C& findInTable(const std::vector<C>& inTable, uint8_t index) {
        // The options of a position are its offered moves less the excluded ones, in their order.
        return *std::lower_bound(inTable.begin(), inTable.end(), index,
                                 [](const C& option, uint8_t wanted) { return option.index < wanted; });
    }

    void keepChild(const Node& node, const C& option) {
        if (m_stopped) {
            m_done = true;
            return;
        }
        if (m_maxRepeats > 0 && m_counts[option.move] >= m_maxRepeats)
            return;
        V bound;
        if (!childBound(node, option, bound) || !reaches(bound))
            return;
        const int d = node.depth;
        const V reached = node.total + option.value;
        const uint32_t left = node.missing & ~m_requiredBit[option.move];
        m_path[static_cast<std::size_t>(d)] = {reached, kUnstored, option.move};
        if (d + 1 >= m_shortest && left == 0 && reaches(reached)) {
            storeLine(d);
            if (!m_takeAll && reached == m_threshold)
                --m_tiesLeft;
            if (++m_kept == m_wanted) {
                m_done = true;
                return;
            }
        }
        if (d + 1 < m_length) {
            ++m_counts[option.move];
            keep(d + 1, reached, left);
            --m_counts[option.move];
        }
    }

    ExactDamage exactOf(V total) const {
        if (m_method != CalcMethod::KeepFractions)
            return {static_cast<int64_t>(total), 0};
        V whole = total / 100;
        V rest = total % 100;
        if (rest < 0) {
            whole -= 1;
            rest += 100;
        }
        return {static_cast<int64_t>(whole), static_cast<int32_t>(rest)};
    }

    /// Keeps the line of the path to depth d, after the prefixes it extends that are not kept yet.
    void storeLine(int d) {
        uint32_t parent = ComboStore::kNoParent;
        for (int k = 0; k < d; ++k) {
            Step& step = m_path[static_cast<std::size_t>(k)];
            if (step.line == kUnstored) {
                m_store->appendPrefix(parent, step.move, exactOf(step.total));
                step.line = static_cast<uint32_t>(m_store->size() - 1);
            }
            parent = step.line;
        }
        Step& step = m_path[static_cast<std::size_t>(d)];
        m_store->append(parent, step.move, exactOf(step.total));
        step.line = static_cast<uint32_t>(m_store->size() - 1);
    }

    struct Step {
        V total{};
        uint32_t line = kUnstored; ///< its index in the store, once kept
        uint16_t move = 0;
    };

    struct FirstMoves {
        std::array<uint16_t, kPositionCount> moves{};
        int count = 0;
    };

    // Largest first, so that the members pack without padding.
    V m_threshold{}; // the lowest total of the best, once there are enough totals

    // The positions as the constraints leave them.
    std::array<std::vector<C>, kPositionCount> m_byValue;         // best first, ties in walk order
    std::array<std::vector<C>, kPositionCount> m_inTable;         // walk order
    std::array<std::vector<C>, kPositionCount> m_requiredByValue; // the required moves' options
    std::vector<uint32_t> m_requiredBit;                          // of each move; 0 when not required
    std::vector<uint8_t> m_counts;                                // of each move in the combo so far
    std::vector<V> m_ext;
    std::vector<uint8_t> m_extOk;
    std::vector<V> m_penalty;
    std::vector<uint8_t> m_penaltyOk;
    std::array<std::array<Available<V>, kPositionCount>, kPositionCount> m_available{};
    std::array<FirstMoves, kPositionCount> m_firstMoves{}; // the moves of each depth's first options

    // The walks.
    std::vector<V> m_totals;
    std::array<Step, kPositionCount> m_path{};
    const std::vector<std::string>& m_moveNames;
    const std::stop_token& m_stop;
    const BestProgressReport& m_progress;
    ComboStore* m_store = nullptr;
    const std::size_t m_count;
    std::size_t m_extWidth = 1;
    std::size_t m_room = 0;
    std::size_t m_tiesLeft = 0;
    std::size_t m_wanted = 0;
    std::size_t m_kept = 0;
    uint64_t m_nodes = 0;
    const CalcMethod m_method;
    uint32_t m_allRequired = 0;
    int m_length = 0;   // positions a line may reach
    int m_shortest = 1; // moves a line has at least
    int m_required = 0; // required moves, each a bit of a mask
    int m_maxRepeats = 0;
    int m_phase = 1;
    bool m_possible = true;
    bool m_stopped = false;
    bool m_haveThreshold = false;
    bool m_takeAll = false;
    bool m_done = false;
};

} // namespace

BestSetup ReadBestSetup(PositionSource& source, const ComboSearch& search) {
    BestSetup setup;
    for (int p = 0; p < kPositionCount; ++p) {
        setup.modes[static_cast<std::size_t>(p)] = source.Mode(p);
        setup.fixedMoves[static_cast<std::size_t>(p)] = source.FixedMoveFields(p);
    }
    const int count = std::clamp(search.WazaCount, 0, kWazaTableSize);
    setup.candidates.assign(search.WazaTable.begin(), search.WazaTable.begin() + count);
    setup.rates = search.PositionRate;
    setup.method = search.Method;
    return setup;
}

BestSearch::BestSearch(const BestSetup& setup) : m_rates(setup.rates), m_method(setup.method) {
    std::unordered_map<std::string, uint16_t> moveOf;
    const auto moveNamed = [&](const std::string& name) {
        const auto [found, added] = moveOf.emplace(name, static_cast<uint16_t>(m_moveNames.size()));
        if (added)
            m_moveNames.push_back(name);
        return found->second;
    };
    const std::size_t candidates = std::min<std::size_t>(setup.candidates.size(), kWazaTableSize);
    std::vector<Option> candidateOptions;
    for (std::size_t k = 0; k < candidates; ++k)
        candidateOptions.push_back({setup.candidates[k].Damage, moveNamed(setup.candidates[k].Name)});

    LineCount combos(1);
    for (std::size_t p = 0; p < kPositionCount; ++p) {
        const int mode = setup.modes[p];
        if (mode == ModeFixed) {
            const std::string& line = setup.fixedMoves[p];
            const int32_t damage = MoveDamage(line);
            m_positions.push_back({{damage, moveNamed(MoveName(line))}});
        } else if (mode == ModeCandidates && !candidateOptions.empty()) {
            m_positions.push_back(candidateOptions);
        } else {
            break;
        }
        combos *= static_cast<uint32_t>(m_positions.back().size());
        m_lineCount += combos;
    }

    if (m_method == CalcMethod::Truncate) {
        // A line's total wraps when the sum of its hits leaves 32 bits: check the highest and the
        // lowest sum over every length.
        int64_t high = 0;
        int64_t low = 0;
        for (std::size_t p = 0; p < m_positions.size(); ++p) {
            int64_t most = INT64_MIN;
            int64_t least = INT64_MAX;
            for (const Option& option : m_positions[p]) {
                const int64_t value = ScaleDamage(m_rates[p], option.damage);
                most = std::max(most, value);
                least = std::min(least, value);
            }
            high += most;
            low += least;
            m_rankable = m_rankable && high <= INT32_MAX && low >= INT32_MIN;
        }
    }
}

BestLines BestSearch::run(std::size_t count, const BestConstraints& constraints, const std::stop_token& stop,
                          const BestProgressReport& progress) const {
    if (!m_rankable)
        return {BestStatus::NotRankable, nullptr, {}};
    count = std::min(count, ComboStore::kDefaultLimit);
    bool wide = false;
    if (m_method == CalcMethod::KeepFractions) {
        // Totals and bounds stay within a few times the sum of the largest hits.
        Wide largest = 0;
        for (std::size_t p = 0; p < m_positions.size(); ++p) {
            Wide most = 0;
            for (const Option& option : m_positions[p])
                most = std::max(most, absolute(static_cast<Wide>(m_rates[p]) * option.damage));
            largest += most;
        }
        wide = largest > INT64_MAX / 4;
    }
    if (wide)
        return Engine<Wide>(m_positions, m_rates, m_method, m_moveNames, constraints, count, stop, progress)
            .run();
    return Engine<int64_t>(m_positions, m_rates, m_method, m_moveNames, constraints, count, stop, progress)
        .run();
}

} // namespace zelkomo
