#include "search/BestSearch.h"

#include "data/Failure.h"
#include "data/MoveData.h"
#include "search/BestBound.h"
#include "search/ComboOrder.h"
#include "search/CompiledRules.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <map>
#include <unordered_map>
#include <utility>

namespace zelkomo {

namespace {

__extension__ typedef __int128 Wide;

constexpr uint64_t kStopCheckNodes = 4096;
constexpr uint64_t kProgressNodes = 65536;
constexpr uint32_t kUnstored = UINT32_MAX;
/// The most values phase 1 counts totals by (4 MB of counts).
constexpr int64_t kCountedValues = int64_t{1} << 20;

template <typename V> V absolute(V value) {
    return value < 0 ? -value : value;
}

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
           const std::vector<std::string>& moveNames, const BestConstraints& constraints,
           const CompiledRules& rules, std::size_t count, const std::stop_token& stop,
           const BestProgressReport& progress)
        : m_bound(positions, rates, method, moveNames, constraints, rules), m_moveNames(moveNames),
          m_stop(stop), m_progress(progress), m_count(count), m_method(method) {}

    BestLines run() {
        BestLines result;
        result.store = std::make_shared<ComboStore>();
        ComboStore& store = *result.store;
        store.setLimit(kUnstored);
        store.setKeepsFractions(m_method == CalcMethod::KeepFractions);
        for (const std::string& name : m_moveNames)
            store.moveIndex(name);
        if (m_bound.possible() && m_count > 0) {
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
    using C = best::Choice<V>;
    using Node = typename best::Bound<V>::Node;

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
        collect(0, V{}, m_bound.allRequired());
        if (m_stopped)
            return;
        if (!m_histogram.empty()) {
            m_wanted = m_count;
            m_tiesLeft = m_count - m_above;
            std::vector<uint32_t>().swap(m_histogram);
        } else if (!m_haveThreshold && m_totals.size() <= m_count) {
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
        if (!m_histogram.empty()) {
            count(total);
            return;
        }
        keepTotal(total);
    }

    /// Out of line: the offers that take this way are few once the totals are counted, and offer is
    /// called for every line looked at.
    [[gnu::noinline]] void keepTotal(V total) {
        m_totals.push_back(total);
        if (m_totals.size() == m_count && !m_haveThreshold)
            startCounting();
        else if (m_totals.size() >= m_room)
            cut();
    }

    /// With the first count totals in, counts the totals by value from then on, where the values
    /// from the lowest of them up to the most any line reaches are few enough: the threshold is then
    /// the count-th highest total at every moment, not only after each cut.
    void startCounting() {
        const V lowest = *std::min_element(m_totals.begin(), m_totals.end());
        V most{};
        if (!m_bound.mostOfAny(most) || most < lowest || most - lowest >= V{kCountedValues})
            return;
        m_histogram.assign(static_cast<std::size_t>(most - lowest) + 1, 0);
        m_lowest = lowest;
        for (const V total : m_totals)
            ++m_histogram[static_cast<std::size_t>(total - lowest)];
        std::vector<V>().swap(m_totals);
        m_threshold = lowest;
        m_haveThreshold = true;
        m_above = m_count - m_histogram[0];
    }

    /// Counts a total above the threshold, which rises while more than count totals are at or above
    /// the value after it.
    void count(V total) {
        ++m_histogram[static_cast<std::size_t>(total - m_lowest)];
        ++m_above;
        while (m_above >= m_count) {
            ++m_threshold;
            m_above -= m_histogram[static_cast<std::size_t>(m_threshold - m_lowest)];
        }
    }

    /// The children of a node at depth d, best moves first.
    void collect(int d, V total, uint32_t missing) {
        if (!tick())
            return;
        const Node node = m_bound.nodeAt(d, total, missing);
        if (!node.restMostOk)
            return;
        if (m_bound.ruled()) {
            // The options the rules allow, by the most a line through each can reach.
            const auto& ruled = m_bound.ruledOptions(d);
            for (std::size_t k = 0; k < ruled.options.size(); ++k) {
                if (m_haveThreshold && total + ruled.most[k] <= m_threshold)
                    break;
                if (!collectChild(node, ruled.options[k]))
                    return;
            }
            return;
        }
        if (m_bound.grouped()) {
            collectGroups(node);
            return;
        }
        for (const C& option : m_bound.optionsOf(node)) {
            // The options come best first, so once one cannot beat the threshold, none after it can.
            if (m_haveThreshold && total + option.value + node.restMost <= m_threshold)
                break;
            if (!collectChild(node, option))
                return;
        }
    }

    /// The children of a node in phase 1 a move at a time: a spent move's options are passed over at
    /// once, and each move's options, best first, end at the first that cannot beat the threshold.
    void collectGroups(const Node& node) {
        const std::vector<C>& options = m_bound.groupOptions(node.depth);
        const auto& groups = m_bound.groupsAt(node.depth);
        eachOpenGroup(node.depth, [&](std::size_t g) {
            const auto& group = groups[g];
            // The groups come by their best option, so once one cannot beat the threshold, none after
            // it can.
            if (m_haveThreshold && node.total + options[group.begin].value + node.restMost <= m_threshold)
                return false;
            V rest{};
            if (!m_bound.restAfter(node, group.move, rest))
                return true;
            for (uint32_t k = group.begin; k < group.end; ++k) {
                if (m_haveThreshold && node.total + options[k].value + rest <= m_threshold)
                    break;
                if (!descend(node, options[k]))
                    return false;
            }
            return true;
        });
    }

    /// Calls f with the place of each group of position p whose move has uses left, in their order,
    /// until it returns false.
    template <typename F> void eachOpenGroup(int p, F&& f) const {
        const auto& open = m_bound.openGroupsAt(p);
        for (std::size_t w = 0; w < open.size(); ++w) {
            for (uint64_t bits = open[w]; bits != 0; bits &= bits - 1) {
                if (!f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))))
                    return;
            }
        }
    }

    /// One child of node in phase 1; false once stopped.
    bool collectChild(const Node& node, const C& option) {
        if (m_bound.spent(option.move) || !m_bound.withinLimits(option.move))
            return true;
        V bound;
        if (!m_bound.childBound(node, option, bound) || (m_haveThreshold && bound <= m_threshold))
            return true;
        return descend(node, option);
    }

    /// Offers the line of a child of node in phase 1 and looks through its children; false once
    /// stopped.
    bool descend(const Node& node, const C& option) {
        const int d = node.depth;
        const V reached = node.total + option.value;
        const uint32_t left = node.missing & ~m_bound.requiredBit(option.move);
        if (d + 1 >= m_bound.shortest() && left == 0)
            offer(reached);
        if (d + 1 < m_bound.length()) {
            m_bound.enter(option.move);
            if (d + 2 == m_bound.length() && m_bound.lastIsPlain())
                collectLast(reached);
            else
                collect(d + 1, reached, left);
            m_bound.leave(option.move);
        }
        return !m_stopped;
    }

    /// The children of a node at the last position in phase 1 where nothing after them is left to
    /// bound (see Bound::lastIsPlain): each move's options that beat the threshold are offered as they
    /// are.
    void collectLast(V total) {
        if (!tick())
            return;
        const int d = m_bound.length() - 1;
        const std::vector<C>& options = m_bound.groupOptions(d);
        const auto& groups = m_bound.groupsAt(d);
        eachOpenGroup(d, [&](std::size_t g) {
            const auto& group = groups[g];
            if (m_haveThreshold && total + options[group.begin].value <= m_threshold)
                return false;
            for (uint32_t k = group.begin; k < group.end; ++k) {
                const V reached = total + options[k].value;
                if (m_haveThreshold && reached <= m_threshold)
                    break;
                offer(reached);
            }
            return true;
        });
    }

    // Phase 2.

    void keepLines() {
        m_phase = 2;
        m_nodes = 0;
        m_kept = 0;
        if (m_wanted > 0)
            keep(0, V{}, m_bound.allRequired());
    }

    bool reaches(V bound) const {
        return m_takeAll || bound > m_threshold || (bound == m_threshold && m_tiesLeft > 0);
    }

    /// The children of a node at depth d, in walk order.
    void keep(int d, V total, uint32_t missing) {
        if (!tick())
            return;
        const Node node = m_bound.nodeAt(d, total, missing);
        if (!node.restMostOk)
            return;
        if (m_bound.ruled()) {
            // The options the rules allow that may reach the threshold lead their list; they are tried
            // in walk order.
            const auto& ruled = m_bound.ruledOptions(d);
            const auto reachable = static_cast<std::size_t>(
                std::partition_point(ruled.most.begin(), ruled.most.end(),
                                     [&](const V most) { return reaches(total + most); }) -
                ruled.most.begin());
            keepInWalkOrder(node, ruled.options, reachable);
            return;
        }
        if (m_bound.grouped()) {
            keepGroups(node);
            return;
        }
        const std::vector<C>& byValue = m_bound.optionsOf(node);
        const std::vector<C>& inTable = m_bound.inTable(d);
        // The options that may reach the threshold lead the list by value; when they are few, only
        // they are tried, put back in walk order.
        const auto reachable = static_cast<std::size_t>(
            std::partition_point(
                byValue.begin(), byValue.end(),
                [&](const C& option) { return reaches(total + option.value + node.restMost); }) -
            byValue.begin());
        if (reachable == 0)
            return;
        if (!node.restOthersOk || reachable * 8 < inTable.size()) {
            keepInWalkOrder(node, byValue, reachable);
        } else {
            for (const C& option : inTable) {
                if (m_done)
                    break;
                if (reaches(total + option.value + node.restMost))
                    keepChild(node, option);
            }
        }
    }

    /// The first reachable options of a list, tried in walk order.
    void keepInWalkOrder(const Node& node, const std::vector<C>& options, std::size_t reachable) {
        // By their places in the table, the walk's order; a move with no use left, or that a limit of
        // the rules keeps out, is passed over at once.
        std::array<uint64_t, (kWazaTableSize + 63) / 64> chosen{};
        std::array<const C*, kWazaTableSize>& at = m_chosenAt[static_cast<std::size_t>(node.depth)];
        for (std::size_t k = 0; k < reachable; ++k) {
            const C& option = options[k];
            if (m_bound.spent(option.move) || !m_bound.withinLimits(option.move))
                continue;
            chosen[option.index / 64] |= uint64_t{1} << (option.index % 64);
            at[option.index] = &option;
        }
        for (std::size_t w = 0; w < chosen.size() && !m_done; ++w) {
            for (uint64_t bits = chosen[w]; bits != 0 && !m_done; bits &= bits - 1)
                keepChild(node, *at[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
        }
    }

    /// The children of a node in phase 2 that may reach the threshold, found a move at a time (as
    /// collectGroups), then tried in walk order.
    void keepGroups(const Node& node) {
        const int d = node.depth;
        const std::vector<C>& options = m_bound.groupOptions(d);
        const auto& groups = m_bound.groupsAt(d);
        std::array<V, kWazaTableSize>& restOf = m_restOf[static_cast<std::size_t>(d)];
        std::array<uint64_t, (kWazaTableSize + 63) / 64> chosen{}; // by the options' places
        std::array<const C*, kWazaTableSize>& at = m_chosenAt[static_cast<std::size_t>(d)];
        eachOpenGroup(d, [&](std::size_t g) {
            const auto& group = groups[g];
            if (!reaches(node.total + options[group.begin].value + node.restMost))
                return false;
            V rest{};
            if (!m_bound.restAfter(node, group.move, rest))
                return true;
            restOf[g] = rest;
            for (uint32_t k = group.begin; k < group.end && reaches(node.total + options[k].value + rest);
                 ++k) {
                chosen[options[k].index / 64] |= uint64_t{1} << (options[k].index % 64);
                at[options[k].index] = &options[k];
            }
            return true;
        });
        for (std::size_t w = 0; w < chosen.size() && !m_done; ++w) {
            for (uint64_t bits = chosen[w]; bits != 0 && !m_done; bits &= bits - 1) {
                const C& option = *at[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
                keepWith(node, option, node.total + option.value + restOf[option.group]);
            }
        }
    }

    /// The children of a node at the last position in phase 2 where nothing after them is left to
    /// bound (as collectLast): the lines that reach the threshold, kept in walk order.
    void keepLast(V total) {
        if (!tick())
            return;
        const int d = m_bound.length() - 1;
        const std::vector<C>& options = m_bound.groupOptions(d);
        std::array<uint64_t, (kWazaTableSize + 63) / 64> chosen{}; // by the options' places
        std::array<const C*, kWazaTableSize>& at = m_chosenAt[static_cast<std::size_t>(d)];
        const auto& groups = m_bound.groupsAt(d);
        eachOpenGroup(d, [&](std::size_t g) {
            const auto& group = groups[g];
            if (!reaches(total + options[group.begin].value))
                return false;
            for (uint32_t k = group.begin; k < group.end && reaches(total + options[k].value); ++k) {
                chosen[options[k].index / 64] |= uint64_t{1} << (options[k].index % 64);
                at[options[k].index] = &options[k];
            }
            return true;
        });
        for (std::size_t w = 0; w < chosen.size(); ++w) {
            for (uint64_t bits = chosen[w]; bits != 0; bits &= bits - 1) {
                const C& option = *at[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
                const V reached = total + option.value;
                // A tie kept before may have taken the last place at the threshold.
                if (!reaches(reached))
                    continue;
                m_path[static_cast<std::size_t>(d)] = {reached, kUnstored, option.move};
                if (!keepLine(d, reached))
                    return;
            }
        }
    }

    /// Keeps the line of the path to depth d, of total reached; false once every line wanted is kept.
    bool keepLine(int d, V reached) {
        storeLine(d);
        if (!m_takeAll && reached == m_threshold)
            --m_tiesLeft;
        if (++m_kept == m_wanted) {
            m_done = true;
            return false;
        }
        return true;
    }

    void keepChild(const Node& node, const C& option) {
        if (m_stopped) {
            m_done = true;
            return;
        }
        if (m_bound.spent(option.move) || !m_bound.withinLimits(option.move))
            return;
        V bound;
        if (m_bound.childBound(node, option, bound))
            keepWith(node, option, bound);
    }

    /// A child of node in phase 2 whose lines reach at most bound: its line kept if it is among the
    /// best, then its children.
    void keepWith(const Node& node, const C& option, V bound) {
        if (m_stopped) {
            m_done = true;
            return;
        }
        if (!reaches(bound))
            return;
        const int d = node.depth;
        const V reached = node.total + option.value;
        const uint32_t left = node.missing & ~m_bound.requiredBit(option.move);
        m_path[static_cast<std::size_t>(d)] = {reached, kUnstored, option.move};
        if (d + 1 >= m_bound.shortest() && left == 0 && reaches(reached) && !keepLine(d, reached))
            return;
        if (d + 1 < m_bound.length()) {
            m_bound.enter(option.move);
            if (d + 2 == m_bound.length() && m_bound.lastIsPlain())
                keepLast(reached);
            else
                keep(d + 1, reached, left);
            m_bound.leave(option.move);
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

    // Largest first, so that the members pack without padding.
    V m_threshold{}; // the lowest total of the best, once there are enough totals
    best::Bound<V> m_bound;
    std::vector<V> m_totals;
    std::vector<uint32_t> m_histogram; // of the totals by value from m_lowest, once counting
    V m_lowest{};
    std::array<Step, kPositionCount> m_path{};
    std::array<std::array<V, kWazaTableSize>, kPositionCount> m_restOf{}; // keepGroups' rest of each group
    // Phase 2's chosen options of each depth by their places (keepInWalkOrder, keepGroups, keepLast)
    std::array<std::array<const C*, kWazaTableSize>, kPositionCount> m_chosenAt{};
    const std::vector<std::string>& m_moveNames;
    const std::stop_token& m_stop;
    const BestProgressReport& m_progress;
    ComboStore* m_store = nullptr;
    const std::size_t m_count;
    std::size_t m_room = 0;
    std::size_t m_above = 0; // totals above the threshold, while counting
    std::size_t m_tiesLeft = 0;
    std::size_t m_wanted = 0;
    std::size_t m_kept = 0;
    uint64_t m_nodes = 0;
    const CalcMethod m_method;
    int m_phase = 1;
    bool m_stopped = false;
    bool m_haveThreshold = false;
    bool m_takeAll = false;
    bool m_done = false;
};

} // namespace

BestSearch::BestSearch(const BestInputs& inputs) : m_rates(inputs.rates), m_method(inputs.method) {
    std::unordered_map<std::string, uint16_t> moveOf;
    const auto moveNamed = [&](const std::string& name) {
        const auto [found, added] = moveOf.emplace(name, static_cast<uint16_t>(m_moveNames.size()));
        if (added)
            m_moveNames.push_back(name);
        return found->second;
    };
    const std::size_t candidates = std::min<std::size_t>(inputs.candidates.size(), kWazaTableSize);
    std::vector<Option> candidateOptions;
    for (std::size_t k = 0; k < candidates; ++k)
        candidateOptions.push_back({inputs.candidates[k].Damage, moveNamed(inputs.candidates[k].Name)});

    const bool ruled = inputs.rules && !inputs.rules->empty();
    // Under rules the walk reads a fixed move only where a combo the rules allow gets to it: a damage
    // that does not convert fails the search only then, and ends the combos anyway.
    std::exception_ptr failure;
    LineCount combos(1);
    for (std::size_t p = 0; p < kPositionCount; ++p) {
        const int mode = inputs.modes[p];
        if (mode == ModeFixed) {
            const std::string& line = inputs.fixedMoves[p];
            const uint16_t move = moveNamed(MoveName(line));
            int32_t damage = 0;
            try {
                damage = MoveDamage(line, inputs.fixedSites[p]);
            } catch (const ConversionFailure&) {
                if (!ruled)
                    throw;
                failure = std::current_exception();
                break;
            }
            m_positions.push_back({{damage, move}});
        } else if (mode == ModeCandidates && !candidateOptions.empty()) {
            m_positions.push_back(candidateOptions);
        } else {
            break;
        }
        combos *= static_cast<uint32_t>(m_positions.back().size());
        m_lineCount += combos;
    }
    if (!ruled)
        return;
    m_rules = CompiledRules(*inputs.rules, m_moveNames);
    if (countUnderRules() && failure)
        std::rethrow_exception(failure);
}

bool BestSearch::countUnderRules() {
    // Depth first over the combos the rules allow, counting the lines below each state (depth, last
    // move, limit counts) once, however many combos lead to it.
    const std::size_t end = m_positions.size();
    std::vector<uint8_t> counts(m_rules.limitCount(), 0);
    // Keyed by the state's bytes in a string: g++ 12 at -O3 warns of a false overread in the
    // three-way comparison of byte vectors.
    std::map<std::string, LineCount> below;
    bool reachedEnd = false;
    const auto from = [&](const auto& self, std::size_t depth, int last) -> LineCount {
        if (depth == end) {
            // The walk goes on to the next position unless the last move ends every combo.
            if (last < 0 || !m_rules.endsCombo(static_cast<uint16_t>(last)))
                reachedEnd = true;
            return LineCount();
        }
        std::string state(counts.begin(), counts.end());
        state.push_back(static_cast<char>(depth));
        state.push_back(static_cast<char>((last + 1) & 0xFF));
        state.push_back(static_cast<char>((last + 1) >> 8));
        const auto known = below.find(state);
        if (known != below.end())
            return known->second;
        LineCount lines;
        for (const Option& option : m_positions[depth]) {
            const bool linked = last < 0 ? m_rules.starts(option.move)
                                         : m_rules.follows(static_cast<uint16_t>(last), option.move);
            if (!linked || !m_rules.withinLimits(counts.data(), option.move))
                continue;
            m_rules.countMove(counts.data(), option.move);
            lines += LineCount(1);
            lines += self(self, depth + 1, option.move);
            m_rules.uncountMove(counts.data(), option.move);
        }
        below.emplace(std::move(state), lines);
        return lines;
    };
    m_lineCount = from(from, 0, -1);
    return reachedEnd;
}

BestLines BestSearch::run(std::size_t count, const BestConstraints& constraints, const std::stop_token& stop,
                          const BestProgressReport& progress) const {
    count = std::min(count, ComboStore::kDefaultLimit);
    // A truncated hit is below 2^25 in magnitude, so truncated totals and bounds always fit 64 bits.
    bool wide = false;
    if (m_method == CalcMethod::KeepFractions) {
        // With S the sum over the positions of the largest hit in magnitude, every value the search
        // adds or compares is within (3 + 2r) S for r required moves: a total, bestRest and any sum
        // of one value a position within S each; a required move's loss within 2 S (its hit against
        // the best at the same position); and a step of restUnderRepeats (a hit less another's loss)
        // within 3 S. 64 bits hold that unless S comes near 2^63 / (3 + 2r); nine hits of 2^62
        // hundredths need more, and 128 bits always suffice (S < 2^66, r <= 9).
        Wide largest = 0;
        for (std::size_t p = 0; p < m_positions.size(); ++p) {
            Wide most = 0;
            for (const Option& option : m_positions[p])
                most = std::max(most, absolute(static_cast<Wide>(m_rates[p]) * option.damage));
            largest += most;
        }
        const auto required =
            static_cast<Wide>(std::min(constraints.required.size(), std::size_t{kPositionCount}));
        wide = largest * (3 + 2 * required) > INT64_MAX;
    }
    if (wide)
        return Engine<Wide>(m_positions, m_rates, m_method, m_moveNames, constraints, m_rules, count, stop,
                            progress)
            .run();
    return Engine<int64_t>(m_positions, m_rates, m_method, m_moveNames, constraints, m_rules, count, stop,
                           progress)
        .run();
}

} // namespace zelkomo
