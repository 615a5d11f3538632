#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"

#include "ReferenceWalk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace zelkomo;

namespace {

using Lines = std::vector<std::string>;
using Rates = std::array<int32_t, kPositionCount>;

using reference::MoveLine;

struct FakePositions : PositionSource {
    std::array<int, kPositionCount> modes{}; // all ModeNone
    std::array<std::string, kPositionCount> fixedLines;

    int Mode(int position) override { return modes.at(position); }
    std::string FixedMoveLine(int position) override { return fixedLines.at(position); }
};

class RecordingSink;
/// Runs inside ReportProgress, as the window's event processing does; number counts reports from 1.
using ReportHook = std::function<void(std::size_t number, FakePositions&, RecordingSink&)>;

/// Records lines and progress reports in the order they come; progress entries read "#p,c".
class RecordingSink : public SearchSink {
public:
    RecordingSink(FakePositions& positions, ReportHook hook)
        : m_positions(positions), m_hook(std::move(hook)) {}

    void AppendLine(std::string_view line) override {
        lines.emplace_back(line);
        log.emplace_back(line);
    }
    void ReportProgress(int position, int candidate) override {
        reports.emplace_back(position, candidate);
        log.push_back("#" + std::to_string(position) + "," + std::to_string(candidate));
        if (m_hook) {
            m_hook(reports.size(), m_positions, *this);
        }
    }
    bool IsCancelled() override { return cancelled; }
    bool WantsText() override { return wantsText; }

    Lines lines;
    std::vector<std::pair<int, int>> reports;
    Lines log;
    bool cancelled = false;
    bool wantsText = true;

private:
    FakePositions& m_positions;
    ReportHook m_hook;
};

struct Start {
    int position = 0;
    int candidate = 0;
    int32_t total = 0;
    std::string prefix;
};

struct SearchSetup {
    FakePositions positions;
    std::vector<WazaTableRec> candidates;
    Rates rates{};
    int progressCount = 0;
    bool cancelledFromStart = false;
    ReportHook hook;
    Start start;
};

struct SearchOutcome {
    Lines lines;
    std::vector<std::pair<int, int>> reports;
    Lines log;
    int progressCount = 0;
    std::optional<std::string> failure;
};

SearchOutcome Outcome(const RecordingSink& sink, int progressCount, std::optional<std::string> failure) {
    return {sink.lines, sink.reports, sink.log, progressCount, std::move(failure)};
}

/// One run of ComboSearch on its own object, or on a given one to see what a run leaves behind.
SearchOutcome RunComboSearch(const SearchSetup& setup, ComboSearch& search) {
    FakePositions positions = setup.positions;
    RecordingSink sink(positions, setup.hook);
    sink.cancelled = setup.cancelledFromStart;
    for (std::size_t i = 0; i < setup.candidates.size(); ++i) {
        search.WazaTable.at(i) = setup.candidates[i];
    }
    search.WazaCount = int(setup.candidates.size());
    search.PositionRate = setup.rates;
    search.ProgressCount = setup.progressCount;
    std::optional<std::string> failure;
    try {
        search.SearchStep(positions, sink, setup.start.position, setup.start.candidate, setup.start.total,
                          setup.start.prefix);
    } catch (const ConversionFailure& f) {
        failure = f.what();
    }
    return Outcome(sink, search.ProgressCount, failure);
}

SearchOutcome RunComboSearch(const SearchSetup& setup) {
    auto search = std::make_unique<ComboSearch>();
    return RunComboSearch(setup, *search);
}

SearchOutcome RunReference(const SearchSetup& setup) {
    FakePositions positions = setup.positions;
    RecordingSink sink(positions, setup.hook);
    sink.cancelled = setup.cancelledFromStart;
    reference::ReferenceWalk walk(setup.candidates, setup.rates, positions, sink);
    walk.progressCount = setup.progressCount;
    std::optional<std::string> failure;
    try {
        walk.step(setup.start.position, setup.start.candidate, setup.start.total, setup.start.prefix);
    } catch (const ConversionFailure& f) {
        failure = f.what();
    }
    return Outcome(sink, walk.progressCount, failure);
}

std::vector<WazaTableRec> Candidates(int count, std::string_view stem) {
    std::vector<WazaTableRec> candidates;
    for (int k = 1; k <= count; ++k) {
        candidates.push_back({std::string(stem) + std::to_string(k), 3 * k + 1});
    }
    return candidates;
}

/// Rates 100 for the starter, 80 for positions 1 and 2, then the default air-combo rates.
constexpr Rates kNormalStarterRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};

