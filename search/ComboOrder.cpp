#include "search/ComboOrder.h"

#include "data/ShiftJis.h"
#include "search/ComboTextOrder.h"
#include "search/Parts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

namespace zelkomo {

namespace {

std::vector<uint32_t> walkOrder(std::size_t size, bool descending) {
    std::vector<uint32_t> order(size);
    std::iota(order.begin(), order.end(), 0u);
    if (descending)
        std::reverse(order.begin(), order.end());
    return order;
}

/// The radix digits of a key: 2,048 counters stay in the first-level cache.
constexpr unsigned kDigitBits = 11;
constexpr std::size_t kDigitValues = std::size_t{1} << kDigitBits;
/// Runs of at most this many lines are sorted with their keys beside them, in the cache; longer ones
/// are cut by one more digit first.
constexpr std::size_t kLocalLines = std::size_t{1} << 16;
/// The top digit takes up to 16 bits, so that a run of one top digit holds about 2^kRunBits lines
/// when the keys spread out: each run is one more read of the store, line by line.
constexpr unsigned kMaxTopBits = 16;
constexpr unsigned kRunBits = 10;
/// Runs of at most this many lines are sorted by insertion, and of at most the next by comparison,
/// where a digit's counters would cost more than the lines.
constexpr std::size_t kInsertionLines = 24;
constexpr std::size_t kComparedLines = 256;

using Histogram = std::array<uint32_t, kDigitValues>;

/// A key of up to 71 bits: a total of 64-bit whole units and hundredths, less the lowest.
using WideKey = __uint128_t;

constexpr uint64_t lowBits(unsigned bits) {
    return bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
}

/// A line and the key bits still to sort it by.
struct KeyedLine {
    uint64_t key;
    uint32_t line;
};

/// The lowest and highest total of a part of the store, and whether every total there is whole.
struct TotalRange {
    ExactDamage low{INT64_MAX, 99};
    ExactDamage high{INT64_MIN, 0};
    bool whole = true;
};

/// Sorts by total with a radix sort on the line's distance from the lowest total (from the highest
/// when the highest comes first), in whole units when every total is whole and in hundredths
/// otherwise: a key of up to 71 bits, whatever the spread of the totals. The lines go out into the
/// order by the key's top 11 bits in one pass over the store, in parts on several threads, the parts
/// in walk order; each run of one top digit is then sorted by the bits below, on its own, by more
/// such digits until it is short enough to sort with its keys beside it in the cache. Lines that tie
/// keep their walk order: every pass is stable. Beside the order it needs only a run's worth of room.
/// A stop requested is seen between runs and between passes.
class TotalSort {
public:
    TotalSort(const ComboStore& store, bool descending, const std::stop_token& stop)
        : m_store(store), m_descending(descending), m_stop(stop), m_size(store.size()),
          m_parts(PartsFor(m_size)) {}

    std::vector<uint32_t> run() {
        findRange();
        if (m_stop.stop_requested())
            return {};
        const WideKey span = wideKeyOf(m_descending ? m_range.low : m_range.high);
        const unsigned spanBits = bitWidth(span);
        // A large store takes a wider top digit, so that its runs stay short enough for the cache.
        m_topBits = std::clamp(static_cast<unsigned>(std::bit_width(m_size)), kDigitBits + kRunBits,
                               kMaxTopBits + kRunBits) -
                    kRunBits;
        m_shift = spanBits > m_topBits ? spanBits - m_topBits : 0;
        m_runs = static_cast<std::size_t>((span >> m_shift) + 1);
        std::vector<uint32_t> order(m_size);
        if (!(span > UINT64_MAX ? scatter<WideKey>(order) : scatter<uint64_t>(order)))
            return {};
        sortRuns(order);
        if (m_stop.stop_requested())
            return {};
        return order;
    }

private:
    static unsigned bitWidth(WideKey value) {
        const auto high = static_cast<uint64_t>(value >> 64);
        return high != 0 ? 128 - static_cast<unsigned>(std::countl_zero(high))
                         : 64 - static_cast<unsigned>(std::countl_zero(static_cast<uint64_t>(value)));
    }

    void findRange() {
        std::vector<TotalRange> ranges(m_parts);
        RunInParts(m_size, m_parts, [&](unsigned part, std::size_t begin, std::size_t end) {
            TotalRange range;
            for (std::size_t i = begin; i < end && !StopDue(i, begin, m_stop); ++i) {
                const ExactDamage total = m_store[i].total();
                range.low = std::min(range.low, total);
                range.high = std::max(range.high, total);
                range.whole = range.whole && total.hundredths == 0;
            }
            ranges[part] = range;
        });
        for (const TotalRange& range : ranges) {
            m_range.low = std::min(m_range.low, range.low);
            m_range.high = std::max(m_range.high, range.high);
            m_range.whole = m_range.whole && range.whole;
        }
        m_unit = m_range.whole ? 1 : 100;
    }

