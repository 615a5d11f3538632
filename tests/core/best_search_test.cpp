/*
 * Checks BestSearch against an exhaustive answer: a reference produces the full list of a set-up's
 * lines, ExpectedBest picks the best of them, and the search must name the same lines in the same
 * order. The two sides meet through line texts and through places, the indices into that full
 * list, which therefore has to stay in walk order. A search is built once from its BestInputs,
 * which is where an unreadable fixed move fails, and is then run repeatedly with other counts and
 * constraints, so no run may affect a later one. Further tests hold failures, cancellation,
 * progress reports and line counts to values written in their case tables.
 */
#include "data/ComboRules.h"
#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "BestReference.h"
#include "ReferenceWalk.h"
#include "RulesReference.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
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
    // A fixed move that cannot be read makes this call throw. The exception passes straight
    // through, and the failure tests further down catch it from here.
    reference::BestWalk walk = reference::WalkBest(inputs);
    // An ASSERT would not compile in a function that returns a value, so a mismatch is only
    // recorded and the lines are still handed back.
    EXPECT_EQ(walk.stored, walk.written);
    return std::move(walk.lines);
}

// The order of the places is kept: places in rank order give the ranked texts, sorted places give
// the texts in walk order. They are not range-checked, so they must come from this same walk.
Lines TextsOf(const std::vector<WalkLine>& walk, const std::vector<std::size_t>& places) {
    Lines lines;
    for (const std::size_t place : places)
        lines.push_back(walk[place].text);
    return lines;
}

// Reads through best.store, which is null after a cancelled run, so callers assert the status
// Found first.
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
    // Keyed by text, because the store's indices and the walk's places are different numberings.
    // If two lines read alike, emplace keeps the total of the first.
    std::map<std::string, ExactDamage> walkTotals;
    for (const WalkLine& line : walk)
        walkTotals.emplace(line.text, line.total);
    Lines rows;
    for (uint32_t i = 0; i < store.size(); ++i) {
        const auto found = walkTotals.find(reference::LineText(store, i));
        // Guards the use of found below. A failed ASSERT leaves only CheckStore, so the calling
        // test goes on with its next case.
        ASSERT_NE(found, walkTotals.end()) << reference::LineText(store, i);
        EXPECT_EQ(store[i].total(), found->second);
        if (store.isRow(i))
            rows.push_back(reference::LineText(store, i));
    }
    // The callers pass places in rank order, while the store holds its rows in walk order. Sorting
    // turns places ranked 5, 0, 3 into 0, 3, 5. The parameter is taken by value, so the caller's
    // ranking is left as it was.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, TextsOf(walk, expected));
    std::vector<uint32_t> ranked = best.ranked;
    // Sorting brings equal indices together, so adjacent_find shows whether a line was ranked
    // twice. With no repeats, the size comparison that follows also reveals a row left out of the
    // ranking.
    std::sort(ranked.begin(), ranked.end());
    EXPECT_EQ(std::adjacent_find(ranked.begin(), ranked.end()), ranked.end());
    EXPECT_EQ(store.rowCount(), best.ranked.size());
}

struct SetupCase {
    std::string label;
    BestInputs inputs;
};

// Lists shorter than kPositionCount are filled up with zeros, and the cases rely on mode zero
// meaning no move: {C, C, F} is a set-up of three positions whose other six add nothing.
BestInputs MakeInputs(const Modes& modes, std::vector<WazaTableRec> candidates, const Rates& rates,
                      std::array<std::string, kPositionCount> fixed = {}) {
    BestInputs inputs;
    inputs.modes = modes;
    inputs.fixedMoves = std::move(fixed);
    inputs.candidates = std::move(candidates);
    inputs.rates = rates;
    return inputs;
}

// Damage times rate is a hit in hundredths. 13 at a rate of 51 gives 663, which counts as 6 when
// truncated and as 6.63 with fractions kept. Such remainders can break ties: at rates 51 and 64, B
// (13) twice and B then C (14) both truncate to 6 + 8 = 14, but come to 14.95 and 15.59 with
// fractions.
constexpr Rates kAirRates = {100, 80, 80, 64, 51, 40, 32, 26, 20};
// In the case tables a bare letter is a mode and a quoted one is a move name, so C in {C, C, F}
// has nothing to do with "C" in {"C", 12}.
constexpr int F = ModeFixed;
constexpr int C = ModeCandidates;
constexpr int N = ModeNone;

