// The combo rules' cost: the exact line count under rules of 26 candidates at nine positions against
// the plain count over every move and state, and the walk with rules against the walk without them,
// per line written.

#include "data/ComboRules.h"
#include "data/ShiftJis.h"
#include "search/ComboSearch.h"
#include "search/LineCount.h"

#include "RulesReference.h"
#include "WalkBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;

namespace {

constexpr std::array<int32_t, kPositionCount> kRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};

/// 10 normals, 10 specials and 6 supers.
std::vector<std::string> MoveNames() {
    std::vector<std::string> names;
    names.reserve(32);
    for (int i = 0; i < 10; ++i)
        names.push_back("Normal " + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        names.push_back("Special " + std::to_string(i));
    for (int i = 0; i < 6; ++i)
        names.push_back("Super " + std::to_string(i));
    return names;
}

/// Four groups: normals into normals, specials and supers, specials into supers, supers end the
/// combo, one super a combo.
const ComboRules& Rules() {
    static const ComboRules rules = [] {
        std::string text = "グループ 通常技\n";
        const std::vector<std::string> names = MoveNames();
        for (int i = 0; i < 10; ++i)
            text += "  " + names[static_cast<std::size_t>(i)] + "\n";
        text += "グループ 必殺技\n";
        for (int i = 10; i < 20; ++i)
            text += "  " + names[static_cast<std::size_t>(i)] + "\n";
        text += "グループ 超必殺技\n";
        for (int i = 20; i < 26; ++i)
            text += "  " + names[static_cast<std::size_t>(i)] + "\n";
        text += "グループ 通常技の後\n  通常技\n  必殺技\n  超必殺技\n";
        text += "つながり 通常技\n  通常技の後\nつながり 必殺技\n  超必殺技\nつながり 超必殺技\n";
        text += "上限 超必殺技 1\n";
        return ParseComboRules(Utf8ToShiftJis(text), names);
    }();
    return rules;
}

std::array<int, kPositionCount> NineCandidatePositions() {
    std::array<int, kPositionCount> modes;
    modes.fill(ModeCandidates);
    return modes;
}

void BM_RuledLineCount(benchmark::State& state) {
    const std::vector<std::string> names = MoveNames();
    const std::array<std::string, kPositionCount> fixed;
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(RuledLineCount(NineCandidatePositions(), names, fixed, &Rules()));
}

void BM_PlainCountOverStates(benchmark::State& state) {
    const std::vector<std::string> names = MoveNames();
    const std::array<std::string, kPositionCount> fixed;
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(reference::PlainRuledCount(NineCandidatePositions(), names, fixed, Rules()));
}

/// The starter fixed (a normal), five candidate positions after it: 12,356,631 lines without rules.
walkbench::FixedStarterPositions WalkPositions() {
    return {reference::MoveLine("Normal 0", 25), 5};
}

using walkbench::CopySink;

std::unique_ptr<ComboSearch> MakeSearch(bool ruled) {
    auto search = std::make_unique<ComboSearch>();
    const std::vector<std::string> names = MoveNames();
    for (std::size_t k = 0; k < names.size(); ++k)
        search->WazaTable.at(k) = {names[k], 8 + 3 * static_cast<int32_t>(k)};
    search->WazaCount = static_cast<int>(names.size());
    search->PositionRate = kRates;
    if (ruled)
        search->setRules(std::make_shared<const ComboRules>(Rules()));
    return search;
}

void WalkBench(benchmark::State& state, bool ruled) {
    auto search = MakeSearch(ruled);
    walkbench::FixedStarterPositions positions = WalkPositions();
    CopySink sink;
    for ([[maybe_unused]] auto _ : state)
        walkbench::RunWalk(*search, positions, sink);
    const long linesPerRun = sink.lines() / long(state.iterations());
    state.counters["lines"] = double(linesPerRun);
    state.counters["ns_per_line"] =
        benchmark::Counter(double(linesPerRun) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WalkWithoutRules(benchmark::State& state) {
    WalkBench(state, false);
}

void BM_WalkWithRules(benchmark::State& state) {
    WalkBench(state, true);
}

void Rounds(benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", walkbench::Minimum);
}

BENCHMARK(BM_RuledLineCount)->Unit(benchmark::kMicrosecond)->Apply(Rounds);
BENCHMARK(BM_PlainCountOverStates)->Unit(benchmark::kMicrosecond)->Apply(Rounds);
BENCHMARK(BM_WalkWithoutRules)->Unit(benchmark::kMillisecond)->Apply(Rounds);
BENCHMARK(BM_WalkWithRules)->Unit(benchmark::kMillisecond)->Apply(Rounds);

/// The count and the plain count must agree, and the count must be the walk's lines, before timing.
bool SameCounts() {
    const std::vector<std::string> names = MoveNames();
    const std::array<std::string, kPositionCount> fixed;
    const LineCount count = RuledLineCount(NineCandidatePositions(), names, fixed, &Rules());
    if (count !=
        reference::ToLineCount(reference::PlainRuledCount(NineCandidatePositions(), names, fixed, Rules()))) {
        std::fprintf(stderr, "the count and the plain count differ\n");
        return false;
    }
    auto search = MakeSearch(true);
    walkbench::FixedStarterPositions positions = WalkPositions();
    CopySink sink;
    walkbench::RunWalk(*search, positions, sink);
    std::array<int, kPositionCount> walkModes{ModeFixed,      ModeCandidates, ModeCandidates,
                                              ModeCandidates, ModeCandidates, ModeCandidates};
    std::array<std::string, kPositionCount> walkFixed;
    walkFixed[0] = "Normal 0";
    if (RuledLineCount(walkModes, names, walkFixed, &Rules()) !=
        LineCount(static_cast<uint64_t>(sink.lines()))) {
        std::fprintf(stderr, "the walk with rules writes other than the count\n");
        return false;
    }
    std::printf("26 x 9 under the four-group rules: %s lines; the walk with rules writes %ld\n",
                count.groupedText().c_str(), sink.lines());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The repetitions of the benchmarks run in random order unless the command line says otherwise,
    // so that a change of the shared machine's load falls on the walk with rules and the walk without
    // them alike, not on the one that runs later.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    const bool asked = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::string_view(arg).starts_with("--benchmark_enable_random_interleaving");
    });
    if (!asked)
        args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()) || !SameCounts())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
