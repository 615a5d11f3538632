// The best lines of set-ups far too big to walk, and against the straightforward way on one that can
// be walked: the walk into a store, then a stable sort of every line by total.
//
//   best_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Set-ups: 26 candidates at all nine positions (5,646,683,826,134 lines), plain, with each move at
// most once and with a move that must appear, and under the rules of four groups (normals, specials,
// supers that end the combo, one super a combo); 200 candidates at nine positions; the starter fixed
// with five positions of 26 candidates (12,356,631 lines), with and without the rules, where both
// ways run and must give the same rows; and 200 candidates of few names with a repeat limit that
// leaves few lines or none (nine names also with fractions kept), and of 200 names each at most once
// or twice, each after the same search without the limit; a move that must appear with nine moves each
// once, of nine names and of 26. peak_bytes_per_line is the
// growth of the resident memory's peak over one search, per line kept.

#include "data/ComboRules.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "ProcessStatus.h"
#include "StoreText.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::array<int32_t, kPositionCount> kRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};

/// Candidates named "技1".."技N" in Shift-JIS with damages spread so that many totals tie.
std::vector<WazaTableRec> Candidates(int count, int spread) {
    std::vector<WazaTableRec> candidates;
    for (int k = 1; k <= count; ++k)
        candidates.push_back({"\x8B\x5A" + std::to_string(k), 5 + k % spread});
    return candidates;
}

std::string StarterLine() {
    std::string line = "\x8E\x6E\x93\xAE"; // 始動
    line.resize(kMoveNameBytes, ' ');
    return line + "      24";
}

BestInputs NinePositions(int candidates, int spread) {
    BestInputs inputs;
    inputs.modes.fill(ModeCandidates);
    inputs.candidates = Candidates(candidates, spread);
    inputs.rates = kRates;
    return inputs;
}

/// The starter fixed and five positions of 26 candidates.
BestInputs WalkableInputs() {
    BestInputs inputs;
    inputs.modes = {ModeFixed,      ModeCandidates, ModeCandidates,
                    ModeCandidates, ModeCandidates, ModeCandidates};
    inputs.fixedMoves[0] = StarterLine();
    inputs.candidates = Candidates(26, 17);
    inputs.rates = kRates;
    return inputs;
}

const BestSearch& bigSearch() {
    static const BestSearch search(NinePositions(26, 17));
    return search;
}

const BestSearch& widestSearch() {
    static const BestSearch search(NinePositions(200, 97));
    return search;
}

/// 200 candidates sharing few names at all nine positions: the set-ups where a repeat limit leaves
/// fewest lines, or none.
template <int Names, CalcMethod Method = CalcMethod::Truncate> const BestSearch& fewNamesSearch() {
    static const BestSearch search = [] {
        BestInputs inputs = NinePositions(kWazaTableSize, 97);
        inputs.method = Method;
        for (std::size_t k = 0; k < inputs.candidates.size(); ++k)
            inputs.candidates[k].Name = "\x8B\x5A" + std::to_string(k % Names);
        return BestSearch(inputs);
    }();
    return search;
}

/// Nine names, fractions kept: the totals are hundredths, a hundred times as many values.
const BestSearch& nineNamesFractionsSearch() {
    return fewNamesSearch<9, CalcMethod::KeepFractions>();
}

/// Rules of four groups over candidates named as Candidates(26, ...) names them: 10 normals, 10
/// specials and 6 supers, normals and specials on the ground; normals lead to the ground and the
/// supers, specials to the supers, the supers end the combo, one super a combo. A fixed move is in no
/// group, so anything may follow it.
BestInputs WithFourGroups(BestInputs inputs) {
    const std::string group = "\x83\x4F\x83\x8B\x81\x5B\x83\x76 "; // グループ
    const std::string link = "\x82\xC2\x82\xC8\x82\xAA\x82\xE8 ";  // つながり
    std::vector<std::string> names;
    std::string normals = group + "N\n";
    std::string specials = group + "S\n";
    std::string supers = group + "X\n";
    for (std::size_t k = 0; k < inputs.candidates.size(); ++k) {
        names.push_back(inputs.candidates[k].Name);
        (k < 10 ? normals : k < 20 ? specials : supers) += "  " + names.back() + "\n";
    }
    const std::string text = normals + specials + supers + group + "G\n  N\n  S\n" + link + "N\n  G\n  X\n" +
                             link + "S\n  X\n" + link + "X\n" + "\x8F\xE3\x8C\xC0 X 1\n"; // 上限 X 1
    inputs.rules = std::make_shared<const ComboRules>(ParseComboRules(text, names));
    return inputs;
}