// The order of these entries matters: HoldsEveryMoveOfTheSetUpInItsTable takes entry 3 by its
// index and depends on that entry's moves. New cases belong after it.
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
        // A line may end before a move that only takes away: the most the positions after a prefix
        // add is then nothing, not the sum of what each adds.
        {"a fixed move that takes away, last",
         MakeInputs({C, C, F}, {{"B", 10}, {"C", 12}}, kAirRates, {"", "", MoveLine("A", -20)})},
        {"two candidates of the same name",
         MakeInputs({C, C, C}, {{"B", 10}, {"C", 12}, {"B", 11}}, kAirRates)},
        {"nine positions", MakeInputs({F, C, C, C, C, C, C, C, C}, {{"B", 9}, {"C", 12}, {"D", 11}},
                                      kAirRates, {MoveLine("A", 24)})},
        {"fractions that reorder the totals",
         MakeInputs({C, C, C}, {{"B", 13}, {"C", 14}, {"D", 15}, {"E", 11}}, {51, 64, 51})},
        // More moves than positions: a repeat limit leaves each position only some of them.
        {"six moves at four positions, names shared, orders apart",
         MakeInputs(
             {C, C, C, C},
             {{"B", 12}, {"C", 11}, {"D", 12}, {"E", 9}, {"B", 7}, {"F", 13}, {"G", 2}, {"C", 12}, {"E", 12}},
             {100, -64, 26, 51})},
    };
}

// The constraints are written in the order fewest moves, most moves, names a line must have, names
// it must not have, and how often one name may occur, where 0 sets no limit. {3, 9, {"C", "B"},
// {"E"}, 2} asks for three to nine moves with both C and B, without E, and no name more than
// twice.
struct ConstraintCase {
    std::string label;
    BestConstraints constraints;
};

// Some entries let no line through, such as a fewest of 3 with a most of 2, or a required Z that
// no set-up has. The search must still answer Found, with an empty ranking.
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
    // The last count asks for more than there is. The longest walk in these set-ups has one fixed
    // move and eight positions of three candidates, which makes 1 + 3 + 9 + ... + 3^8 = 9,841
    // lines, so every line that passes must come back.
    const std::size_t counts[] = {1, 2, 5, 17, 100000};
    for (const SetupCase& s : SetupCases()) {
        for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
            BestInputs inputs = s.inputs;
            inputs.method = method;
            // The walk knows nothing of constraints: ExpectedBest applies them to its list. One
            // walk and one search per method therefore serve every constraint and count below.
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
                    // Compares the order as well as the choice, so lines of equal total must come
                    // in the order ExpectedBest gives them.
                    EXPECT_EQ(RankedLines(best), TextsOf(walk, expected));
                    CheckStore(best, walk, expected);
                }
            }
        }
    }
}