    /// The distance of total from the first total of the order, in units.
    template <typename Key> Key keyOf(ExactDamage total) const {
        const ExactDamage& from = m_descending ? m_range.high : m_range.low;
        const ExactDamage& low = m_descending ? total : from;
        const ExactDamage& high = m_descending ? from : total;
        // Unsigned arithmetic wraps, and the distance, which the key type holds, comes out right.
        const auto wholeUnits = static_cast<uint64_t>(high.whole) - static_cast<uint64_t>(low.whole);
        return static_cast<Key>(wholeUnits) * static_cast<Key>(m_unit) +
               static_cast<Key>(static_cast<uint64_t>(high.hundredths)) -
               static_cast<Key>(static_cast<uint64_t>(low.hundredths));
    }
    WideKey wideKeyOf(ExactDamage total) const { return keyOf<WideKey>(total); }
    /// The key's low 64 bits, all that is left to sort by once the top digit is taken.
    uint64_t lowKeyOf(uint32_t line) const { return keyOf<uint64_t>(m_store[line].total()); }

    /// The lines into order by the top digit of their keys; false once stop is requested.
    template <typename Key> bool scatter(std::vector<uint32_t>& order) {
        const auto digitOf = [this](const StoredLine& line) {
            return static_cast<std::size_t>(keyOf<Key>(line.total()) >> m_shift);
        };
        std::vector<std::vector<uint32_t>> next(m_parts);
        RunInParts(m_size, m_parts, [&](unsigned part, std::size_t begin, std::size_t end) {
            std::vector<uint32_t>& counts = next[part];
            counts.assign(m_runs, 0);
            for (std::size_t i = begin; i < end && !StopDue(i, begin, m_stop); ++i)
                ++counts[digitOf(m_store[i])];
        });
        // Counts cut short would send lines past their runs.
        if (m_stop.stop_requested())
            return false;
        m_runStart.assign(m_runs + 1, 0);
        uint32_t offset = 0;
        for (std::size_t digit = 0; digit < m_runs; ++digit) {
            m_runStart[digit] = offset;
            for (unsigned part = 0; part < m_parts; ++part)
                offset += std::exchange(next[part][digit], offset);
        }
        m_runStart[m_runs] = offset;
        RunInParts(m_size, m_parts, [&](unsigned part, std::size_t begin, std::size_t end) {
            std::vector<uint32_t>& at = next[part];
            for (std::size_t i = begin; i < end && !StopDue(i, begin, m_stop); ++i)
                order[at[digitOf(m_store[i])]++] = static_cast<uint32_t>(i);
        });
        return !m_stop.stop_requested();
    }

    /// What a thread keeps for the runs it sorts.
    struct Room {
        std::vector<KeyedLine> keyed;
        std::vector<KeyedLine> spare;
        std::vector<uint32_t> lines;
    };

    /// Sorts each run of one top digit by the bits below it, on as many threads as the passes took.
    void sortRuns(std::vector<uint32_t>& order) {
        if (m_shift == 0)
            return; // a top digit is the whole key
        std::atomic<std::size_t> nextRun = 0;
        RunInParts(m_parts, m_parts, [&](unsigned, std::size_t, std::size_t) {
            Room room;
            for (std::size_t run; (run = nextRun++) < m_runs && !m_stop.stop_requested();) {
                const uint32_t begin = m_runStart[run];
                sortLines(order.data() + begin, m_runStart[run + 1] - begin, m_shift, room);
            }
        });
    }

    /// Sorts lines, a run whose keys differ in their low bits alone, by those bits.
    void sortLines(uint32_t* lines, std::size_t count, unsigned bits, Room& room) const {
        if (count < 2 || bits == 0 || m_stop.stop_requested())
            return;
        if (count <= kLocalLines) {
            sortLocal(lines, count, bits, room);
            return;
        }
        // Too long for the cache: one more digit, the keys read from the store again.
        const unsigned shift = bits > kDigitBits ? bits - kDigitBits : 0;
        const uint64_t mask = lowBits(bits);
        const auto digitOf = [&](uint32_t line) {
            return static_cast<std::size_t>((lowKeyOf(line) & mask) >> shift);
        };
        Histogram counts{};
        for (std::size_t k = 0; k < count; ++k) {
            prefetchAhead(lines, k, count);
            ++counts[digitOf(lines[k])];
        }
        Histogram at{};
        uint32_t offset = 0;
        for (std::size_t digit = 0; digit < kDigitValues; ++digit)
            at[digit] = std::exchange(offset, offset + counts[digit]);
        room.lines.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            prefetchAhead(lines, k, count);
            room.lines[at[digitOf(lines[k])]++] = lines[k];
        }
        std::copy(room.lines.begin(), room.lines.end(), lines);
        for (std::size_t digit = 0, begin = 0; digit < kDigitValues; begin += counts[digit++])
            sortLines(lines + begin, counts[digit], shift, room);
    }

