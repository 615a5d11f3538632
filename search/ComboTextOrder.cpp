#include "search/ComboTextOrder.h"

#include "search/ComboOrder.h"
#include "search/Parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <numeric>
#include <span>

// The lines form a tree: a line extends its parent by one move. Comparing two combos name by name is
// then a walk of that tree with each line's children in the order of their names, so the order needs
// no string comparison at all. Lines of the same depth are sorted by (their parent's group, their
// move's name rank); lines that tie on both have the same text and form one group, so children of
// lines with equal text merge as the comparison wants. The groups of a depth come out sorted by
// text, and the children of a group are a contiguous run of groups one depth below.
//
// The deepest lines, most lines of a store, are never sorted apart from the order: the groups above are
// laid out in the order first, with a gap for each one's children, and the deepest lines are then put
// into their gaps and sorted there. What it keeps beside the order: the lines of every depth but the
// deepest in walk order and sorted (4 bytes a line each), bits that say where their groups and runs
// start, the groups of the depth above the deepest, and where each of those groups' children go.
// The groups are sorted in the order asked for, so the order is made front to back either way.

namespace zelkomo {

namespace {

/// One bit a place, with the next and the previous set bit found a word at a time.
class BitRow {
public:
    explicit BitRow(std::size_t size) : m_words(size / 64 + 1) {}
    void set(std::size_t at) { m_words[at / 64] |= uint64_t{1} << (at % 64); }
    bool test(std::size_t at) const { return (m_words[at / 64] >> (at % 64) & 1) != 0; }