// This set-up has C both as a candidate and as the fixed move of the second position, so its table
// holds three names and not four.
TEST(BestSearch, HoldsEveryMoveOfTheSetUpInItsTable) {
    const BestInputs inputs = SetupCases()[3].inputs;
    // Barring C leaves only lines of one move, since the second position can hold nothing else,
    // yet C must still be in the move table. The search is a temporary gone by the end of this
    // statement, so the result has to stand without it.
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
        std::string rules;   // UTF-8; empty: none
    };
    const std::vector<WazaTableRec> one = {{"B", 1}};
    // In the rules, つながり A with C indented beneath it lets only C follow A, and with nothing
    // beneath it A ends the combo. 始動 lists the moves that may start, and 上限 A 1 allows A once. So
    // {F, C, F} with B as its only candidate never gets past A and its third position is not read,
    // whereas in {F, F} the second position is got to and read, although its B may not follow A.
    const Case cases[] = {
        {"no move at a reached position", {F, C, F}, one, "'' は整数ではありません", ""},
        {"a field that is no integer", {F, F}, one, "'1x' は整数ではありません", ""},
        {"behind a none position", {F, N, F}, one, "", ""},
        {"behind an empty candidate table", {F, C, F}, {}, "", ""},
        // Under rules, the walk reads a fixed move only where a combo the rules allow gets to it.
        {"a position no combo the rules allow gets to", {F, C, F}, one, "", "つながり A\n  C\n"},
        {"a fixed move the rules refuse, got to",
         {F, F},
         one,
         "'1x' は整数ではありません",
         "つながり A\n  C\n"},
        {"behind a starter the rules refuse", {F, F}, one, "", "始動\n  B\n"},
        {"behind a move that ends every combo", {C, F}, one, "", "つながり B\n"},
        {"behind a move that ends another's combo, got to",
         {C, F},
         {{"B", 3}, {"C", 2}},
         "'1x' は整数ではありません",
         "つながり B\n"},
        {"behind a move past its limit", {F, C, F}, {{"A", 3}}, "", "上限 A 1\n"},
        {"got to by one combo of many",
         {F, C, F},
         {{"A", 3}, {"C", 2}},
         "'' は整数ではありません",
         "つながり C\n  C\n上限 A 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The damage field starts after 32 characters, so cutting there and adding "1x" gives the
        // second position a damage that is no integer. The third position keeps an empty line,
        // which accounts for the failures that quote ''. Either shows only where the mode is F and
        // the position is got to.
        const std::array<std::string, kPositionCount> fixed = {MoveLine("A", 20),
                                                               MoveLine("B", 0).substr(0, 32) + "1x"};
        BestInputs inputs = MakeInputs(c.modes, c.candidates, kAirRates, fixed);
        // A case without rules leaves the pointer as BestInputs sets it, which tests the search
        // with no rules at all and not with an empty set of them.
        if (!c.rules.empty())
            inputs.rules =
                std::make_shared<const ComboRules>(ParseComboRules(Utf8ToShiftJis(c.rules), {"A", "B", "C"}));
        std::string walkFailure;
        try {
            WalkLines(inputs);
        } catch (const ConversionFailure& f) {
            walkFailure = f.what();
        }
        std::string bestFailure;
        try {
            // Only the constructor is called: the failure has to come while the search is being
            // built, before any run.
            BestSearch search(inputs);
        } catch (const ConversionFailure& f) {
            bestFailure = f.what();
        }
        EXPECT_EQ(walkFailure, c.failure);
        EXPECT_EQ(bestFailure, c.failure);
    }
}

TEST(BestSearch, NamesTheLineOfAFailingFixedMoveAsTheWalkDoes) {
    const std::array<std::string, kPositionCount> fixed = {MoveLine("A", 20),
                                                           MoveLine("B", 0).substr(0, 32) + "1x"};
    BestInputs inputs = MakeInputs({F, F}, {}, kAirRates, fixed);
    inputs.fixedSites[0] = {"kaede.txt", 2};
    inputs.fixedSites[1] = {"kaede.txt", 7};
    // Returns a text in every outcome it handles, so a run that does not fail shows up as "no
    // failure" in the comparison. A failure of any type but MoveLineFailure is not caught and
    // fails the test by itself.
    const auto placedFailure = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const MoveLineFailure& failure) {
            return failure.placedMessage();
        }
        return "no failure";
    };
    const std::string placed = "kaede.txt 7 行目 B の威力 '1x' は整数ではありません";
    EXPECT_EQ(placedFailure([&] { WalkLines(inputs); }), placed);
    EXPECT_EQ(placedFailure([&] { BestSearch search(inputs); }), placed);
}

