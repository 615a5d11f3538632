// Lines per second of the combo enumeration, against the plain recursive reference walk and against
// the floor: copying the same lines, already made, into the same buffer.

#include "data/MoveData.h"
#include "search/ComboSearch.h"

#include "ReferenceWalk.h"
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

// With the starter's own line and one line for each shorter combo, 15 candidates at five positions
// give 1 + 15 + 225 + 3,375 + 50,625 + 759,375 = 813,616 lines a run.
constexpr int kCandidatePositions = 5;
// Both forms are given these same rates, since the check before timing compares their output byte
// for byte.
constexpr std::array<int32_t, kPositionCount> kRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};
const char* const kCandidateNames[] = {"Jab",         "Straight", "Low Kick",  "Uppercut", "Elbow",
                                       "Knee Strike", "Sweep",    "Spin Kick", "Palm",     "Hook",
                                       "Backfist",    "Axe Kick", "Shoulder",  "Headbutt", "Dash Punch"};
constexpr int kCandidateCount = int(std::size(kCandidateNames));

/// The starter fixed, five candidate positions after it, none beyond.
walkbench::FixedStarterPositions BenchPositions() {
    std::string starter = "Rising Knee";
    // The damage is read from the columns after the name, so the name is padded to its full width
    // first. The six spaces and "25" then fill the eight columns of the damage field.
    starter.resize(kMoveNameBytes, ' ');
    return {starter + "      25  starter", kCandidatePositions};
}

using walkbench::CopySink;

/// Keeps every line, for the check before timing and for the floor.
class KeepSink : public CopySink {
public:
    // Lines are stored end to end without separators, and each one's end offset is kept: "ab" and
    // "cde" give the text "abcde" and the ends 2 and 5. A line begins where the one before it
    // ended, the first at 0.
    void AppendLine(std::string_view line) override {
        text.append(line);
        ends.push_back(text.size());
    }
    std::string text;
    std::vector<std::size_t> ends;
};

std::vector<WazaTableRec> Candidates() {
    std::vector<WazaTableRec> candidates;
    candidates.reserve(kCandidateCount);
    for (int k = 0; k < kCandidateCount; ++k) {
        // The damages rise in steps of 3, from 8 for the first candidate to 50 for the fifteenth.
        candidates.push_back({kCandidateNames[k], 8 + 3 * k});
    }
    return candidates;
}

std::unique_ptr<ComboSearch> MakeComboSearch() {
    auto search = std::make_unique<ComboSearch>();
    const std::vector<WazaTableRec> candidates = Candidates();
    std::copy(candidates.begin(), candidates.end(), search->WazaTable.begin());
    // The table is filled from its front, and the count must match the entries copied.
    search->WazaCount = kCandidateCount;
    search->PositionRate = kRates;
    return search;
}

/// One run of the plain recursive form.
void RunPlainRecursion(PositionSource& source, SearchSink& sink) {
    // The temporary candidate vector lives until run() returns, because both are in one full
    // expression. Building it is part of each timed run, unlike the search's table, which is set
    // up once before the loop.
    reference::ReferenceWalk(Candidates(), kRates, source, sink).run();
}

/// The lines of one run, made once.
const KeepSink& MadeLines() {
    // Made on the first call, which comes from SameLines, so the floor's timing never includes the
    // walk. Being static, it also keeps the views into its text valid.
    static const KeepSink lines = [] {
        KeepSink sink;
        walkbench::FixedStarterPositions positions = BenchPositions();
        walkbench::RunWalk(*MakeComboSearch(), positions, sink);
        return sink;
    }();
    return lines;
}

void SetLineRate(benchmark::State& state, long linesPerRun) {
    // kIsRate divides the lines of all iterations together by the measured time.
    state.counters["lines_per_second"] =
        benchmark::Counter(double(linesPerRun) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines"] = double(linesPerRun);
}

void BM_ComboSearch(benchmark::State& state) {
    auto search = MakeComboSearch();
    walkbench::FixedStarterPositions positions = BenchPositions();
    CopySink sink;
    for ([[maybe_unused]] auto _ : state) {
        walkbench::RunWalk(*search, positions, sink);
    }
    // The sink counts on through all iterations, so the total is divided back to one run's lines.
    // The division is exact because each run writes the same lines.
    SetLineRate(state, sink.lines() / long(state.iterations()));
}

void BM_PlainRecursion(benchmark::State& state) {
    walkbench::FixedStarterPositions positions = BenchPositions();
    CopySink sink;
    for ([[maybe_unused]] auto _ : state) {
        RunPlainRecursion(positions, sink);
    }
    SetLineRate(state, sink.lines() / long(state.iterations()));
}

void BM_CopyFloor(benchmark::State& state) {
    const KeepSink& made = MadeLines();
    const std::string_view text = made.text;
    CopySink sink;
    // Through the interface, as the enumeration writes: the call must not be resolved at compile time.
    SearchSink* out = &sink;
    benchmark::DoNotOptimize(out);
    for ([[maybe_unused]] auto _ : state) {
        std::size_t begin = 0;
        for (std::size_t end : made.ends) {
            out->AppendLine(text.substr(begin, end - begin));
            begin = end;
        }
    }
    SetLineRate(state, sink.lines() / long(state.iterations()));
}

void Rounds(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->ComputeStatistics("min", walkbench::Minimum)
        ->ComputeStatistics("max", walkbench::Maximum);
}

BENCHMARK(BM_ComboSearch)->Apply(Rounds);
BENCHMARK(BM_PlainRecursion)->Apply(Rounds);
BENCHMARK(BM_CopyFloor)->Apply(Rounds);

/// Our enumeration and the plain recursive form must write the same lines before either is timed.
bool SameLines() {
    KeepSink plain;
    walkbench::FixedStarterPositions positions = BenchPositions();
    RunPlainRecursion(positions, plain);
    const KeepSink& ours = MadeLines();
    // The ends are compared too, since equal text can hide different line breaks: "ab", "c" and
    // "a", "bc" both join to "abc".
    if (plain.text != ours.text || plain.ends != ours.ends) {
        std::fprintf(stderr, "the enumeration and the plain recursive form write different lines\n");
        return false;
    }
    std::printf("%zu lines per run, the same from both forms\n", ours.ends.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever remains is an error. It is tested
    // first, so that a mistyped flag ends the program before the two walks of the check.
    if (benchmark::ReportUnrecognizedArguments(argc, argv) || !SameLines()) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