    /// Sorts a run with each line's key beside it.
    void sortLocal(uint32_t* lines, std::size_t count, unsigned bits, Room& room) const {
        const uint64_t mask = lowBits(bits);
        room.keyed.resize(count);
        room.spare.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            prefetchAhead(lines, k, count);
            room.keyed[k] = {lowKeyOf(lines[k]) & mask, lines[k]};
        }
        sortKeyed(room.keyed.data(), room.spare.data(), count, bits);
        for (std::size_t k = 0; k < count; ++k)
            lines[k] = room.keyed[k].line;
    }

    /// Sorts items in walk order by their keys of bits bits, keeping walk order within a key, with
    /// spare as room for a pass.
    static void sortKeyed(KeyedLine* items, KeyedLine* spare, std::size_t count, unsigned bits) {
        if (count < 2 || bits == 0)
            return;
        if (count <= kInsertionLines) {
            for (std::size_t k = 1; k < count; ++k) {
                const KeyedLine item = items[k];
                std::size_t at = k;
                for (; at > 0 && items[at - 1].key > item.key; --at)
                    items[at] = items[at - 1];
                items[at] = item;
            }
            return;
        }
        if (count <= kComparedLines) {
            std::sort(items, items + count, [](const KeyedLine& a, const KeyedLine& b) {
                return a.key != b.key ? a.key < b.key : a.line < b.line;
            });
            return;
        }
        // A digit of about as many values as there are items: a run of few items would spend more on
        // the counters than on the items.
        const unsigned digitBits =
            std::clamp(static_cast<unsigned>(std::bit_width(count)) - 1, 4u, kDigitBits);
        const unsigned shift = bits > digitBits ? bits - digitBits : 0;
        const std::size_t values = std::size_t{1} << std::min(bits, digitBits);
        const uint64_t mask = lowBits(bits);
        Histogram counts;
        std::fill_n(counts.begin(), values, 0);
        for (std::size_t k = 0; k < count; ++k)
            ++counts[(items[k].key & mask) >> shift];
        Histogram at;
        uint32_t offset = 0;
        for (std::size_t digit = 0; digit < values; ++digit)
            at[digit] = std::exchange(offset, offset + counts[digit]);
        for (std::size_t k = 0; k < count; ++k)
            spare[at[(items[k].key & mask) >> shift]++] = items[k];
        std::copy(spare, spare + count, items);
        for (std::size_t digit = 0, begin = 0; digit < values; begin += counts[digit++])
            sortKeyed(items + begin, spare + begin, counts[digit], shift);
    }

    /// Lines ahead whose store record is fetched while a key is read: a run's lines lie far apart,
    /// each on a page of its own, and the page is what takes long to find.
    static constexpr std::size_t kPrefetchDistance = 256;

    /// Asks for the records of the lines ahead of lines[at], from the first of them at the start.
    void prefetchAhead(const uint32_t* lines, std::size_t at, std::size_t count) const {
        if (at == 0) {
            for (std::size_t k = 0; k < std::min(count, kPrefetchDistance); ++k)
                __builtin_prefetch(&m_store[lines[k]]);
        }
        if (at + kPrefetchDistance < count)
            __builtin_prefetch(&m_store[lines[at + kPrefetchDistance]]);
    }

    const ComboStore& m_store;
    const bool m_descending;
    const std::stop_token& m_stop;
    const std::size_t m_size;
    const unsigned m_parts;
    TotalRange m_range;
    uint64_t m_unit = 100;
    unsigned m_topBits = kDigitBits;
    unsigned m_shift = 0;
    std::size_t m_runs = 1;           // the top digits the keys take
    std::vector<uint32_t> m_runStart; // where the run of each top digit starts
};

std::vector<uint32_t> byTotal(const ComboStore& store, bool descending, const std::stop_token& stop) {
    if (store.empty())
        return {};
    return TotalSort(store, descending, stop).run();
}

/// A counting sort by the number of moves; stable, so each count keeps its walk order.
std::vector<uint32_t> byMoves(const ComboStore& store, bool descending) {
    const std::size_t size = store.size();
    std::array<uint32_t, ComboStore::kMaxDepth + 1> offsets{};
    const auto bucket = [&store, descending](std::size_t line) {
        const std::size_t depth = std::min<std::size_t>(store[line].depth, ComboStore::kMaxDepth);
        return descending ? ComboStore::kMaxDepth - depth : depth;
    };
    for (std::size_t i = 0; i < size; ++i)
        ++offsets[bucket(i)];
    uint32_t offset = 0;
    for (uint32_t& count : offsets)
        offset += std::exchange(count, offset);
    std::vector<uint32_t> order(size);
    for (std::size_t i = 0; i < size; ++i)
        order[offsets[bucket(i)]++] = static_cast<uint32_t>(i);
    return order;
}