TEST(BestSearch, HugeHitsStayExactAndRankable) {
    // With the 32-bit product, a truncated hit adds at most 21,474,836 in magnitude, so nine stay in
    // range; with fractions kept, nine hits of 2^62 hundredths need more than 64 bits.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
        // The signs of the rates alternate so that, with fractions kept, the best candidate
        // changes with the position: kMax favours B, while kMin favours C, whose kMin times kMin
        // is 2^62 hundredths, the largest hit possible.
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

TEST(BestSearch, RepeatLimitsStayExactOverManyMovesOfManyOrders) {
    // Twelve moves at four positions whose values order them apart (a rate below zero reverses the
    // order, one of zero ties every move), so the moves a position may need under a repeat limit
    // differ from position to position; under the looser limits they are too many to count each
    // combination of their uses.
    BestInputs inputs = MakeInputs({C, C, C, C}, {}, {100, -80, 0, 51});
    // Thirteen rows for twelve names: row 12 is M0 again, with damage 2 where row 0 has -4. A
    // repeat limit goes by name, so both rows draw on the same allowance. As 7 and 13 share no
    // factor, the damages are the thirteen distinct values from -4 to 8.
    for (int k = 0; k < 13; ++k)
        inputs.candidates.push_back({"M" + std::to_string(k % 12), k * 7 % 13 - 4});
    const ConstraintCase cases[] = {
        {"each move once", {1, 9, {}, {}, 1}},
        {"each move at most twice", {1, 9, {}, {}, 2}},
        {"four moves, each at most three times", {4, 4, {}, {}, 3}},
        {"three moves or more with M3, each at most twice", {3, 9, {"M3"}, {}, 2}},
        {"each move once, with M3 and M10", {1, 9, {"M3", "M10"}, {}, 1}},
        {"four moves with M11, each once", {4, 4, {"M11"}, {}, 1}},
        {"each move once, without M9 and M11", {1, 9, {}, {"M9", "M11"}, 1}},
    };
    for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
        inputs.method = method;
        const std::vector<WalkLine> walk = WalkLines(inputs);
        const BestSearch search(inputs);
        for (const ConstraintCase& c : cases) {
            // The walk has 13 + 169 + 2,197 + 28,561 = 30,940 lines, so the last count can hold
            // every line that passes, while 1 and 7 make the search choose among many.
            for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, walk.size()}) {
                SCOPED_TRACE(c.label + (method == CalcMethod::Truncate ? ", truncated" : ", fractions") +
                             ", best " + std::to_string(count));
                const BestLines best = search.run(count, c.constraints);
                ASSERT_EQ(best.status, BestStatus::Found);
                const std::vector<std::size_t> expected = ExpectedBest(walk, c.constraints, count);
                // Two empty lists would compare equal and prove nothing, so each case here must
                // have lines that pass.
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(RankedLines(best), TextsOf(walk, expected));
                CheckStore(best, walk, expected);
            }
        }
    }
}

TEST(BestSearch, FindsAtOnceThatNoLinePasses) {
    // Two hundred candidates of few names at nine positions: every prefix the constraints leave would
    // take days to look through, so each search must see from the start that no line can be made.
    // A progress report comes every 65,536 prefixes looked at: none may come.
    const auto fewNames = [](int names, std::array<std::string, kPositionCount> fixed = {}) {
        BestInputs inputs = MakeInputs({C, C, C, C, C, C, C, C, C}, {}, kAirRates, std::move(fixed));
        // The names repeat while the damages vary, so there are many rows but few names for a
        // repeat limit to count.
        for (int k = 0; k < kWazaTableSize; ++k)
            inputs.candidates.push_back({"M" + std::to_string(k % names), 5 + k * 37 % 97});
        // A position given a fixed line becomes fixed, the others stay with the candidates. This
        // reads inputs.fixedMoves because the parameter has already been moved from.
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
    // Each case fails on a simple count: four names twice make 8 moves and eight names once make
    // 8, both short of 9; two names three times make 6, short of 8. In the last case M0 is fixed
    // at positions 3, 5, 7 and 9, four uses against a limit of 3, which a search going position by
    // position would meet only at the ninth.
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
        // Finding that nothing passes is a completed search: the status is Found and the ranking
        // is empty.
        EXPECT_TRUE(best.ranked.empty());
        EXPECT_EQ(reports, 0);
    }
}

TEST(BestSearch, StopsWhenAsked) {
    // Six positions of 26 candidates make 321,272,406 lines, enough work for a progress report to
    // come before the search is done.
    BestInputs inputs = MakeInputs({C, C, C, C, C, C}, {}, kAirRates);
    for (int k = 0; k < 26; ++k)
        inputs.candidates.push_back({"M" + std::to_string(k), 5 + k % 17});
    const BestSearch search(inputs);
    std::stop_source stop;
    int reports = 0;
    const BestLines best = search.run(1'000'000, {}, stop.get_token(), [&](const BestProgress& progress) {
        EXPECT_TRUE(progress.phase == 1 || progress.phase == 2);
        ++reports;
        // The stop is requested from inside the report itself, so the search must notice it before
        // it would report again. That is why exactly one report is expected.
        stop.request_stop();
    });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(best.status, BestStatus::Cancelled);
    // A cancelled run hands back no partial result, so the status must be looked at before the
    // store is used.
    EXPECT_EQ(best.store, nullptr);
}

