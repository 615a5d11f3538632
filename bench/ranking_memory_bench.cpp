// Memory of the ranking's orders at the store's limit: a store of 50,000,000 lines (a starter and
// five positions of 35 candidates, cut there), sorted by each column, against the straightforward
// form in the same run: a std::stable_sort of an index vector with an indirect comparison. Each
// sort runs in a child process of its own, with the allocator's free memory given back first, so
// that what it adds to the resident memory at its peak is its own; that peak is set against the
// store's own memory. The window lets the order it shows go before it makes the next one, keeping
// only the lines of the rows in view, so a sort there costs about what it costs here.
//
//   ranking_memory_bench [--benchmark_filter=...] [lines]

#include "search/ComboOrder.h"

#include "ProcessStatus.h"
#include "StoreFill.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr double kMiB = 1 << 20;

std::size_t g_lines = ComboStore::kDefaultLimit;

/// What fn adds to the resident memory at its peak, in bytes.
template <typename Fn> double peakGrowth(const Fn& fn) {
    return static_cast<double>(testsupport::PeakGrowthKib(fn)) * 1024;
}

/// A starter and five positions of 35 candidates, as a run makes them: 54 million lines, cut at
/// g_lines.
std::shared_ptr<ComboStore> largeRun(bool fractions) {
    auto store = std::make_shared<ComboStore>();
    storefill::WalkFill fill(*store, storefill::numberedCandidates(35), 5, fractions);
    fill.run({"\x8E\x6E\x93\xAE", 24}, g_lines);
    return store;
}

const ComboStore& store(bool fractions) {
    static const auto whole = largeRun(false);
    if (!fractions)
        return *whole;
    static const auto exact = largeRun(true);
    return *exact;
}

void report(benchmark::State& state, const ComboStore& lines, double peak) {
    const auto storeBytes = static_cast<double>(lines.memoryBytes());
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["store_MiB"] = storeBytes / kMiB;
    state.counters["sort_peak_MiB"] = peak / kMiB;
    // The store and the sort together, against the store alone.
    state.counters["x_store"] = (storeBytes + peak) / storeBytes;
}

void BM_OrderLines(benchmark::State& state, LineOrder order, bool fractions) {
    const ComboStore& lines = store(fractions);
    for ([[maybe_unused]] auto _ : state) {
        std::vector<uint32_t> sorted = OrderLines(lines, order);
        benchmark::DoNotOptimize(sorted.data());
    }
    report(state, lines, peakGrowth([&] { benchmark::DoNotOptimize(OrderLines(lines, order).size()); }));
}

void BM_StableSortByTotal(benchmark::State& state) {
    const ComboStore& lines = store(false);
    const auto sort = [&lines] {
        std::vector<uint32_t> sorted(lines.size());
        std::iota(sorted.begin(), sorted.end(), 0u);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&lines](uint32_t a, uint32_t b) { return lines[a].total() > lines[b].total(); });
        return sorted;
    };
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(sort().data());
    report(state, lines, peakGrowth([&] { benchmark::DoNotOptimize(sort().size()); }));
}

void registerAll() {
    const auto once = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    };
    once(benchmark::RegisterBenchmark("OrderLines/total/whole", BM_OrderLines, kDefaultOrder, false));
    once(benchmark::RegisterBenchmark("OrderLines/total/fractions", BM_OrderLines, kDefaultOrder, true));
    once(benchmark::RegisterBenchmark("OrderLines/total_ascending", BM_OrderLines,
                                      LineOrder{OrderKey::Total, false}, false));
    once(benchmark::RegisterBenchmark("OrderLines/moves", BM_OrderLines, LineOrder{OrderKey::Moves, false},
                                      false));
    once(benchmark::RegisterBenchmark("OrderLines/combo", BM_OrderLines, LineOrder{OrderKey::Combo, false},
                                      false));
    once(benchmark::RegisterBenchmark("OrderLines/combo_descending", BM_OrderLines,
                                      LineOrder{OrderKey::Combo, true}, false));
    once(benchmark::RegisterBenchmark("OrderLines/walk", BM_OrderLines, LineOrder{OrderKey::Walk, true},
                                      false));
    once(benchmark::RegisterBenchmark("StableSortByTotal", BM_StableSortByTotal));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        g_lines = std::strtoul(argv[1], nullptr, 10);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
