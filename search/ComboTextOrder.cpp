#include "search/ComboTextOrder.h"

#include "search/ComboOrder.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

// The lines form a tree: a line extends its parent by one move. Comparing two combos name by name is
// then a walk of that tree with each line's children in the order of their names, so the order needs
// no string comparison at all. Lines of the same depth are sorted by (their parent's group, their
// move's name rank); lines that tie on both have the same text and form one group, so children of
// lines with equal text merge as the comparison wants. The groups of a depth come out sorted by
// text, and the children of a group are a contiguous run of groups one depth below.

namespace zelkomo {

namespace {

constexpr uint32_t kNoGroup = UINT32_MAX;

/// The lines of one depth, sorted by text and cut into groups of the same text.
struct Level {
    std::vector<uint32_t> lines;
    std::vector<uint32_t> groupEnd;   ///< where each group ends in lines
    std::vector<uint32_t> childStart; ///< the groups below group g are [childStart[g], childStart[g + 1])

    std::size_t groupCount() const { return groupEnd.size(); }
    std::span<const uint32_t> members(uint32_t group) const {
        const uint32_t begin = group == 0 ? 0 : groupEnd[group - 1];
        return std::span(lines).subspan(begin, groupEnd[group] - begin);
    }
    bool hasChildren(uint32_t group) const {
        return !childStart.empty() && childStart[group] < childStart[group + 1];
    }
};

/// The levels of the tree, depth 1 first; empty once stop is requested.
///
/// The lines of a depth are read in walk order, where a line's parent is close by, and go out into
/// one run for each group of the depth above, carrying their name's rank; each run, a group's
/// children, is then sorted in the cache by (rank, line), which keeps walk order within equal texts.
std::vector<Level> buildLevels(const ComboStore& store, const std::stop_token& stop) {
    const std::size_t size = store.size();
    const std::vector<uint32_t> ranks = MoveNameRanks(store);

    // The lines by depth, each depth in walk order; depthStart[d] is where depth d + 1 starts.
    std::array<std::size_t, ComboStore::kMaxDepth + 1> depthStart{};
    for (std::size_t i = 0; i < size; ++i)
        ++depthStart[store[i].depth];
    std::partial_sum(depthStart.begin(), depthStart.end(), depthStart.begin());
    std::vector<uint32_t> byDepth(size);
    {
        std::array<std::size_t, ComboStore::kMaxDepth + 1> next = depthStart;
        for (std::size_t i = 0; i < size; ++i)
            byDepth[next[store[i].depth - 1]++] = static_cast<uint32_t>(i);
    }

    std::vector<uint32_t> counts;
    std::vector<uint32_t> group(size); // a line's group within its depth, for the lines below it
    std::vector<Level> levels;
    std::vector<uint64_t> items;
    std::size_t parentGroups = 1;
    for (std::size_t d = 0; d < ComboStore::kMaxDepth; ++d) {
        const std::span<const uint32_t> in =
            std::span(byDepth).subspan(depthStart[d], depthStart[d + 1] - depthStart[d]);
        if (in.empty())
            break;
        if (stop.stop_requested())
            return {};
        const bool first = d == 0;
        const bool deeper = d + 1 < ComboStore::kMaxDepth && depthStart[d + 2] > depthStart[d + 1];
        const auto parentGroupOf = [&](uint32_t line) { return first ? 0u : group[store[line].parent]; };

        // The runs: runStart[g] .. runStart[g + 1] holds the children of group g of the depth above.
        std::vector<uint32_t> runStart(parentGroups + 1, 0);
        for (const uint32_t line : in)
            ++runStart[parentGroupOf(line) + 1];
        std::partial_sum(runStart.begin(), runStart.end(), runStart.begin());
        counts.assign(runStart.begin(), runStart.end() - 1);
        items.resize(in.size());
        for (const uint32_t line : in)
            items[counts[parentGroupOf(line)]++] = uint64_t{ranks[store[line].move]} << 32 | line;

        Level level;
        level.lines.resize(in.size());
        for (std::size_t g = 0; g < parentGroups; ++g) {
            const uint32_t begin = runStart[g];
            const uint32_t end = runStart[g + 1];
            std::sort(items.begin() + begin, items.begin() + end);
            for (uint32_t k = begin; k < end; ++k) {
                const uint32_t line = static_cast<uint32_t>(items[k]);
                if (k > begin && items[k] >> 32 != items[k - 1] >> 32)
                    level.groupEnd.push_back(k);
                if (deeper)
                    group[line] = static_cast<uint32_t>(level.groupEnd.size());
                level.lines[k] = line;
            }
            if (end > begin)
                level.groupEnd.push_back(end);
            if (!first)
                levels.back().childStart.push_back(static_cast<uint32_t>(level.groupEnd.size()));
        }
        if (!first) {
            // childStart[g + 1] was pushed after run g; the children of group 0 start at 0.
            levels.back().childStart.insert(levels.back().childStart.begin(), 0);
        }
        parentGroups = level.groupCount();
        levels.push_back(std::move(level));
    }
    return levels;
}

} // namespace

std::vector<uint32_t> OrderByComboText(const ComboStore& store, bool descending,
                                       const std::stop_token& stop) {
    const std::vector<Level> levels = buildLevels(store, stop);
    std::vector<uint32_t> order;
    if (levels.empty() || stop.stop_requested())
        return order;
    order.reserve(store.size());
    const auto emit = [&](std::size_t depth, uint32_t g) {
        const std::span<const uint32_t> members = levels[depth].members(g);
        order.insert(order.end(), members.begin(), members.end());
    };

    // Groups [begin, end) of one depth still to visit; owner is the group above them, whose own lines
    // come after them when descending.
    struct Frame {
        std::size_t depth;
        uint32_t begin;
        uint32_t end;
        uint32_t owner;
    };
    std::array<Frame, ComboStore::kMaxDepth> stack{};
    std::size_t top = 0;
    stack[top++] = {0, 0, static_cast<uint32_t>(levels[0].groupCount()), kNoGroup};
    while (top > 0) {
        Frame& frame = stack[top - 1];
        const Level& level = levels[frame.depth];
        if (frame.begin == frame.end) {
            if (descending && frame.owner != kNoGroup)
                emit(frame.depth - 1, frame.owner);
            --top;
            continue;
        }
        // Ascending: a text, then the texts it begins. Descending: the reverse of that.
        const uint32_t g = descending ? --frame.end : frame.begin++;
        const bool children = level.hasChildren(g);
        if (!descending || !children)
            emit(frame.depth, g);
        if (children)
            stack[top++] = {frame.depth + 1, level.childStart[g], level.childStart[g + 1], g};
    }
    return order;
}

} // namespace zelkomo