TEST(BestSearch, LineCountIsExact) {
    struct Case {
        Modes modes;
        int candidates;
        std::string text;
    };
    // Lines of every length count, and a none position ends them: {F, C, C, N, F} with two
    // candidates gives 1 + 2 + 4 = 7, and the fixed move behind the gap adds nothing. With no
    // candidates, {F, C, F} leaves only the line of its first move.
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
        // Every position gets a readable line, so building the search cannot fail at a fixed
        // position, whichever modes the case has.
        inputs.fixedMoves.fill(MoveLine("A", 1));
        // The count is checked twice, from the modes and number of candidates alone and from a
        // search built on the same set-up, and both must give the same text.
        EXPECT_EQ(ExactLineCount(c.modes, c.candidates).groupedText(), c.text);
        EXPECT_EQ(BestSearch(inputs).lineCount().groupedText(), c.text);
    }
}

// Under rules.

std::string Sj(std::string_view utf8) {
    // The literals here are UTF-8, while rules and move names are handed over in Shift-JIS. Plain
    // letters have the same bytes in both, so names such as "B" may be used without this call.
    return Utf8ToShiftJis(utf8);
}

// The lists of modes and fixed names may stop early, and RuledInputs leaves the later positions at
// their defaults. It copies by index, so neither may be longer than kPositionCount.
struct RuledCase {
    const char* what;
    std::vector<int> modes;         // from the starter on; the rest none
    std::vector<std::string> fixed; // UTF-8 names by position, "" where none
    std::vector<std::pair<std::string, int32_t>> candidates;
    std::vector<std::string> rules; // UTF-8 lines
};

// Damages that tie across moves and lengths, so that the order of ties is tested too.
const std::vector<RuledCase> kRuledCases = {
    {"normals chain into specials, specials into the super, the super ends",
     {C, C, C, C, C},
     {},
     {{"弱P", 20}, {"強P", 30}, {"波動", 50}, {"昇竜", 60}, {"真空", 120}},
     {"グループ 通常", "  弱P", "  強P", "グループ 必殺", "  波動", "  昇竜", "つながり 通常", "  通常",
      "  必殺", "  真空", "つながり 必殺", "  真空", "つながり 真空"}},
    {"starters, and limits on a move and on a group",
     {C, C, C, C, C, C},
     {},
     {{"弱P", 30}, {"強P", 40}, {"波動", 40}, {"真空", 90}},
     {"始動", "  弱P", "  強P", "グループ 通常", "  弱P", "  強P", "上限 強P 2", "上限 通常 3",
      "上限 真空 1"}},
    {"a group inside a group, the best move never allowed next to itself",
     {C, C, C, C},
     {},
     {{"弱P", 10}, {"強P", 25}, {"波動", 25}, {"真空", 70}},
     {"グループ 通常", "  弱P", "  強P", "グループ 攻撃", "  通常", "  波動", "つながり 攻撃", "  攻撃",
      "  真空", "つながり 真空", "  通常"}},
    {"a fixed move that may not follow, and one past its limit",
     {C, F, C, F, C},
     {"", "真空", "", "真空"},
     {{"弱P", 15}, {"強P", 15}, {"波動", 35}},
     {"つながり 弱P", "  真空", "つながり 強P", "  波動", "つながり 真空", "  弱P", "  強P", "上限 真空 1"}},
    {"an empty つながり and rules naming unknown moves",
     {C, C, C, C},
     {},
     {{"弱P", 10}, {"強P", 40}, {"弱P", 12}},
     {"つながり 強P", "つながり 弱P", "  竜巻", "  弱P", "  強P", "上限 竜巻 0"}},
    {"nine positions, two moves taking turns",
     {C, C, C, C, C, C, C, C, C},
     {},
     {{"A", 9}, {"B", 11}, {"C", 11}},
     {"つながり A", "  B", "  C", "つながり B", "  A", "  C", "つながり C", "  A", "上限 C 3"}},
};

