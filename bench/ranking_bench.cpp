// The ranking's orders and filters over a store of 10,000,000 lines (a starter and five positions of
// 26 candidates, cut there), against the plain forms in the same run: a std::stable_sort of an index
// vector with an indirect comparison, and a filter that makes, decodes and searches each line's text.
//
//   ranking_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "data/ShiftJis.h"
#include "search/ComboFilter.h"
#include "search/ComboOrder.h"

#include "StoreFill.h"
#include "StoreText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::size_t kLines = 10'000'000;
constexpr std::size_t kSmallLines = 1'000'000;

const ComboStore& wholeStore() {
    static const auto store = storefill::largeRun(kLines);
    return *store;
}

const ComboStore& fractionStore() {
    static const auto store = storefill::largeRun(kLines, true);
    return *store;
}

const ComboStore& smallStore() {
    static const auto store = storefill::largeRun(kSmallLines);
    return *store;
}

/// kLines first moves with totals drawn at random: truncated totals over the whole 32-bit range a
/// truncating run's totals can take, or exact totals with their whole units over the whole 64-bit
/// range and any hundredths.
std::shared_ptr<ComboStore> spreadStore(bool fractions) {
    auto store = std::make_shared<ComboStore>();
    store->setKeepsFractions(fractions);
    const auto move = static_cast<uint16_t>(store->moveIndex("x"));
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int64_t> whole =
        fractions ? std::uniform_int_distribution<int64_t>(INT64_MIN, INT64_MAX)
                  : std::uniform_int_distribution<int64_t>(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> hundredths(0, fractions ? 99 : 0);
    for (std::size_t i = 0; i < kLines; ++i)
        store->append(ComboStore::kNoParent, move, ExactDamage{whole(random), hundredths(random)});
    return store;
}

const ComboStore& truncatedSpreadStore() {
    static const auto store = spreadStore(false);
    return *store;
}

const ComboStore& exactSpreadStore() {
    static const auto store = spreadStore(true);
    return *store;
}

const ComboStore& storeFor(const benchmark::State& state) {
    switch (state.range(0)) {
    case 0:
        return wholeStore();
    case 1:
        return fractionStore();
    case 3:
        return truncatedSpreadStore();
    case 4:
        return exactSpreadStore();
    default:
        return smallStore();
    }
}

void setLines(benchmark::State& state, std::size_t lines) {
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_OrderLines(benchmark::State& state, OrderKey key) {
    const ComboStore& store = storeFor(state);
    for ([[maybe_unused]] auto _ : state) {
        std::vector<uint32_t> order = OrderLines(store, {key, true});
        benchmark::DoNotOptimize(order.data());
    }
    setLines(state, store.size());
}

void BM_StableSortByTotal(benchmark::State& state) {
    const ComboStore& store = storeFor(state);
    for ([[maybe_unused]] auto _ : state) {
        std::vector<uint32_t> order(store.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&store](uint32_t a, uint32_t b) { return store[a].total() > store[b].total(); });
        benchmark::DoNotOptimize(order.data());
    }
    setLines(state, store.size());
}

void BM_StableSortByComboText(benchmark::State& state) {
    const ComboStore& store = storeFor(state);
    for ([[maybe_unused]] auto _ : state) {
        std::vector<uint32_t> order(store.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&store](uint32_t a, uint32_t b) {
            return ShiftJisToUtf16(reference::ComboText(store, a)) <
                   ShiftJisToUtf16(reference::ComboText(store, b));
        });
        benchmark::DoNotOptimize(order.data());
    }
    setLines(state, store.size());
}

int moveNamed(const ComboStore& store, const char* utf8) {
    const std::string name = Utf8ToShiftJis(utf8);
    for (std::size_t move = 0; move < store.moveCount(); ++move) {
        if (store.moveName(move) == name)
            return static_cast<int>(move);
    }
    return -1;
}

/// The filter as the window runs it: the flags, then the lines of the shown order that pass.
void BM_Filter(benchmark::State& state, LineFilter filter) {
    const ComboStore& store = storeFor(state);
    if (filter.move >= 0)
        filter.move = moveNamed(store, "技7");
    const std::vector<uint32_t> order = OrderLines(store, kDefaultOrder);
    std::size_t shown = 0;
    for ([[maybe_unused]] auto _ : state) {
        const std::vector<uint8_t> matches = MatchLines(store, filter);
        const std::vector<uint32_t> lines = SelectLines(order, matches);
        shown = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    setLines(state, store.size());
    state.counters["shown"] = static_cast<double>(shown);
}

void BM_FilterByLineText(benchmark::State& state, const std::u16string& pattern) {
    const ComboStore& store = storeFor(state);
    const std::vector<uint32_t> order = OrderLines(store, kDefaultOrder);
    std::size_t shown = 0;
    for ([[maybe_unused]] auto _ : state) {
        std::vector<uint32_t> lines;
        for (const uint32_t line : order) {
            if (ShiftJisToUtf16(reference::ComboText(store, line).substr(1)).find(pattern) !=
                std::u16string::npos)
                lines.push_back(line);
        }
        shown = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    setLines(state, store.size());
    state.counters["shown"] = static_cast<double>(shown);
}

// range(0): 0 the 10,000,000 lines with whole totals, 1 the same with fractions kept, 2 the first
// 1,000,000 lines with whole totals; 3 and 4 10,000,000 totals at random over the whole range of
// each method: 32-bit truncated totals, and exact totals of 64-bit whole units and hundredths.
const std::u16string kText = u"技7 技1";

BENCHMARK_CAPTURE(BM_OrderLines, total, OrderKey::Total)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StableSortByTotal)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OrderLines, moves, OrderKey::Moves)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OrderLines, combo, OrderKey::Combo)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StableSortByComboText)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Filter, moves, LineFilter{4, -1, {}, {}, 0})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Filter, move, LineFilter{0, 1, {}, {}, 0})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Filter, text, LineFilter{0, -1, kText, {}, 0})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Filter, all_three, LineFilter{5, 1, u"技1", {}, 0})
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FilterByLineText, text, kText)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