const BestSearch& ruledSearch() {
    static const BestSearch search(WithFourGroups(NinePositions(26, 17)));
    return search;
}

const BestSearch& walkableSearch() {
    static const BestSearch search(WalkableInputs());
    return search;
}

const BestSearch& ruledWalkableSearch() {
    static const BestSearch search(WithFourGroups(WalkableInputs()));
    return search;
}

/// The ranking's 段数 9 with 同じ技は k 回まで.
BestConstraints NineMovesEachAtMost(int repeats) {
    BestConstraints constraints;
    constraints.minMoves = kPositionCount;
    constraints.maxRepeats = repeats;
    return constraints;
}

BestConstraints EachMoveAtMost(int repeats) {
    BestConstraints constraints;
    constraints.maxRepeats = repeats;
    return constraints;
}

BestConstraints MustHave(int move) {
    BestConstraints constraints;
    constraints.required = {"\x8B\x5A" + std::to_string(move)};
    return constraints;
}

/// The ranking's 段数 9, 技 and 同じ技は 1 回まで at once.
BestConstraints NineMovesEachOnceWith(int move) {
    BestConstraints constraints = NineMovesEachAtMost(1);
    constraints.required = MustHave(move).required;
    return constraints;
}

/// Resets the resident memory's peak to what is resident now (Linux: clear_refs 5).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// The growth of the resident peak over one search, in bytes per line kept.
double PeakBytesPerLine(const BestSearch& search, std::size_t count, const BestConstraints& constraints) {
    malloc_trim(0);
    ResetPeak();
    const long before = testsupport::StatusKb("VmRSS");
    const BestLines best = search.run(count, constraints);
    const long peak = testsupport::StatusKb("VmHWM");
    return double(peak - before) * 1024.0 / double(std::max<std::size_t>(best.ranked.size(), 1));
}

void BM_Best(benchmark::State& state, const BestSearch& (*search)(), const BestConstraints& constraints) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::size_t kept = 0;
    for ([[maybe_unused]] auto _ : state) {
        const BestLines best = search().run(count, constraints);
        kept = best.ranked.size();
        benchmark::DoNotOptimize(best.ranked.data());
    }
    state.counters["lines"] = double(kept);
    state.counters["peak_bytes_per_line"] = PeakBytesPerLine(search(), count, constraints);
}

/// The positions of a set-up for the walk.
class InputPositions : public PositionSource {
public:
    explicit InputPositions(const BestInputs& inputs) : m_inputs(inputs) {}
    int Mode(int position) override { return m_inputs.modes[static_cast<std::size_t>(position)]; }
    std::string FixedMoveLine(int position) override {
        return m_inputs.fixedMoves[static_cast<std::size_t>(position)];
    }

private:
    const BestInputs& m_inputs;
};

class NoSink : public SearchSink {
public:
    void AppendLine(std::string_view) override {}
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
};

/// The straightforward way: every line into a store, an index sorted stably by total, cut at count.
struct WalkAndSort {
    std::shared_ptr<ComboStore> store = std::make_shared<ComboStore>();
    std::vector<uint32_t> rows;
};

WalkAndSort WalkAndSortBest(std::size_t count, const BestInputs& inputs) {
    WalkAndSort result;
    auto search = std::make_unique<ComboSearch>();
    std::copy(inputs.candidates.begin(), inputs.candidates.end(), search->WazaTable.begin());
    search->WazaCount = static_cast<int>(inputs.candidates.size());
    search->PositionRate = inputs.rates;
    search->setRules(inputs.rules);
    search->setStore(result.store.get());
    InputPositions positions(inputs);
    NoSink sink;
    search->SearchStep(positions, sink, 0, 0, 0, "");
    const ComboStore& store = *result.store;
    result.rows.resize(store.size());
    std::iota(result.rows.begin(), result.rows.end(), 0u);
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [&store](uint32_t a, uint32_t b) { return store[a].total() > store[b].total(); });
    result.rows.resize(std::min(count, result.rows.size()));
    return result;
}

void BM_WalkAndSort(benchmark::State& state, BestInputs (*inputs)()) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const BestInputs walked = inputs();
    for ([[maybe_unused]] auto _ : state) {
        const WalkAndSort best = WalkAndSortBest(count, walked);
        benchmark::DoNotOptimize(best.rows.data());
    }
    state.counters["lines"] = double(count);
}

