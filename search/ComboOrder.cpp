#include "search/ComboOrder.h"

#include "data/ShiftJis.h"
#include "search/ComboTextOrder.h"
#include "search/Parts.h"

#include <algorithm>
#include <array>
#include <atomic>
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

/// For totals too far apart for the radix keys: a plain stable sort, walk order within ties.
std::vector<uint32_t> byTotalCompared(const ComboStore& store, bool descending) {
    std::vector<uint32_t> order = walkOrder(store.size(), false);
    std::stable_sort(order.begin(), order.end(), [&store, descending](uint32_t a, uint32_t b) {
        return descending ? store[a].total() > store[b].total() : store[a].total() < store[b].total();
    });
    return order;
}

/// The radix digits of a key: 2,048 counters stay in the first-level cache.
constexpr unsigned kDigitBits = 11;
constexpr std::size_t kDigitValues = std::size_t{1} << kDigitBits;
constexpr uint64_t kDigitMask = kDigitValues - 1;
/// Keys whose top digits span more than three digits go to the comparison sort.
constexpr unsigned kMaxDigits = 3;

using Histogram = std::array<uint32_t, kDigitValues>;

/// What one part of the store holds: its lowest and highest key and the counts of each key digit.
struct PartCounts {
    uint64_t low = UINT64_MAX;
    uint64_t high = 0;
    bool whole = true; ///< every total a multiple of the unit
    bool fits = true;  ///< every total fits a 64-bit count of hundredths
    std::array<Histogram, kMaxDigits> digits{};
};

/// Sorts by a key that keeps the order of the totals: the total in units (hundredths, or whole values
/// when every total is whole), shifted to unsigned, and complemented when the highest comes first.
/// The lines go out by the key's top digit into one run a digit value, and each run is then sorted
/// by the digits below, in the cache. Only as many digits are taken as the keys span; the top digit
/// wraps around, so keys close together never need one more. Lines that tie keep their walk order:
/// the parts go out in walk order and every sort within a run is stable or takes the line as the
/// last key. The passes run in parts on several threads.
class TotalSort {
public:
    TotalSort(const ComboStore& store, bool descending, const std::stop_token& stop)
        : m_store(store), m_descending(descending), m_stop(stop), m_size(store.size()),
          m_parts(PartsFor(m_size)), m_counts(m_parts) {}

    std::vector<uint32_t> run() {
        // A store of whole totals says so; the unit is checked all the same.
        m_unit = m_store.keepsFractions() ? 1 : 100;
        countKeys();
        if (m_unit != 1 && !m_whole) {
            m_unit = 1;
            countKeys();
        }
        if (!m_fits || !chooseDigits())
            return byTotalCompared(m_store, m_descending);
        if (m_stop.stop_requested())
            return {};
        std::vector<uint32_t> order(m_size);
        if (m_digits == 1) {
            scatter([&order](std::size_t at, uint32_t line, uint64_t) { order[at] = line; });
            return order;
        }
        auto items = std::make_unique_for_overwrite<uint64_t[]>(m_size);
        const uint64_t lowMask = (uint64_t{1} << m_shift) - 1;
        scatter([&items, lowMask](std::size_t at, uint32_t line, uint64_t key) {
            items[at] = (key & lowMask) << 32 | line;
        });
        if (m_stop.stop_requested())
            return {};
        sortRuns(items.get(), order);
        return order;
    }

private:
    /// Whole units that still fit a 64-bit count of hundredths.
    static constexpr int64_t kWholeLimit = INT64_MAX / 100 - 1;

    uint64_t keyOf(const StoredLine& line) const {
        const int64_t units = m_unit == 1 ? line.whole * 100 + line.hundredths : line.whole;
        const uint64_t key = static_cast<uint64_t>(units) ^ (uint64_t{1} << 63);
        return m_descending ? ~key : key;
    }

