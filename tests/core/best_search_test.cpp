#include "data/Failure.h"
#include "data/MoveData.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "BestReference.h"
#include "ReferenceWalk.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;

namespace {

using Lines = std::vector<std::string>;
using Modes = std::array<int, kPositionCount>;
using Rates = std::array<int32_t, kPositionCount>;

using reference::ExpectedBest;
using reference::WalkLine;

using reference::MoveLine;

/// Every line the walk writes for the set-up, from the real walk: the text it hands the sink, the
/// total and moves its store keeps.
std::vector<WalkLine> WalkLines(const BestInputs& inputs) {
    reference::BestWalk walk = reference::WalkBest(inputs);
    EXPECT_EQ(walk.stored, walk.written);
    return std::move(walk.lines);
}

Lines TextsOf(const std::vector<WalkLine>& walk, const std::vector<std::size_t>& places) {
    Lines lines;
    for (const std::size_t place : places)
        lines.push_back(walk[place].text);
    return lines;
}

Lines RankedLines(const BestLines& best) {
    Lines lines;
    for (const uint32_t row : best.ranked)
        lines.push_back(reference::LineText(*best.store, row));
    return lines;
}

/// The store of a best list: its rows are the best lines in walk order, the ranked rows are all of
/// them, and every line, rows and prefixes, reads as a line of the walk with the walk's total.
void CheckStore(const BestLines& best, const std::vector<WalkLine>& walk, std::vector<std::size_t> expected) {
    const ComboStore& store = *best.store;
    std::map<std::string, ExactDamage> walkTotals;
    for (const WalkLine& line : walk)
        walkTotals.emplace(line.text, line.total);
    Lines rows;
    for (uint32_t i = 0; i < store.size(); ++i) {
        const auto found = walkTotals.find(reference::LineText(store, i));
        ASSERT_NE(found, walkTotals.end()) << reference::LineText(store, i);
        EXPECT_EQ(store[i].total(), found->second);
        if (store.isRow(i))
            rows.push_back(reference::LineText(store, i));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, TextsOf(walk, expected));
    std::vector<uint32_t> ranked = best.ranked;
    std::sort(ranked.begin(), ranked.end());
    EXPECT_EQ(std::adjacent_find(ranked.begin(), ranked.end()), ranked.end());
    EXPECT_EQ(store.rowCount(), best.ranked.size());
}

struct SetupCase {
    std::string label;
    BestInputs inputs;
};

BestInputs MakeInputs(const Modes& modes, std::vector<WazaTableRec> candidates, const Rates& rates,
                      std::array<std::string, kPositionCount> fixed = {}) {
    BestInputs inputs;
    inputs.modes = modes;
    inputs.fixedMoves = std::move(fixed);
    inputs.candidates = std::move(candidates);
    inputs.rates = rates;
    return inputs;
}

constexpr Rates kAirRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};
constexpr int F = ModeFixed;
constexpr int C = ModeCandidates;
constexpr int N = ModeNone;

std::vector<SetupCase> SetupCases() {
    return {
        {"the worked example",
         MakeInputs({F, C, C, N}, {{"B", 10}, {"C", 12}}, kAirRates, {MoveLine("A", 20)})},
        {"ties, negative and zero damage",
         MakeInputs({C, C, C, C}, {{"B", 10}, {"C", -7}, {"D", 0}, {"E", 10}, {"F", -7}},
                    {100, 100, 100, 100})},
        {"zero and negative rates",
         MakeInputs({C, C, C, C}, {{"B", 13}, {"C", -13}, {"D", 7}}, {64, 0, -51, -100})},
        {"fixed and candidates, a none gap, a fixed move named as a candidate",
         MakeInputs({C, F, C, N, C}, {{"B", 9}, {"C", 14}, {"D", 3}}, kAirRates, {"", MoveLine("C", 30)})},
        {"an empty candidate table ends the combo",
         MakeInputs({F, C, F}, {}, kAirRates, {MoveLine("A", 20), "", MoveLine("D", 5)})},
        {"two candidates of the same name",
         MakeInputs({C, C, C}, {{"B", 10}, {"C", 12}, {"B", 11}}, kAirRates)},
        {"nine positions", MakeInputs({F, C, C, C, C, C, C, C, C}, {{"B", 9}, {"C", 12}, {"D", 11}},
                                      kAirRates, {MoveLine("A", 24)})},
        {"fractions that reorder the totals",
         MakeInputs({C, C, C}, {{"B", 13}, {"C", 14}, {"D", 15}, {"E", 11}}, {51, 64, 51})},
    };
}

struct ConstraintCase {
    std::string label;
    BestConstraints constraints;
};