/// Position 0 fixed to A (20), positions 1 and 2 in candidate mode, candidates B (10) and C (12).
SearchSetup StarterAThenBOrC() {
    SearchSetup setup;
    setup.positions.modes = {ModeFixed, ModeCandidates, ModeCandidates, ModeNone};
    setup.positions.fixedLines[0] = MoveLine("A", 20);
    setup.candidates = {{"B", 10}, {"C", 12}};
    setup.rates = kNormalStarterRates;
    return setup;
}

const Lines kStarterAThenBOrCLines = {
    " A  = 20", " A B  = 28", " A B B  = 36", " A B C  = 37", " A C  = 29", " A C B  = 37", " A C C  = 38",
};

/// Sixty candidates at the starter, nothing after it: 121 counted steps.
SearchSetup SixtyStarters() {
    SearchSetup setup;
    setup.positions.modes[0] = ModeCandidates;
    for (int k = 1; k <= 60; ++k) {
        setup.candidates.push_back({"W" + std::to_string(k), k});
    }
    setup.rates.fill(100);
    return setup;
}

TEST(ComboSearch, WritesEveryComboPrefixDepthFirst) {
    const SearchOutcome outcome = RunComboSearch(StarterAThenBOrC());
    EXPECT_EQ(outcome.lines, kStarterAThenBOrCLines);
    EXPECT_FALSE(outcome.failure);
}

TEST(ComboSearch, ANonePositionEndsEveryCombo) {
    struct Case {
        std::string_view label;
        std::array<int, kPositionCount> modes;
        Lines lines;
    };
    const Case cases[] = {
        {"starter none", {ModeNone, ModeFixed, ModeFixed}, {}},
        {"starter unselected", {-1, ModeFixed, ModeCandidates}, {}},
        {"starter of an unknown mode", {3, ModeFixed}, {}},
        {"none before fixed", {ModeFixed, ModeNone, ModeFixed, ModeFixed}, {" A  = 20"}},
        {"unselected after candidates",
         {ModeFixed, ModeCandidates, -1, ModeFixed},
         {" A  = 20", " A B  = 28", " A C  = 29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SearchSetup setup = StarterAThenBOrC();
        setup.positions.modes = c.modes;
        for (int p = 0; p < kPositionCount; ++p) {
            setup.positions.fixedLines[p] = MoveLine("A", 20);
        }
        const SearchOutcome outcome = RunComboSearch(setup);
        EXPECT_EQ(outcome.lines, c.lines);
        EXPECT_FALSE(outcome.failure);
    }
}

TEST(ComboSearch, NineFixedPositionsGiveNineLines) {
    SearchSetup setup;
    setup.rates.fill(100);
    for (int p = 0; p < kPositionCount; ++p) {
        setup.positions.modes[p] = ModeFixed;
        setup.positions.fixedLines[p] = MoveLine("M" + std::to_string(p), 10 + p);
    }
    const SearchOutcome outcome = RunComboSearch(setup);
    ASSERT_EQ(outcome.lines.size(), 9u);
    EXPECT_EQ(outcome.lines.front(), " M0  = 10");
    EXPECT_EQ(outcome.lines[1], " M0 M1  = 21");
    EXPECT_EQ(outcome.lines.back(), " M0 M1 M2 M3 M4 M5 M6 M7 M8  = 126");
}

struct ScaleCase {
    int32_t rate;
    int32_t damage;
    int32_t scaled;
};

// Each hit is scaled on its own, truncating toward zero; the product wraps at 32 bits.
const ScaleCase kScaleCases[] = {
    {64, 13, 8},
    {64, -13, -8},
    {80, 12, 9},
    {-80, 12, -9},
    {100, 0, 0},
    {1000000, 3000, -12949672},                           // 3000000000 wraps to -1294967296
    {100, std::numeric_limits<int32_t>::max(), -1},       // 214748364700 wraps to -100
    {3, 715827883, -21474836},                            // 2147483649 wraps to -2147483647
    {-1, std::numeric_limits<int32_t>::min(), -21474836}, // 2147483648 wraps to INT32_MIN
    {100, std::numeric_limits<int32_t>::min(), 0},        // -2^31 * 100 wraps to 0
};

TEST(ScaleDamage, TruncatesTowardZeroAndWraps) {
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " x " << c.damage);
        EXPECT_EQ(ScaleDamage(c.rate, c.damage), c.scaled);
    }
}