BestInputs RuledInputs(const RuledCase& c, CalcMethod method) {
    BestInputs inputs;
    for (std::size_t p = 0; p < c.modes.size(); ++p)
        inputs.modes[p] = c.modes[p];
    for (std::size_t p = 0; p < c.fixed.size(); ++p) {
        // The damage depends on the position, so one name can have two values: 真空 fixed at the
        // second and fourth positions gets 47 and 61.
        if (!c.fixed[p].empty())
            inputs.fixedMoves[p] = MoveLine(Sj(c.fixed[p]), 40 + 7 * static_cast<int32_t>(p));
    }
    std::vector<std::string> names;
    for (const auto& [name, damage] : c.candidates) {
        inputs.candidates.push_back({Sj(name), damage});
        names.push_back(Sj(name));
    }
    // Fixed moves must be among the names given to the parser as well. In the case with two fixed
    // 真空, that move is no candidate, yet the rules speak of it.
    for (const std::string& name : c.fixed) {
        if (!name.empty())
            names.push_back(Sj(name));
    }
    std::string text;
    for (const std::string& line : c.rules)
        text += Sj(line) + "\n";
    inputs.rules = std::make_shared<const ComboRules>(ParseComboRules(text, names));
    inputs.rates = {100, 80, 80, 64, 51, 40, 32, 26, 20};
    inputs.method = method;
    return inputs;
}

/// Every combo the set-up makes, then those the rules allow, in walk order, as the walk writes them.
std::vector<WalkLine> ObeyingLines(const BestInputs& inputs) {
    reference::RuledSetup setup;
    setup.modes = inputs.modes;
    setup.fixedLines = inputs.fixedMoves;
    setup.candidates = inputs.candidates;
    setup.rates = inputs.rates;
    std::vector<WalkLine> lines;
    for (const reference::ComboLine& line : reference::Obeying(reference::EveryCombo(setup), *inputs.rules)) {
        ExactDamage total{line.total.truncated, 0};
        if (inputs.method == CalcMethod::KeepFractions) {
            reference::Int128 whole = line.total.exactHundredths / 100;
            reference::Int128 rest = line.total.exactHundredths % 100;
            // Division rounds toward zero, but the hundredths must lie from 0 to 99 for equal
            // totals to compare equal. -250 first splits into -2 and -50, then becomes -3 and 50,
            // which is still -2.50.
            if (rest < 0) {
                whole -= 1;
                rest += 100;
            }
            total = {static_cast<int64_t>(whole), static_cast<int32_t>(rest)};
        }
        lines.push_back({line.text(inputs.method), total, line.moves});
    }
    return lines;
}

TEST(BestSearch, GivesTheBestLinesTheRulesAllowUnderEveryConstraint) {
    // The ranking's filters, each with the rules, and some together.
    const std::vector<ConstraintCase> constraints = {
        {"none", {}},
        {"four moves", {4, 4, {}, {}, 0}},
        {"must have 波動", {1, 9, {Sj("波動")}, {}, 0}},
        {"must not have 強P", {1, 9, {}, {Sj("強P")}, 0}},
        {"each move once", {1, 9, {}, {}, 1}},
        {"each move at most twice", {1, 9, {}, {}, 2}},
        {"five moves with B, without A, each at most three times", {5, 5, {"B"}, {"A"}, 3}},
        {"three moves with 真空, each once", {3, 3, {Sj("真空")}, {}, 1}},
    };
    const std::size_t counts[] = {1, 3, 10, 100000};
    for (const RuledCase& c : kRuledCases) {
        for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions}) {
            const BestInputs inputs = RuledInputs(c, method);
            const std::vector<WalkLine> walk = ObeyingLines(inputs);
            const BestSearch search(inputs);
            // Under rules the count covers only the lines they allow. In the first case, five
            // positions give 5 + 12 + 24 + 48 + 96 = 185 lines, where five free candidates would
            // give 3,905.
            EXPECT_EQ(search.lineCount(), LineCount(walk.size())) << c.what;
            for (const ConstraintCase& constraint : constraints) {
                for (const std::size_t count : counts) {
                    SCOPED_TRACE(std::string(c.what) +
                                 (method == CalcMethod::Truncate ? ", truncated, " : ", fractions, ") +
                                 constraint.label + ", best " + std::to_string(count));
                    const BestLines best = search.run(count, constraint.constraints);
                    ASSERT_EQ(best.status, BestStatus::Found);
                    const std::vector<std::size_t> expected =
                        ExpectedBest(walk, constraint.constraints, count);
                    EXPECT_EQ(RankedLines(best), TextsOf(walk, expected));
                    CheckStore(best, walk, expected);
                }
            }
        }
    }
}

} // namespace
