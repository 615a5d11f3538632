/*
 * Tests the search together with a line store, checking that the store can give back the text the
 * search sent to its sink. A table of runs feeds fixed moves, candidates and mid-run changes
 * through one shared helper that is both position source and sink, then compares the two sets of
 * lines. The remaining tests cover the store's limit, stopping a run once the store is full, the
 * predicted number of lines, and totals with and without fractions. In a run the rows, candidates,
 * rates and store must be set before SearchStep is called, because that call does the whole walk.
 */
#include "data/Failure.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "StoreText.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;

namespace {

// Builds a row in the layout a fixed move is read from: the name padded with spaces to
// kMoveNameBytes, then the damage digits. The width counts bytes, not characters, and resize also
// cuts a longer name, so the damage starts at the same offset for any name.
std::string moveLine(std::string_view name, const std::string& damage) {
    std::string line(name);
    line.resize(kMoveNameBytes, ' ');
    return line + damage;
}

/// Positions whose rows a hook may change at a numbered progress report, as a user may.
struct ChangingRows : PositionSource, SearchSink {
    // Value-initialised to zero, which the runs below rely on as the "none" mode for positions
    // they do not list.
    std::array<int, kPositionCount> modes{};
    std::array<std::string, kPositionCount> fixed;
    // Gets the report number, counted from 1, and the rows themselves, so a run can change modes,
    // fixed lines or the cancel flag while the search is under way.
    std::function<void(int report, ChangingRows&)> atReport;
    std::vector<std::string> lines;
    // Counts only while a hook is set, since the increment sits inside the call to it.
    int reports = 0;
    bool cancelled = false;