    void countKeys() {
        RunInParts(m_size, m_parts, [this](unsigned part, std::size_t begin, std::size_t end) {
            PartCounts counts;
            for (std::size_t i = begin; i < end; ++i) {
                const StoredLine& line = m_store[i];
                counts.whole = counts.whole && (m_unit == 1 || line.hundredths == 0);
                if (m_unit == 1 && (line.whole > kWholeLimit || line.whole < -kWholeLimit)) {
                    counts.fits = false;
                    continue;
                }
                const uint64_t key = keyOf(line);
                counts.low = std::min(counts.low, key);
                counts.high = std::max(counts.high, key);
                for (unsigned d = 0; d < kMaxDigits; ++d)
                    ++counts.digits[d][(key >> (d * kDigitBits)) & kDigitMask];
            }
            m_counts[part] = counts;
        });
        m_low = UINT64_MAX;
        m_high = 0;
        m_whole = true;
        m_fits = true;
        for (const PartCounts& counts : m_counts) {
            m_fits = m_fits && counts.fits;
            m_low = std::min(m_low, counts.low);
            m_high = std::max(m_high, counts.high);
            m_whole = m_whole && counts.whole;
        }
    }

    /// The fewest digits whose top one spans less than its values; false beyond three digits.
    bool chooseDigits() {
        for (m_digits = 1; m_digits <= kMaxDigits; ++m_digits) {
            m_shift = (m_digits - 1) * kDigitBits;
            if ((m_high >> m_shift) - (m_low >> m_shift) < kDigitValues)
                return true;
        }
        return false;
    }

    /// Sends each line to place(at, line, key), at its run's next place, runs in the order of their
    /// top digit from the lowest key's, and the parts in walk order within a run.
    template <typename Place> void scatter(const Place& place) {
        const std::size_t top = m_digits - 1;
        const uint64_t first = (m_low >> m_shift) & kDigitMask;
        std::vector<Histogram> next(m_parts);
        m_runStart.assign(kDigitValues + 1, 0);
        uint32_t offset = 0;
        for (std::size_t k = 0; k < kDigitValues; ++k) {
            const std::size_t digit = (first + k) & kDigitMask;
            m_runStart[k] = offset;
            for (unsigned part = 0; part < m_parts; ++part) {
                next[part][digit] = offset;
                offset += m_counts[part].digits[top][digit];
            }
        }
        m_runStart[kDigitValues] = offset;
        RunInParts(m_size, m_parts, [&](unsigned part, std::size_t begin, std::size_t end) {
            Histogram& at = next[part];
            for (std::size_t i = begin; i < end; ++i) {
                const uint64_t key = keyOf(m_store[i]);
                place(at[(key >> m_shift) & kDigitMask]++, static_cast<uint32_t>(i), key);
            }
        });
    }

    /// Sorts each run by the key digits below its top digit, and keeps the lines.
    void sortRuns(uint64_t* items, std::vector<uint32_t>& order) {
        std::atomic<std::size_t> nextRun = 0;
        RunInParts(m_parts, m_parts, [&](unsigned, std::size_t, std::size_t) {
            Histogram counts;
            for (std::size_t run; (run = nextRun++) < kDigitValues;) {
                const uint32_t begin = m_runStart[run];
                const uint32_t end = m_runStart[run + 1];
                if (m_digits == 2) {
                    // One more digit: a counting sort, stable, straight into the order.
                    counts.fill(0);
                    for (uint32_t k = begin; k < end; ++k)
                        ++counts[(items[k] >> 32) & kDigitMask];
                    uint32_t offset = begin;
                    for (uint32_t& count : counts)
                        offset += std::exchange(count, offset);
                    for (uint32_t k = begin; k < end; ++k)
                        order[counts[(items[k] >> 32) & kDigitMask]++] = static_cast<uint32_t>(items[k]);
                } else {
                    // The line is the item's last key, so a plain sort keeps ties in walk order.
                    std::sort(items + begin, items + end);
                    for (uint32_t k = begin; k < end; ++k)
                        order[k] = static_cast<uint32_t>(items[k]);
                }
            }
        });
    }

    const ComboStore& m_store;
    const bool m_descending;
    const std::stop_token& m_stop;
    const std::size_t m_size;
    const unsigned m_parts;
    std::vector<PartCounts> m_counts;
    int64_t m_unit = 1;
    uint64_t m_low = 0;
    uint64_t m_high = 0;
    bool m_whole = true;
    bool m_fits = true;
    unsigned m_digits = 1;
    unsigned m_shift = 0;
    std::vector<uint32_t> m_runStart; // where the run of each k-th top digit starts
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