TEST(ComboSearch, ScalesFixedAndCandidateHitsAlike) {
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " x " << c.damage);
        const std::string scaled = std::to_string(c.scaled);
        const std::string twice = std::to_string(int32_t(uint32_t(c.scaled) * 2u));
        SearchSetup setup;
        setup.rates.fill(c.rate);
        setup.positions.modes = {ModeCandidates, ModeCandidates};
        setup.candidates = {{"B", c.damage}};
        EXPECT_EQ(RunComboSearch(setup).lines, (Lines{" B  = " + scaled, " B B  = " + twice}));
        if (std::to_string(c.damage).size() <= kMoveDamageBytes) {
            setup.positions.modes[0] = ModeFixed;
            setup.positions.fixedLines[0] = MoveLine("A", c.damage);
            EXPECT_EQ(RunComboSearch(setup).lines, (Lines{" A  = " + scaled, " A B  = " + twice}));
        }
    }
}

TEST(ComboSearch, EmptyCandidateTableEndsTheCombo) {
    SearchSetup setup = StarterAThenBOrC();
    setup.candidates.clear();
    setup.positions.modes[2] = ModeFixed;
    setup.positions.fixedLines[2] = MoveLine("D", 5);
    auto search = std::make_unique<ComboSearch>();
    search->WazaTable[0] = {"Stale", 99}; // beyond WazaCount, never used
    EXPECT_EQ(RunComboSearch(setup, *search).lines, (Lines{" A  = 20"}));
}