/// Both ways must give the same rows, byte for byte, before either is timed.
bool SameRows(const BestInputs& inputs, const BestSearch& search) {
    for (const std::size_t count : {std::size_t{1000}, std::size_t{1'000'000}}) {
        const WalkAndSort plain = WalkAndSortBest(count, inputs);
        const BestLines best = search.run(count);
        bool same = best.ranked.size() == plain.rows.size();
        for (std::size_t i = 0; same && i < plain.rows.size(); ++i)
            same = reference::LineText(*best.store, best.ranked[i]) ==
                   reference::LineText(*plain.store, plain.rows[i]);
        if (!same) {
            std::fprintf(stderr, "the best search and the walk with a sort give different rows (best %zu)\n",
                         count);
            return false;
        }
    }
    std::printf("best 1,000 and 1,000,000 of %s lines%s: the same rows from both ways\n",
                search.lineCount().groupedText().c_str(), inputs.rules ? " under rules" : "");
    return true;
}

BestInputs RuledWalkableInputs() {
    return WithFourGroups(WalkableInputs());
}

void Rounds(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

/// The best 1,000 and the best 1,000,000 lines of a search.
void BothCounts(benchmark::internal::Benchmark* b) {
    Rounds(b->Arg(1000)->Arg(1'000'000));
}

BENCHMARK_CAPTURE(BM_Best, nine_of_26, bigSearch, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_26_each_once, bigSearch, EachMoveAtMost(1))->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_26_must_have, bigSearch, MustHave(7))->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200, widestSearch, BestConstraints{})->Apply(BothCounts);
// The filters' worst cases, each after the same search without it: no line passes (four names, each
// at most twice, for nine moves), or the fewest lines do (five names twice, three names three times,
// nine names once).
BENCHMARK_CAPTURE(BM_Best, nine_of_200_4_names, fewNamesSearch<4>, BestConstraints{})
    ->Arg(1'000'000)
    ->Apply(Rounds);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_4_names_nine_twice, fewNamesSearch<4>, NineMovesEachAtMost(2))
    ->Arg(1'000'000)
    ->Apply(Rounds);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_5_names, fewNamesSearch<5>, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_5_names_nine_twice, fewNamesSearch<5>, NineMovesEachAtMost(2))
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_3_names, fewNamesSearch<3>, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_3_names_nine_thrice, fewNamesSearch<3>, NineMovesEachAtMost(3))
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_9_names, fewNamesSearch<9>, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_9_names_nine_once, fewNamesSearch<9>, NineMovesEachAtMost(1))
    ->Apply(BothCounts);
// A move that must appear under the same limit: nine names, and 26 (nine_of_26 is that set-up
// without either).
BENCHMARK_CAPTURE(BM_Best, nine_of_200_9_names_must_have_nine_once, fewNamesSearch<9>,
                  NineMovesEachOnceWith(1))
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_26_must_have_nine_once, bigSearch, NineMovesEachOnceWith(7))
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_9_names_fractions, nineNamesFractionsSearch, BestConstraints{})
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_9_names_fractions_nine_once, nineNamesFractionsSearch,
                  NineMovesEachAtMost(1))
    ->Apply(BothCounts);
// Two hundred names under a limit (nine_of_200 is the same set-up without it): once, and twice, where
// the moves each position may need are too many to count every combination of their uses.
BENCHMARK_CAPTURE(BM_Best, nine_of_200_each_once, widestSearch, EachMoveAtMost(1))->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_200_each_twice, widestSearch, EachMoveAtMost(2))->Apply(BothCounts);
// Under the rules of four groups (nine_of_26 is the same set-up without them).
BENCHMARK_CAPTURE(BM_Best, nine_of_26_ruled, ruledSearch, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, nine_of_26_ruled_nine_once, ruledSearch, NineMovesEachAtMost(1))
    ->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, five_of_26, walkableSearch, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_Best, five_of_26_ruled, ruledWalkableSearch, BestConstraints{})->Apply(BothCounts);
BENCHMARK_CAPTURE(BM_WalkAndSort, five_of_26, WalkableInputs)->Arg(1000)->Arg(1'000'000)->Apply(Rounds);
BENCHMARK_CAPTURE(BM_WalkAndSort, five_of_26_ruled, RuledWalkableInputs)->Apply(BothCounts);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !SameRows(WalkableInputs(), walkableSearch()) ||
        !SameRows(RuledWalkableInputs(), ruledWalkableSearch()))
        return 1;
    std::printf("nine positions of 26 candidates: %s lines; of 200: %s\n",
                bigSearch().lineCount().groupedText().c_str(),
                widestSearch().lineCount().groupedText().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