    /// The first set bit in [from, limit), or limit.
    std::size_t nextSet(std::size_t from, std::size_t limit) const {
        if (from >= limit)
            return limit;
        std::size_t word = from / 64;
        uint64_t bits = m_words[word] & (~uint64_t{0} << (from % 64));
        while (bits == 0) {
            if (++word * 64 >= limit)
                return limit;
            bits = m_words[word];
        }
        return std::min(limit, word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

    /// The last set bit at or before from; one must be set there or earlier.
    std::size_t previousSet(std::size_t from) const {
        std::size_t word = from / 64;
        uint64_t bits = m_words[word] & (~uint64_t{0} >> (63 - from % 64));
        while (bits == 0)
            bits = m_words[--word];
        return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
    }

private:
    std::vector<uint64_t> m_words;
};

/// Where each depth starts, with the end after the last.
using DepthStarts = std::array<std::size_t, ComboStore::kMaxDepth + 2>;

/// Runs longer than this are sorted in place; shorter ones with their keys beside them.
constexpr std::size_t kLocalLines = std::size_t{1} << 16;

/// The deepest depth that holds lines, 0 for the first moves.
std::size_t lastDepth(const DepthStarts& depthStart) {
    std::size_t last = 0;
    while (last + 1 < ComboStore::kMaxDepth && depthStart[last + 2] > depthStart[last + 1])
        ++last;
    return last;
}

/// The sorted tree: the lines of every depth but the deepest, each depth sorted by text, at the place
/// it holds in walk order by depth; over those places, where a group of one text starts and where the
/// children of a group start; by group, which groups have children; and for each group of the depth
/// above the deepest, how many children it has and then where they go in the order.
class TextTree {
public:
    /// depthStart[d] is where the lines of depth d + 1 start in the walk by depth.
    TextTree(const ComboStore& store, const DepthStarts& depthStart, bool descending,
             const std::stop_token& stop)
        : m_store(store), m_stop(stop), m_descending(descending), m_ranks(MoveNameRanks(store)),
          m_depthStart(depthStart), m_last(lastDepth(depthStart)), m_sorted(m_depthStart[m_last]),
          m_groupStarts(m_depthStart[m_last]), m_runStarts(m_depthStart[m_last]),
          m_hasChildren(m_depthStart[m_last]) {}

    /// Sorts every depth above the deepest and counts the deepest lines of each group above them;
    /// walk holds the lines of those depths in walk order, and is left as it was. False once stop is
    /// requested.
    bool build(const std::vector<uint32_t>& walk) {
        std::size_t parentGroups = 1;
        for (std::size_t d = 0; d < m_last; ++d) {
            if (m_stop.stop_requested())
                return false;
            m_groupBase[d + 1] = m_groupBase[d] + sortDepth(walk, d, parentGroups);
            parentGroups = m_groupBase[d + 1] - m_groupBase[d];
        }
        m_deepRuns.assign(parentGroups, 0);
        const bool counted = forEachDeepest(walk, [this](uint32_t, uint32_t group) { ++m_deepRuns[group]; });
        if (m_last > 0) {
            for (std::size_t g = 0; g < parentGroups; ++g) {
                if (m_deepRuns[g] > 0)
                    m_hasChildren.set(m_groupBase[m_last - 1] + g);
            }
        }
        return counted && !m_stop.stop_requested();
    }

    /// Writes every line into out in the order of its text: the lines above the deepest, then the
    /// deepest into the gaps left for them. out has a place for every line. False once stop is
    /// requested.
    bool emit(const std::vector<uint32_t>& walk, std::span<uint32_t> out) {
        emitAbove(out);
        // The deepest lines into their runs, in walk order; m_deepRuns is then where each run ends.
        const std::vector<uint32_t> starts = m_deepRuns;
        if (!forEachDeepest(walk, [&](uint32_t line, uint32_t group) { out[m_deepRuns[group]++] = line; }))
            return false;
        sortRuns(
            out, starts.size(),
            [&](std::size_t run) {
                return std::pair<std::size_t, std::size_t>(starts[run], m_deepRuns[run]);
            },
            [&](uint32_t line) { return keyRank(line); });
        return !m_stop.stop_requested();
    }

private:
    uint32_t rankOf(uint32_t line) const { return m_ranks[m_store[line].move]; }
    /// The rank a run is sorted by: the highest first when descending.
    uint32_t keyRank(uint32_t line) const { return m_descending ? UINT32_MAX - rankOf(line) : rankOf(line); }

    /// Calls visit(line, group) for every line of the deepest depth in walk order, with the group of
    /// its parent among the groups above (0 when the deepest lines are the first moves). False once
    /// stop is requested.
    template <typename Visit> bool forEachDeepest(const std::vector<uint32_t>& walk, const Visit& visit) {
        const auto depth = static_cast<uint8_t>(m_last + 1);
        const std::span<const uint32_t> above =
            m_last == 0 ? std::span<const uint32_t>()
                        : std::span(walk).subspan(m_depthStart[m_last - 1],
                                                  m_depthStart[m_last] - m_depthStart[m_last - 1]);
        std::size_t at = 0;
        for (std::size_t i = 0; i < m_store.size(); ++i) {
            if (StopDue(i, 0, m_stop))
                return false;
            const StoredLine& line = m_store[i];
            if (line.depth != depth)
                continue;
            uint32_t group = 0;
            if (m_last > 0) {
                at = findFrom(above, line.parent, at);
                group = m_aboveGroups[at];
            }
            visit(static_cast<uint32_t>(i), group);
        }
        return true;
    }

    /// The lines above the deepest into out, each group's deepest children left a gap of their count;
    /// m_deepRuns becomes where each gap starts.
    void emitAbove(std::span<uint32_t> out) {
        std::size_t written = 0;
        const auto leaveRun = [&](std::size_t group) {
            const uint32_t count = m_deepRuns[group];
            m_deepRuns[group] = static_cast<uint32_t>(written);
            written += count;
        };
        if (m_last == 0) {
            leaveRun(0);
            return;
        }
        struct Frame {
            std::size_t depth;
            std::size_t begin;
            std::size_t end;
            std::size_t ownerBegin; ///< the members of the group above, shown after the frame when descending
            std::size_t ownerEnd;
        };
        std::array<Frame, ComboStore::kMaxDepth> stack{};
        // The children's runs are met in the order the groups are: one cursor a depth.
        DepthStarts cursor = m_depthStart;
        DepthStarts nextGroup = m_groupBase;
        const auto show = [&](std::size_t begin, std::size_t end) {
            std::copy(m_sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                      m_sorted.begin() + static_cast<std::ptrdiff_t>(end),
                      out.begin() + static_cast<std::ptrdiff_t>(written));
            written += end - begin;
        };
        std::size_t top = 0;
        stack[top++] = {0, m_depthStart[0], m_depthStart[1], 0, 0};
        while (top > 0) {
            Frame& frame = stack[top - 1];
            const std::size_t d = frame.depth;
            if (frame.begin == frame.end) {
                if (m_descending)
                    show(frame.ownerBegin, frame.ownerEnd);
                --top;
                continue;
            }
            // Ascending: a text, then the texts it begins. Descending: the reverse of that, the groups
            // already sorted from the last.
            const std::size_t begin = frame.begin;
            const std::size_t end = m_groupStarts.nextSet(begin + 1, frame.end);
            frame.begin = end;
            const std::size_t group = nextGroup[d]++;
            const bool children = m_hasChildren.test(group);
            if (!m_descending || !children)
                show(begin, end);
            if (!children)
                continue;
            if (d + 1 == m_last) {
                // The deepest children: a gap for them, beside their group.
                leaveRun(group - m_groupBase[d]);
                if (m_descending)
                    show(begin, end);
                continue;
            }
            const std::size_t childBegin = cursor[d + 1];
            const std::size_t childEnd = m_runStarts.nextSet(childBegin + 1, m_depthStart[d + 2]);
            cursor[d + 1] = childEnd;
            stack[top++] = {d + 1, childBegin, childEnd, begin, end};
        }
    }

    /// Sorts the lines of depth d + 1, above the deepest, into m_sorted by (the group of their parent,
    /// the rank of their move, from the last when descending, their place in the walk) and marks their
    /// groups and runs; returns how many groups they make. m_aboveGroups holds the groups of the depth
    /// above by place, and then those of this depth.
    std::size_t sortDepth(const std::vector<uint32_t>& walk, std::size_t d, std::size_t parentGroups) {
        const std::size_t begin = m_depthStart[d];
        const std::span<const uint32_t> lines = std::span(walk).subspan(begin, m_depthStart[d + 1] - begin);
        const std::span<const uint32_t> above =
            d == 0 ? std::span<const uint32_t>()
                   : std::span(walk).subspan(m_depthStart[d - 1], begin - m_depthStart[d - 1]);
        // The parent's place among the lines above, found from the last one: in walk order the
        // parents come in order, so the search seldom goes beyond the next few.
        std::size_t at = 0;
        const auto parentGroup = [&](uint32_t line) -> uint32_t {
            if (d == 0)
                return 0;
            const uint32_t parent = m_store[line].parent;
            at = findFrom(above, parent, at);
            return m_aboveGroups[at];
        };

        // The runs: run g holds the children of group g above, in walk order; a place each, for now.
        std::vector<uint32_t> runStart(parentGroups + 1, 0);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (StopDue(k, 0, m_stop))
                return 0; // before counts cut short send a line past its run
            ++runStart[parentGroup(lines[k]) + 1];
        }
        std::partial_sum(runStart.begin(), runStart.end(), runStart.begin());
        {
            std::vector<uint32_t> next(runStart.begin(), runStart.end() - 1);
            at = 0;
            for (std::size_t k = 0; k < lines.size() && !StopDue(k, 0, m_stop); ++k)
                m_sorted[begin + next[parentGroup(lines[k])]++] = static_cast<uint32_t>(k);
        }
        const std::span<uint32_t> places = std::span(m_sorted).subspan(begin, lines.size());
        sortRuns(
            places, parentGroups,
            [&](std::size_t run) {
                return std::pair<std::size_t, std::size_t>(runStart[run], runStart[run + 1]);
            },
            [&](uint32_t place) { return keyRank(lines[place]); });
        if (m_stop.stop_requested())
            return 0;

        // The groups: a new one wherever the run or the rank changes.
        std::vector<uint32_t> groups(lines.size());
        std::size_t count = 0;
        for (std::size_t g = 0; g < parentGroups; ++g) {
            if (runStart[g] == runStart[g + 1])
                continue;
            if (d > 0)
                m_hasChildren.set(m_groupBase[d - 1] + g);
            m_runStarts.set(begin + runStart[g]);
            uint32_t lastRank = 0;
            for (std::size_t k = runStart[g]; k < runStart[g + 1]; ++k) {
                if (StopDue(k, 0, m_stop))
                    return 0;
                const uint32_t place = m_sorted[begin + k];
                const uint32_t rank = rankOf(lines[place]);
                if (k == runStart[g] || rank != lastRank) {
                    m_groupStarts.set(begin + k);
                    ++count;
                }
                lastRank = rank;
                groups[place] = static_cast<uint32_t>(count - 1);
                m_sorted[begin + k] = lines[place];
            }
        }
        m_aboveGroups = std::move(groups);
        return count;
    }

    /// Sorts each run of items by key(item), then by the item itself: walk order within a key.
    /// bounds(run) gives where the run starts and ends in items.
    template <typename Bounds, typename Key>
    void sortRuns(std::span<uint32_t> items, std::size_t runs, const Bounds& bounds, const Key& key) const {
        std::atomic<std::size_t> nextRun = 0;
        const auto parts = static_cast<unsigned>(std::min<std::size_t>(PartsFor(items.size()), runs));
        RunInParts(parts, parts, [&](unsigned, std::size_t, std::size_t) {
            std::vector<uint64_t> keyed;
            for (std::size_t run; (run = nextRun++) < runs && !m_stop.stop_requested();) {
                const auto [first, last] = bounds(run);
                const std::span<uint32_t> members = items.subspan(first, last - first);
                if (members.size() < 2)
                    continue;
                if (members.size() > kLocalLines) {
                    std::sort(members.begin(), members.end(), [&](uint32_t a, uint32_t b) {
                        const uint32_t keyA = key(a);
                        const uint32_t keyB = key(b);
                        return keyA != keyB ? keyA < keyB : a < b;
                    });
                    continue;
                }
                // The item is the last key, so a plain sort keeps walk order within a key.
                keyed.resize(members.size());
                for (std::size_t k = 0; k < members.size(); ++k)
                    keyed[k] = uint64_t{key(members[k])} << 32 | members[k];
                std::sort(keyed.begin(), keyed.end());
                for (std::size_t k = 0; k < members.size(); ++k)
                    members[k] = static_cast<uint32_t>(keyed[k]);
            }
        });
    }

    /// The place of line in sorted, searched from the place from outwards.
    static std::size_t findFrom(std::span<const uint32_t> sorted, uint32_t line, std::size_t from) {
        from = std::min(from, sorted.size() - 1);
        if (sorted[from] == line)
            return from;
        std::size_t low = 0;
        std::size_t high = from;
        if (sorted[from] < line) {
            // Strides that double, then a binary search within the last.
            std::size_t step = 1;
            low = from + 1;
            while (low + step < sorted.size() && sorted[low + step] <= line) {
                low += step;
                step *= 2;
            }
            high = std::min(sorted.size(), low + step + 1);
        }
        return static_cast<std::size_t>(std::lower_bound(sorted.begin() + static_cast<std::ptrdiff_t>(low),
                                                         sorted.begin() + static_cast<std::ptrdiff_t>(high),
                                                         line) -
                                        sorted.begin());
    }

    const ComboStore& m_store;
    const std::stop_token& m_stop;
    const bool m_descending;
    const std::vector<uint32_t> m_ranks;
    const DepthStarts m_depthStart;
    const std::size_t m_last; // the deepest depth that holds lines
    std::vector<uint32_t> m_sorted;
    BitRow m_groupStarts; // over the places of all depths but the deepest
    BitRow m_runStarts;
    BitRow m_hasChildren;                // by group, the groups of all depths numbered one after another
    DepthStarts m_groupBase{};           // the first group of each depth
    std::vector<uint32_t> m_aboveGroups; // the group of each line of the last depth sorted, by place
    std::vector<uint32_t> m_deepRuns;    // by group above the deepest: its children's count, then place
};

} // namespace

std::vector<uint32_t> OrderByComboText(const ComboStore& store, bool descending,
                                       const std::stop_token& stop) {
    const std::size_t size = store.size();
    if (size == 0 || stop.stop_requested())
        return {};
    // The lines by depth, each depth in walk order; depthStart[d] is where depth d + 1 starts. The
    // deepest are read from the store where they are, and have no place here.
    DepthStarts depthStart{};
    for (std::size_t i = 0; i < size; ++i) {
        if (StopDue(i, 0, stop))
            return {};
        ++depthStart[store[i].depth];
    }
    std::partial_sum(depthStart.begin(), depthStart.end(), depthStart.begin());
    const std::size_t last = lastDepth(depthStart);
    std::vector<uint32_t> walk(depthStart[last]);
    {
        DepthStarts next = depthStart;
        for (std::size_t i = 0; i < size && !StopDue(i, 0, stop); ++i) {
            const std::size_t d = store[i].depth - 1u;
            if (d < last)
                walk[next[d]++] = static_cast<uint32_t>(i);
        }
    }
    if (stop.stop_requested())
        return {};
    TextTree tree(store, depthStart, descending, stop);
    if (!tree.build(walk))
        return {};
    std::vector<uint32_t> order(size);
    if (!tree.emit(walk, order))
        return {};
    return order;
}

} // namespace zelkomo