TEST(ComboSearch, FixedMoveThatIsNoIntegerStopsTheRun) {
    struct Case {
        std::string label;
        std::string fixedLine;
        std::string message;
    };
    const Case cases[] = {
        {"no move selected", "", "'' は整数ではありません"},
        {"line shorter than 33 bytes", "Jab", "'' は整数ではありません"},
        {"damage not a number", MoveLine("Jab", 0).substr(0, 32) + "  1x", "'1x' は整数ではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SearchSetup setup = StarterAThenBOrC();
        setup.positions.modes[2] = ModeFixed;
        setup.positions.fixedLines[2] = c.fixedLine;
        setup.positions.modes[3] = ModeFixed;
        setup.positions.fixedLines[3] = MoveLine("D", 5);
        const SearchOutcome outcome = RunComboSearch(setup);
        // The lines so far stay; " A C" is never tried.
        EXPECT_EQ(outcome.lines, (Lines{" A  = 20", " A B  = 28"}));
        EXPECT_EQ(outcome.failure, c.message);
    }
}

TEST(ComboSearch, ReportsEvery51stCountedStepAfterItsNestedSteps) {
    // Each W_k step counts after the steps nested in it: first the sixty position-1 steps,
    // then W60 .. W1, then the starter's own step.
    const SearchOutcome outcome = RunComboSearch(SixtyStarters());
    EXPECT_EQ(outcome.lines.size(), 60u);
    EXPECT_EQ(outcome.reports, (std::vector<std::pair<int, int>>{{1, 0}, {0, 19}}));
    EXPECT_EQ(outcome.progressCount, 19);
}

TEST(ComboSearch, CancelDuringAReportAddsNoLine) {
    SearchSetup setup = SixtyStarters();
    setup.hook = [](std::size_t, FakePositions&, RecordingSink& sink) { sink.cancelled = true; };
    const SearchOutcome outcome = RunComboSearch(setup);
    ASSERT_EQ(outcome.lines.size(), 51u);
    EXPECT_EQ(outcome.lines.back(), " W51  = 51");
    EXPECT_EQ(outcome.log.back(), "#0,1"); // steps under way still count and may report
    EXPECT_EQ(outcome.reports, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    EXPECT_EQ(outcome.progressCount, 1);
}

TEST(ComboSearch, TextGoesToTheSinkOnlyWhileItWantsIt) {
    // Asked as the run starts and at each report; the walk goes on either way.
    struct Case {
        const char* label;
        bool wantedAtStart;
        std::size_t firstLine; ///< W1 .. W60: the lines from this one on reach the sink
        std::size_t lastLine;
    };
    for (const Case& c : {Case{"stops wanting at the first report", true, 1, 51},
                          Case{"starts wanting at the first report", false, 52, 60}}) {
        SCOPED_TRACE(c.label);
        SearchSetup setup = SixtyStarters();
        setup.hook = [wanted = c.wantedAtStart](std::size_t number, FakePositions&, RecordingSink& sink) {
            if (number == 1)
                sink.wantsText = !wanted;
        };
        ComboSearch search;
        FakePositions positions = setup.positions;
        RecordingSink sink(positions, setup.hook);
        sink.wantsText = c.wantedAtStart;
        for (std::size_t i = 0; i < setup.candidates.size(); ++i)
            search.WazaTable.at(i) = setup.candidates[i];
        search.WazaCount = int(setup.candidates.size());
        search.PositionRate = setup.rates;
        search.SearchStep(positions, sink, 0, 0, 0, {});
        Lines expected;
        for (std::size_t k = c.firstLine; k <= c.lastLine; ++k)
            expected.push_back(" W" + std::to_string(k) + "  = " + std::to_string(k));
        EXPECT_EQ(sink.lines, expected);
        EXPECT_EQ(sink.reports, (std::vector<std::pair<int, int>>{{1, 0}, {0, 19}}));
    }
}

TEST(ComboSearch, ModeChangedDuringAReportTakesEffectAtOnce) {
    {
        SCOPED_TRACE("next position switched to fixed");
        SearchSetup setup = SixtyStarters();
        setup.positions.fixedLines[1] = MoveLine("F", 1);
        setup.hook = [](std::size_t number, FakePositions& positions, RecordingSink&) {
            if (number == 1) {
                positions.modes[1] = ModeFixed;
            }
        };
        const SearchOutcome outcome = RunComboSearch(setup);
        ASSERT_EQ(outcome.lines.size(), 51u + 9u * 2u);
        EXPECT_EQ(outcome.lines[50], " W51  = 51");
        EXPECT_EQ(outcome.lines[51], " W52  = 52");
        EXPECT_EQ(outcome.lines[52], " W52 F  = 53");
        EXPECT_EQ(outcome.lines.back(), " W60 F  = 61");
    }
    {
        SCOPED_TRACE("candidate position switched to none");
        SearchSetup setup = SixtyStarters();
        setup.hook = [](std::size_t, FakePositions& positions, RecordingSink&) {
            positions.modes[0] = ModeNone;
        };
        const SearchOutcome outcome = RunComboSearch(setup);
        ASSERT_EQ(outcome.lines.size(), 51u);
        EXPECT_EQ(outcome.lines.back(), " W51  = 51");
    }
}

TEST(ComboSearch, ASecondRunStartsClean) {
    auto search = std::make_unique<ComboSearch>();
    SearchSetup failing = StarterAThenBOrC();
    failing.positions.modes[2] = ModeFixed; // no move: fails with " A B" in the prefix
    ASSERT_TRUE(RunComboSearch(failing, *search).failure);
    EXPECT_EQ(RunComboSearch(StarterAThenBOrC(), *search).lines, kStarterAThenBOrCLines);

    SearchSetup cancelled = SixtyStarters();
    cancelled.positions.modes[1] = ModeCandidates;
    cancelled.hook = [](std::size_t, FakePositions&, RecordingSink& sink) { sink.cancelled = true; };
    ASSERT_FALSE(RunComboSearch(cancelled, *search).reports.empty());
    EXPECT_EQ(RunComboSearch(StarterAThenBOrC(), *search).lines, kStarterAThenBOrCLines);
}

TEST(ComboSearch, MatchesThePlainRecursiveWalk) {
    struct Case {
        std::string label;
        SearchSetup setup;
        bool fails = false;
    };
    std::vector<Case> cases;
    {
        SearchSetup s = StarterAThenBOrC();
        s.candidates = Candidates(5, "B");
        s.positions.modes[3] = ModeCandidates;
        cases.push_back({"three candidate positions", s});
        s.progressCount = 37;
        cases.push_back({"progress count carried in", s});
        s.progressCount = 0;
        s.hook = [](std::size_t number, FakePositions&, RecordingSink& sink) {
            sink.cancelled = number == 3;
        };
        cases.push_back({"cancel at the third report", s});
        s.hook = [](std::size_t number, FakePositions& positions, RecordingSink&) {
            if (number == 2) {
                positions.modes[2] = ModeNone;
            } else if (number == 4) {
                positions.modes[2] = ModeCandidates;
            }
        };
        cases.push_back({"mode switched off and on", s});
        s.hook = nullptr;
        s.cancelledFromStart = true;
        cases.push_back({"cancelled before the start", s});
    }
    {
        SearchSetup s;
        s.rates = kNormalStarterRates;
        s.candidates = Candidates(3, "C");
        s.positions.modes = {ModeCandidates, ModeFixed,      ModeCandidates, ModeFixed,     ModeCandidates,
                             ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates};
        s.positions.fixedLines[1] = MoveLine("F1", 30);
        s.positions.fixedLines[3] = MoveLine("F3", 40);
        cases.push_back({"down to the last position", s});
        s.hook = [](std::size_t number, FakePositions& positions, RecordingSink&) {
            if (number == 3) {
                positions.fixedLines[1] = MoveLine("G1", 7);
            } else if (number == 40) {
                positions.fixedLines[3] = "";
            }
        };
        cases.push_back({"fixed moves changed, then removed", s, true});
    }
    {
        SearchSetup s;
        s.rates = kNormalStarterRates;
        s.candidates = Candidates(2, "N");
        s.positions.modes.fill(ModeCandidates);
        cases.push_back({"nine candidate positions", s});
        s.start = {4, 2, 50, " X Y"};
        cases.push_back({"started inside a chain", s});
    }
    cases.push_back({"sixty starters", SixtyStarters()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SearchOutcome expected = RunReference(c.setup);
        const SearchOutcome actual = RunComboSearch(c.setup);
        EXPECT_EQ(actual.log, expected.log);
        EXPECT_EQ(actual.progressCount, expected.progressCount);
        EXPECT_EQ(actual.failure, expected.failure);
        EXPECT_EQ(expected.failure.has_value(), c.fails);
    }
}

TEST(PositionRatesFor, StarterByHitStateLaterHitsByAirRate) {
    CorrectionSettingsRec settings;
    settings.Normal = 101;
    settings.Counter = 152;
    settings.Kouka = 127;
    settings.Half = 1;
    settings.Bound = 2;
    settings.WallHit = 3;
    for (int n = 1; n <= 8; ++n) {
        settings.AirHit[n] = 70 + n;
    }
    const std::pair<int, int32_t> starters[] = {{-1, 101}, {0, 101}, {1, 152}, {2, 127}, {3, 101}};
    for (const auto& [hitState, starter] : starters) {
        SCOPED_TRACE(hitState);
        EXPECT_EQ(PositionRatesFor(hitState, settings), (Rates{starter, 71, 72, 73, 74, 75, 76, 77, 78}));
    }
}

} // namespace