/// Every line, prefix-only lines too, in the order asked for.
std::vector<uint32_t> everyLineInOrder(const ComboStore& store, LineOrder order,
                                       const std::stop_token& stop) {
    switch (order.key) {
    case OrderKey::Total:
        return byTotal(store, order.descending, stop);
    case OrderKey::Moves:
        return byMoves(store, order.descending);
    case OrderKey::Combo:
        return OrderByComboText(store, order.descending, stop);
    case OrderKey::Walk:
        break;
    }
    return walkOrder(store.size(), order.descending);
}

} // namespace

std::vector<uint32_t> OrderLines(const ComboStore& store, LineOrder order, const std::stop_token& stop) {
    if (stop.stop_requested())
        return {};
    std::vector<uint32_t> lines = everyLineInOrder(store, order, stop);
    if (store.hasPrefixLines())
        std::erase_if(lines, [&store](uint32_t line) { return !store.isRow(line); });
    return lines;
}

TotalRanks::TotalRanks(const ComboStore& store, std::span<const uint32_t> byTotal,
                       const std::stop_token& stop) {
    if (stop.stop_requested())
        return;
    if (byTotal.size() != store.rowCount()) {
        // Sorted here, and let go once ranked.
        const std::vector<uint32_t> sorted = OrderLines(store, {OrderKey::Total, true}, stop);
        if (!stop.stop_requested())
            rankInOrder(store, sorted, true, stop);
        return;
    }
    const bool descending =
        byTotal.size() < 2 || !(store[byTotal.front()].total() < store[byTotal.back()].total());
    rankInOrder(store, byTotal, descending, stop);
}

void TotalRanks::rankInOrder(const ComboStore& store, std::span<const uint32_t> byTotal, bool descending,
                             const std::stop_token& stop) {
    const std::size_t count = byTotal.size();
    // Highest first, whichever way the order runs; a rank is the place of its total's first row.
    const auto lineAt = [&](std::size_t k) { return byTotal[descending ? k : count - 1 - k]; };
    // Both passes read the store in the order of totals, far apart: on a large store they take long
    // enough that a ranking given up (a new run started) must not go on beside what follows it.
    constexpr std::size_t kStopCheckRows = std::size_t{1} << 16U;
    const auto stopped = [&](std::size_t k) { return k % kStopCheckRows == 0 && stop.stop_requested(); };
    std::size_t distinct = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (stopped(k))
            return;
        distinct += k == 0 || !(store[lineAt(k)].total() == store[lineAt(k - 1)].total()) ? 1 : 0;
    }
    const bool byLine = distinct * (sizeof(ExactDamage) + sizeof(uint32_t)) > store.size() * sizeof(uint32_t);
    if (byLine)
        m_lineRanks.assign(store.size(), 0);
    else {
        m_totals.reserve(distinct);
        m_ranks.reserve(distinct);
    }
    uint32_t rank = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (stopped(k)) {
            *this = TotalRanks();
            return;
        }
        const ExactDamage total = store[lineAt(k)].total();
        if (k == 0 || !(total == store[lineAt(k - 1)].total())) {
            rank = static_cast<uint32_t>(k + 1);
            if (!byLine) {
                m_totals.push_back(total);
                m_ranks.push_back(rank);
            }
        }
        if (byLine)
            m_lineRanks[lineAt(k)] = rank;
    }
}

std::size_t TotalRanks::rankOf(const ComboStore& store, uint32_t line) const {
    if (!m_lineRanks.empty())
        return line < m_lineRanks.size() ? m_lineRanks[line] : 0;
    const ExactDamage total = store[line].total();
    const auto found =
        std::lower_bound(m_totals.begin(), m_totals.end(), total,
                         [](const ExactDamage& held, const ExactDamage& wanted) { return wanted < held; });
    if (found == m_totals.end() || !(*found == total))
        return 0;
    return m_ranks[static_cast<std::size_t>(found - m_totals.begin())];
}

std::vector<uint32_t> MoveNameRanks(const ComboStore& store) {
    const std::size_t count = store.moveCount();
    std::vector<std::u16string> names(count);
    for (std::size_t move = 0; move < count; ++move)
        names[move] = ShiftJisToUtf16(store.moveName(move));
    std::vector<uint32_t> sorted = walkOrder(count, false);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&names](uint32_t a, uint32_t b) { return names[a] < names[b]; });
    std::vector<uint32_t> ranks(count);
    uint32_t rank = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && names[sorted[k]] != names[sorted[k - 1]])
            ++rank;
        ranks[sorted[k]] = rank;
    }
    return ranks;
}

} // namespace zelkomo