    // A negative position turns into a huge index in the cast, so at() throws for it just as it
    // does for one past the end.
    int Mode(int position) override { return modes.at(static_cast<std::size_t>(position)); }
    std::string FixedMoveLine(int position) override { return fixed.at(static_cast<std::size_t>(position)); }
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    // The progress figures are ignored; only the moment of the call matters, as the point where
    // the rows may change.
    void ReportProgress(int, int) override {
        if (atReport)
            atReport(++reports, *this);
    }
    // Reads the current flag, so a hook that sets it during a report is seen the next time the
    // search asks.
    bool IsCancelled() override { return cancelled; }
};

// One run of the search: the rows it starts from, the candidates, and what happens to them on the
// way.
struct StoreRun {
    // Becomes part of the test's name, so it must be unique in the suite and free of spaces and
    // punctuation.
    std::string name;
    CalcMethod method = CalcMethod::Truncate;
    std::vector<int> modes;         // of positions 0.., the rest none
    std::vector<std::string> fixed; // fixed lines of positions 0..
    std::vector<std::pair<std::string, int32_t>> candidates;
    // Left empty when the rows stay as they are for the whole run.
    std::function<void(int, ChangingRows&)> atReport;
    // When set, SearchStep must throw ConversionFailure, and the lines written before the throw
    // are still compared.
    bool failsWithConversion = false;
};

class StoreGivesThePaneText : public testing::TestWithParam<StoreRun> {};

/// Every line the store keeps reads exactly as the line the sink was given, in the same order,
/// however the run went.
TEST_P(StoreGivesThePaneText, ForEveryLine) {
    const StoreRun& run = GetParam();
    ComboSearch search;
    ComboStore store;
    ChangingRows rows;
    // The index is unchecked, so a run may list at most kPositionCount modes; the same holds for
    // the fixed lines.
    for (std::size_t p = 0; p < run.modes.size(); ++p)
        rows.modes[p] = run.modes[p];
    for (std::size_t p = 0; p < run.fixed.size(); ++p)
        rows.fixed[p] = run.fixed[p];
    rows.atReport = run.atReport;
    for (std::size_t k = 0; k < run.candidates.size(); ++k)
        search.WazaTable[k] = {run.candidates[k].first, run.candidates[k].second};
    // Must match the number of table entries filled above; it is 0 for the run made of fixed moves
    // alone.
    search.WazaCount = static_cast<int>(run.candidates.size());
    // Percentages by position: 12 damage at the second position gives 12 x 80 / 100 = 9.6, which
    // Truncate counts as 9.
    search.PositionRate = {100, 80, 80, 64, 51, 40, 32, 26, 20};
    search.Method = run.method;
    search.setStore(&store);
    // The rows go in twice, as source and as sink, so a change made during a report reaches the
    // positions read afterwards.
    if (run.failsWithConversion)
        EXPECT_THROW(search.SearchStep(rows, rows, 0, 0, 0, {}), ConversionFailure);
    else
        search.SearchStep(rows, rows, 0, 0, 0, {});

    // Without this a run that wrote nothing would pass, as two empty lists are equal.
    ASSERT_FALSE(rows.lines.empty());
    // Stops the test on a difference in length, so the loop below can index both lists with i.
    ASSERT_EQ(store.size(), rows.lines.size());
    for (std::size_t i = 0; i < store.size(); ++i)
        ASSERT_EQ(reference::LineText(store, i), rows.lines[i]) << "line " << i;
}

// Covers a multi-byte name, a negative damage and the largest 32-bit damage, whose scaled product
// no longer fits in 32 bits.
const std::vector<std::pair<std::string, int32_t>> kCandidates{
    {"B", 10}, {"C", 12}, {"\x83\x5C\x83\x74\x83\x67", -13}, {"D", 7}, {"E", 2147483647}};

INSTANTIATE_TEST_SUITE_P(Runs, StoreGivesThePaneText,
                         testing::Values(StoreRun{"FixedThenCandidates",
                                                  CalcMethod::Truncate,
                                                  {1, 2, 2, 2},
                                                  {moveLine("A", "20")},
                                                  kCandidates,
                                                  {},
                                                  false},
                                         StoreRun{"CandidatesAroundAFixedMove",
                                                  CalcMethod::Truncate,
                                                  {2, 1, 2, 2},
                                                  {"", moveLine("F", "-5")},
                                                  kCandidates,
                                                  {},
                                                  false},
                                         StoreRun{"AllNineFixed",
                                                  CalcMethod::Truncate,
                                                  {1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                  std::vector<std::string>(9, moveLine("G", "33")),
                                                  {},
                                                  {},
                                                  false},
                                         StoreRun{"KeepingFractions",
                                                  CalcMethod::KeepFractions,
                                                  {1, 2, 2, 2},
                                                  {moveLine("A", "13")},
                                                  kCandidates,
                                                  {},
                                                  false},
                                         StoreRun{"ModeChangedDuringAReport",
                                                  CalcMethod::Truncate,
                                                  {1, 2, 2, 2, 2},
                                                  {moveLine("A", "20")},
                                                  kCandidates,
                                                  [](int report, ChangingRows& rows) {
                                                      // From report 3 until report 6 the third position
                                                      // answers none, so a combo that reaches it in that
                                                      // span ends before it. Lines of different depth then
                                                      // follow one another in the store.
                                                      if (report == 3)
                                                          rows.modes[2] = ModeNone;
                                                      if (report == 6)
                                                          rows.modes[2] = ModeCandidates;
                                                  },
                                                  false},
                                         StoreRun{"FixedMoveChangedDuringAReport",
                                                  CalcMethod::Truncate,
                                                  {2, 2, 1, 2},
                                                  {"", "", moveLine("H", "9")},
                                                  kCandidates,
                                                  [](int report, ChangingRows& rows) {
                                                      // The move at the third position is swapped and
                                                      // later put back, so a stored line must keep the
                                                      // name that was in force when it was written, not
                                                      // the latest one.
                                                      if (report == 2)
                                                          rows.fixed[2] = moveLine("I", "40");
                                                      if (report == 4)
                                                          rows.fixed[2] = moveLine("H", "9");
                                                  },
                                                  false},
                                         StoreRun{"Cancelled",
                                                  CalcMethod::Truncate,
                                                  {1, 2, 2, 2, 2},
                                                  {moveLine("A", "20")},
                                                  kCandidates,
                                                  [](int report, ChangingRows& rows) {
                                                      // True at report 5 only; a later report would clear
                                                      // the flag again.
                                                      rows.cancelled = report == 5;
                                                  },
                                                  false},
                                         StoreRun{"ConversionFailureInTheMiddle",
                                                  CalcMethod::Truncate,
                                                  {2, 2, 1, 2},
                                                  {"", "", moveLine("J", "5")},
                                                  kCandidates,
                                                  [](int report, ChangingRows& rows) {
                                                      // The damage text "x" is not a number, so reading
                                                      // this row throws after some lines have already been
                                                      // written.
                                                      if (report == 2)
                                                          rows.fixed[2] = moveLine("K", "x");
                                                  },
                                                  true}),
                         [](const testing::TestParamInfo<StoreRun>& info) { return info.param.name; });

// Builds a chain by hand: a line names its parent by index, and the text is rebuilt from the chain
// of parents.
TEST(ComboStore, StopsAtItsLimitAndKeepsTheMovesOnce) {
    ComboStore store;
    store.setLimit(3);
    const auto a = static_cast<uint16_t>(store.moveIndex("A"));
    const auto b = static_cast<uint16_t>(store.moveIndex("B"));
    // Asking for a known name returns its first index and adds nothing, hence the count of 2
    // below.
    EXPECT_EQ(store.moveIndex("A"), a);
    EXPECT_EQ(store.moveCount(), 2u);
    // kNoParent starts a combo. The lines after it pass 0 and 1, the indices of the lines appended
    // just before them.
    EXPECT_TRUE(store.append(ComboStore::kNoParent, a, {20, 0}));
    EXPECT_TRUE(store.append(0, b, {28, 0}));
    EXPECT_FALSE(store.full());
    EXPECT_TRUE(store.append(1, b, {36, 0}));
    EXPECT_TRUE(store.full());
    // A refused append leaves the size at 3, so the lines already stored stay valid.
    EXPECT_FALSE(store.append(2, a, {}));
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(store[2].depth, 3);
    EXPECT_EQ(reference::LineText(store, 2), " A B B  = 36");
}

TEST(ComboStore, RunStopsWhenTheStoreIsFull) {
    // The store fills; the sink, like the window, sees it at the next step and cancels.
    struct StopWhenFull : ChangingRows {
        // Has to point at the store before the run starts, since IsCancelled dereferences it
        // without a check.
        ComboStore* store = nullptr;
        bool IsCancelled() override { return store->full(); }
    } rows;
    ComboStore store;
    // Below the 1 + 2 + 4 = 7 lines a full walk would write, so the limit cuts the run short.
    store.setLimit(5);
    rows.store = &store;
    rows.modes = {ModeFixed, ModeCandidates, ModeCandidates};
    rows.fixed[0] = moveLine("A", "20");
    ComboSearch search;
    search.WazaTable[0] = {"B", 10};
    search.WazaTable[1] = {"C", 12};
    search.WazaCount = 2;
    search.PositionRate = {100, 80, 80};
    search.setStore(&store);
    search.SearchStep(rows, rows, 0, 0, 0, {});
    EXPECT_EQ(store.size(), 5u);
    ASSERT_EQ(rows.lines.size(), 5u);
    // The walk goes deep first: A, A B, A B B, A B C, A C. The fifth line is 20 + 9 = 29, from 12
    // x 80 / 100 cut to 9.
    EXPECT_EQ(rows.lines.back(), " A C  = 29");
}

// Modes not listed are zero, meaning none, so the combo ends after the last one given.
struct ExpectedCase {
    std::array<int, kPositionCount> modes;
    int wazaCount;
    uint64_t lines;
};

// The expected count adds up the combos of each length: a fixed position multiplies the number by
// 1, a candidate position by wazaCount, and the first "none" ends the sum. With 26 candidates at
// five positions that is 1 + 26 + 676 + 17576 + 456976 + 11881376 = 12356631. A sum too large for
// 64 bits is reported as UINT64_MAX.
TEST(ExpectedLineCount, FollowsTheModesFromTheStarter) {
    const std::vector<ExpectedCase> cases{
        {{ModeNone, ModeFixed}, 5, 0},                       // the starter ends every combo
        {{-1, ModeFixed}, 5, 0},                             // nothing chosen is none
        {{ModeFixed, ModeCandidates, ModeCandidates}, 2, 7}, // the worked example
        {{ModeFixed, ModeCandidates, ModeCandidates, ModeNone, ModeFixed}, 2, 7},
        {{ModeFixed, ModeCandidates, ModeCandidates}, 0, 1}, // no candidates end the combo
        {{ModeFixed, ModeFixed, ModeFixed, ModeFixed, ModeFixed, ModeFixed, ModeFixed, ModeFixed, ModeFixed},
         0,
         9},
        {{ModeFixed, ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates},
         26,
         12'356'631},
        {{ModeCandidates, ModeFixed, ModeCandidates}, 3, 3 + 3 + 9},
        {{ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates,
          ModeCandidates, ModeCandidates, ModeCandidates},
         200,
         UINT64_MAX}, // 200^9 does not fit
    };
    for (const ExpectedCase& c : cases)
        EXPECT_EQ(ExpectedLineCount(c.modes, c.wazaCount), c.lines);
}

} // namespace

namespace {

TEST(KeepFractions, EachHitAddsItsExactShare) {
    ChangingRows rows;
    rows.modes = {ModeFixed, ModeCandidates};
    rows.fixed[0] = moveLine("A", "13");
    ComboSearch search;
    search.WazaTable[0] = {"X", -13};
    search.WazaTable[1] = {"Y", 2147483647};
    search.WazaCount = 2;
    // The rates are chosen so that the first hit leaves a fraction and the second overflows a
    // 32-bit product.
    search.PositionRate = {64, 2147483647};
    for (CalcMethod method : {CalcMethod::KeepFractions, CalcMethod::Truncate}) {
        // The same rows serve both methods, so the first method's lines must go before the second
        // run.
        rows.lines.clear();
        search.Method = method;
        search.SearchStep(rows, rows, 0, 0, 0, {});
        if (method == CalcMethod::KeepFractions) {
            // 13 x 0.64 = 8.32; -13 x 21474836.47 = -279172874.11; the last product needs 62 bits.
            EXPECT_EQ(rows.lines, (std::vector<std::string>{" A  = 8.32", " A X  = -279172865.79",
                                                            " A Y  = 46116860141324214.41"}));
        } else {
            // Each hit truncated on its own, in 32 bits with wrap-around.
            EXPECT_EQ(rows.lines[0], " A  = 8");
            // Here -13 x 2147483647 wraps to -2147483635, which gives -21474836 after the division
            // by 100, and the line shows 8 - 21474836 = -21474828.
            EXPECT_EQ(rows.lines[1], " A X  = " + std::to_string(8 + ScaleDamage(2147483647, -13)));
        }
    }
}

} // namespace