std::vector<ConstraintCase> ConstraintCases() {
    return {
        {"none", {}},
        {"exactly two moves", {2, 2, {}, {}, 0}},
        {"two to three moves", {2, 3, {}, {}, 0}},
        {"at least four moves", {4, 9, {}, {}, 0}},
        {"must have C", {1, 9, {"C"}, {}, 0}},
        {"must have B and D", {1, 9, {"B", "D"}, {}, 0}},
        {"must have the fixed move", {1, 9, {"A"}, {}, 0}},
        {"must not have C", {1, 9, {}, {"C"}, 0}},
        {"must not have the fixed move", {1, 9, {}, {"A"}, 0}},
        {"each move once", {1, 9, {}, {}, 1}},
        {"each move at most twice", {1, 9, {}, {}, 2}},
        {"together", {2, 4, {"B"}, {"D"}, 1}},
        {"together, repeated", {3, 9, {"C", "B"}, {"E"}, 2}},
        {"a move the set-up does not have", {1, 9, {"Z"}, {}, 0}},
        {"more moves than allowed", {3, 2, {}, {}, 0}},
        {"four moves, each once", {4, 4, {}, {}, 1}},
        {"must have B, C and D in three moves, each once", {3, 3, {"B", "C", "D"}, {}, 1}},
        {"must have A and C, each at most twice", {1, 9, {"A", "C"}, {}, 2}},
    };
}

TEST(BestSearch, GivesTheWalksBestLinesInOrderUnderEveryConstraint) {
    const std::size_t counts[] = {1, 2, 5, 17, 100000};
    for (const SetupCase& s : SetupCases()) {
        for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
            BestInputs inputs = s.inputs;
            inputs.method = method;
            const std::vector<WalkLine> walk = WalkLines(inputs);
            const BestSearch search(inputs);
            for (const ConstraintCase& c : ConstraintCases()) {
                for (const std::size_t count : counts) {
                    SCOPED_TRACE(s.label +
                                 (method == CalcMethod::Truncate ? ", truncated, " : ", fractions, ") +
                                 c.label + ", best " + std::to_string(count));
                    const BestLines best = search.run(count, c.constraints);
                    ASSERT_EQ(best.status, BestStatus::Found);
                    const std::vector<std::size_t> expected = ExpectedBest(walk, c.constraints, count);
                    EXPECT_EQ(RankedLines(best), TextsOf(walk, expected));
                    CheckStore(best, walk, expected);
                }
            }
        }
    }
}

TEST(BestSearch, HoldsEveryMoveOfTheSetUpInItsTable) {
    const BestInputs inputs = SetupCases()[3].inputs;
    const BestLines best = BestSearch(inputs).run(1, {1, 9, {}, {"C"}, 0});
    ASSERT_EQ(best.status, BestStatus::Found);
    // Candidates first in table order, then the fixed moves, as the walk's store names them.
    ASSERT_EQ(best.store->moveCount(), 3u);
    EXPECT_EQ(best.store->moveName(0), "B");
    EXPECT_EQ(best.store->moveName(1), "C");
    EXPECT_EQ(best.store->moveName(2), "D");
}

TEST(BestSearch, FailsOnAFixedMoveAsTheWalkDoes) {
    struct Case {
        std::string label;
        Modes modes;
        std::vector<WazaTableRec> candidates;
        std::string failure; // empty: none
    };
    const std::vector<WazaTableRec> one = {{"B", 1}};
    const Case cases[] = {
        {"no move at a reached position", {F, C, F}, one, "'' は整数ではありません"},
        {"a field that is no integer", {F, F}, one, "'1x' は整数ではありません"},
        {"behind a none position", {F, N, F}, one, ""},
        {"behind an empty candidate table", {F, C, F}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::array<std::string, kPositionCount> fixed = {MoveLine("A", 20),
                                                               MoveLine("B", 0).substr(0, 32) + "1x"};
        const BestInputs inputs = MakeInputs(c.modes, c.candidates, kAirRates, fixed);
        std::string walkFailure;
        try {
            WalkLines(inputs);
        } catch (const ConversionFailure& f) {
            walkFailure = f.what();
        }
        std::string bestFailure;
        try {
            BestSearch search(inputs);
        } catch (const ConversionFailure& f) {
            bestFailure = f.what();
        }
        EXPECT_EQ(walkFailure, c.failure);
        EXPECT_EQ(bestFailure, c.failure);
    }
}

TEST(BestSearch, HugeHitsStayExactAndRankable) {
    // With the 32-bit product, a truncated hit adds at most 21,474,836 in magnitude, so nine stay in
    // range; with fractions kept, nine hits of 2^62 hundredths need more than 64 bits.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
        BestInputs inputs = MakeInputs({C, C, C, C, C, C, C, C, C}, {{"B", kMax}, {"C", kMin}, {"D", -3}},
                                       {kMax, kMin, kMax, kMin, kMax, 1, -1, kMax, kMin});
        inputs.modes[2] = F;
        inputs.fixedMoves[2] = MoveLine("A", kMin);
        inputs.method = method;
        const BestSearch search(inputs);
        const std::vector<WalkLine> walk = WalkLines(inputs);
        for (const ConstraintCase& c :
             {ConstraintCase{"none", {}}, ConstraintCase{"nine moves, once", {9, 9, {}, {}, 2}}}) {
            SCOPED_TRACE(c.label);
            const BestLines best = search.run(300, c.constraints);
            ASSERT_EQ(best.status, BestStatus::Found);
            EXPECT_EQ(RankedLines(best), TextsOf(walk, ExpectedBest(walk, c.constraints, 300)));
        }
    }
}

TEST(BestSearch, FindsAtOnceThatNoLinePasses) {
    // Two hundred candidates of few names at nine positions: every prefix the constraints leave would
    // take days to look through, so each search must see from the start that no line can be made.
    // A progress report comes every 65,536 prefixes looked at: none may come.
    const auto fewNames = [](int names, std::array<std::string, kPositionCount> fixed = {}) {
        BestInputs inputs = MakeInputs({C, C, C, C, C, C, C, C, C}, {}, kAirRates, std::move(fixed));
        for (int k = 0; k < kWazaTableSize; ++k)
            inputs.candidates.push_back({"M" + std::to_string(k % names), 5 + k * 37 % 97});
        for (int p = 0; p < kPositionCount; ++p) {
            if (!inputs.fixedMoves[static_cast<std::size_t>(p)].empty())
                inputs.modes[static_cast<std::size_t>(p)] = F;
        }
        return inputs;
    };
    struct Case {
        std::string label;
        BestInputs inputs;
        BestConstraints constraints;
    };
    const Case cases[] = {
        {"nine moves of four names, each at most twice", fewNames(4), {9, 9, {}, {}, 2}},
        {"nine moves of eight names, each once", fewNames(8), {9, 9, {}, {}, 1}},
        {"eight moves of two names, each at most three times", fewNames(2), {8, 9, {}, {}, 3}},
        {"a fixed move once too often, at the last position",
         fewNames(3, {"", "", MoveLine("M0", 9), "", MoveLine("M0", 9), "", MoveLine("M0", 9), "",
                      MoveLine("M0", 9)}),
         {9, 9, {}, {}, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BestSearch search(c.inputs);
        int reports = 0;
        const BestLines best =
            search.run(1'000'000, c.constraints, {}, [&](const BestProgress&) { ++reports; });
        ASSERT_EQ(best.status, BestStatus::Found);
        EXPECT_TRUE(best.ranked.empty());
        EXPECT_EQ(reports, 0);
    }
}

TEST(BestSearch, StopsWhenAsked) {
    BestInputs inputs = MakeInputs({C, C, C, C, C, C}, {}, kAirRates);
    for (int k = 0; k < 26; ++k)
        inputs.candidates.push_back({"M" + std::to_string(k), 5 + k % 17});
    const BestSearch search(inputs);
    std::stop_source stop;
    int reports = 0;
    const BestLines best = search.run(1'000'000, {}, stop.get_token(), [&](const BestProgress& progress) {
        EXPECT_TRUE(progress.phase == 1 || progress.phase == 2);
        ++reports;
        stop.request_stop();
    });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(best.status, BestStatus::Cancelled);
    EXPECT_EQ(best.store, nullptr);
}

TEST(BestSearch, LineCountIsExact) {
    struct Case {
        Modes modes;
        int candidates;
        std::string text;
    };
    const Case cases[] = {
        {{N, F}, 5, "0"},
        {{F, C, C, N, F}, 2, "7"},
        {{F, C, C, C, C, C, C, C, C}, 12, "469,070,941"},
        {{C, C, C, C, C, C, C, C, C}, 26, "5,646,683,826,134"},
        // 200 + 200^2 + ... + 200^9, past 64 bits.
        {{C, C, C, C, C, C, C, C, C}, 200, "514,572,864,321,608,040,200"},
        {{F, C, F}, 0, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BestInputs inputs = MakeInputs(c.modes, {}, kAirRates);
        for (int k = 0; k < c.candidates; ++k)
            inputs.candidates.push_back({"M" + std::to_string(k), k});
        inputs.fixedMoves.fill(MoveLine("A", 1));
        EXPECT_EQ(ExactLineCount(c.modes, c.candidates).groupedText(), c.text);
        EXPECT_EQ(BestSearch(inputs).lineCount().groupedText(), c.text);
    }
}

} // namespace
