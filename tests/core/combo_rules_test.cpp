#include "data/ComboRules.h"
#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "data/TableCheck.h"
#include "data/TextEncoding.h"
#include "search/CompiledRules.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;
using F = LineFault;

namespace {

/// Shift-JIS bytes of UTF-8 text.
std::string sj(std::string_view utf8) {
    return Utf8ToShiftJis(utf8);
}

/// The lines of a rules file, written in UTF-8 here and made Shift-JIS, each ended by CR LF.
std::string rulesFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += sj(line) + "\r\n";
    return text;
}

const std::vector<std::string> kMoves = {sj("弱P"),  sj("強P"),  sj("波動"),
                                         sj("昇竜"), sj("真空"), sj("空中K")};

std::vector<std::string> names(const std::vector<RuleItem>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const RuleItem& item : items)
        out.push_back(item.name);
    return out;
}

std::vector<std::string> sjAll(const std::vector<std::string>& utf8) {
    std::vector<std::string> out;
    out.reserve(utf8.size());
    for (const std::string& text : utf8)
        out.push_back(sj(text));
    return out;
}

/// The Shift-JIS moves of UTF-8 names, sorted by their bytes as the rules hold them.
std::vector<std::string> sorted(const std::vector<std::string>& utf8) {
    std::vector<std::string> out = sjAll(utf8);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ComboRulesParse, ReadsEveryHeaderWithGroupsExpanded) {
    const ComboRules rules = ParseComboRules(rulesFile({
                                                 "; 通常技から必殺技へ",
                                                 "グループ 通常技",
                                                 "  弱P",
                                                 "\t強P",
                                                 "",
                                                 "グループ　必殺技", // a full-width blank after the keyword
                                                 "　波動",           // and as the indent
                                                 "  昇竜  ",
                                                 "# 必殺技には超必殺技も",
                                                 "グループ 攻撃",
                                                 "  通常技",
                                                 "  必殺技",
                                                 "  真空",
                                                 "つながり 通常技",
                                                 "  攻撃",
                                                 "つながり 波動",
                                                 "  真空",
                                                 "つながり 真空",
                                                 "始動",
                                                 "  通常技",
                                                 "上限 真空 1",
                                                 "上限　必殺技　2",
                                             }),
                                             kMoves);
    EXPECT_TRUE(rules.problems.empty()) << rules.problems.front().number;
    ASSERT_EQ(rules.groups.size(), 3u);
    EXPECT_EQ(rules.groups[0].name, sj("通常技"));
    EXPECT_EQ(rules.groups[0].line, 2u);
    EXPECT_EQ(rules.groups[0].moves, sorted({"弱P", "強P"}));
    EXPECT_EQ(rules.groups[1].name, sj("必殺技"));
    EXPECT_EQ(names(rules.groups[1].items), sjAll({"波動", "昇竜"}));
    EXPECT_EQ(names(rules.groups[2].items), sjAll({"通常技", "必殺技", "真空"}));
    EXPECT_EQ(rules.groups[2].moves, sorted({"強P", "弱P", "昇竜", "波動", "真空"}));

    ASSERT_EQ(rules.links.size(), 3u);
    EXPECT_EQ(rules.links[0].from, sorted({"強P", "弱P"}));
    EXPECT_EQ(rules.links[0].moves, rules.groups[2].moves);
    EXPECT_EQ(rules.links[1].from, sorted({"波動"}));
    EXPECT_EQ(rules.links[1].moves, sorted({"真空"}));
    EXPECT_EQ(rules.links[2].line, 18u);
    EXPECT_TRUE(rules.links[2].moves.empty());

    EXPECT_TRUE(rules.hasStarters);
    EXPECT_EQ(rules.starters, sorted({"強P", "弱P"}));
    ASSERT_EQ(rules.limits.size(), 2u);
    EXPECT_EQ(rules.limits[0].max, 1u);
    EXPECT_EQ(rules.limits[0].moves, sorted({"真空"}));
    EXPECT_EQ(rules.limits[1].name, sj("必殺技"));
    EXPECT_EQ(rules.limits[1].max, 2u);
    EXPECT_EQ(rules.limits[1].moves, sorted({"昇竜", "波動"}));
    EXPECT_FALSE(rules.empty());
}

TEST(ComboRulesParse, CutsLinesAsTheTablesAndStopsAtNul) {
    std::string text =
        sj("つながり 弱P") + "\r  " + sj("強P") + "\n  " + sj("波動") + "\r\n" + sj("上限 強P 0");
    text += '\0';
    text += sj("つながり 強P") + "\n";
    const ComboRules rules = ParseComboRules(text, kMoves);
    EXPECT_TRUE(rules.problems.empty());
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].moves, sorted({"強P", "波動"}));
    ASSERT_EQ(rules.limits.size(), 1u);
    EXPECT_EQ(rules.limits[0].max, 0u);
    EXPECT_EQ(rules.limits[0].line, 4u);
}

TEST(ComboRulesParse, GroupsAloneMakeNoRule) {
    EXPECT_TRUE(ParseComboRules(rulesFile({"グループ 通常技", "  弱P"}), kMoves).empty());
    EXPECT_TRUE(ParseComboRules("", kMoves).empty());
    EXPECT_FALSE(ParseComboRules(rulesFile({"始動"}), kMoves).empty());
}

TEST(ComboRulesParse, AGroupNameHidesTheMoveOfThatName) {
    const ComboRules rules =
        ParseComboRules(rulesFile({"グループ 弱P", "  強P", "つながり 弱P", "  波動"}), kMoves);
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].from, sorted({"強P"}));
}

TEST(ComboRulesParse, AGroupMayBeNamedBeforeItsHeader) {
    const ComboRules rules = ParseComboRules(
        rulesFile({"つながり 弱P", "  必殺技", "グループ 必殺技", "  波動", "  昇竜"}), kMoves);
    EXPECT_TRUE(rules.problems.empty());
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].moves, sorted({"昇竜", "波動"}));
}

struct FaultCase {
    const char* what;
    std::vector<std::string> lines;
    std::size_t line; // the line at fault
    LineFault fault;
    std::string field;  // UTF-8
    std::size_t links;  // links that still apply
    std::size_t limits; // limits that still apply
};

class ComboRulesFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ComboRulesFault, LeavesTheLineOutAndAppliesTheRest) {
    const FaultCase& c = GetParam();
    const ComboRules rules = ParseComboRules(rulesFile(c.lines), kMoves);
    ASSERT_EQ(rules.problems.size(), 1u) << c.what;
    const LineProblem& problem = rules.problems[0];
    EXPECT_EQ(problem.number, c.line) << c.what;
    EXPECT_EQ(problem.faults, LineFaults{c.fault}) << c.what;
    EXPECT_EQ(problem.text, sj(c.lines[c.line - 1])) << c.what;
    EXPECT_EQ(problem.field, sj(c.field)) << c.what;
    EXPECT_EQ(rules.links.size(), c.links) << c.what;
    EXPECT_EQ(rules.limits.size(), c.limits) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ComboRulesFault,
    testing::Values(
        FaultCase{"unknown item", {"つながり 弱P", "  強P", "  竜巻"}, 3, F::UnknownName, "竜巻", 1, 0},
        FaultCase{"unknown link name, its items go",
                  {"つながり 竜巻", "  強P", "上限 強P 1"},
                  1,
                  F::UnknownName,
                  "竜巻",
                  0,
                  1},
        FaultCase{"unknown limit name", {"上限 竜巻 1", "つながり 弱P"}, 1, F::UnknownName, "竜巻", 1, 0},
        FaultCase{
            "unknown group member", {"グループ 通常", "  弱P", "  竜巻"}, 3, F::UnknownName, "竜巻", 0, 0},
        FaultCase{
            "limit without a count", {"上限 強P", "つながり 弱P"}, 1, F::LimitWithoutCount, "強P", 1, 0},
        FaultCase{"limit of a negative count", {"上限 強P -1"}, 1, F::LimitWithoutCount, "-1", 0, 0},
        FaultCase{"limit of full-width digits", {"上限 強P １"}, 1, F::LimitWithoutCount, "１", 0, 0},
        FaultCase{"limit without a name", {"上限 2"}, 1, F::LimitWithoutCount, "2", 0, 0},
        FaultCase{"limit alone", {"上限", "上限 強P 1"}, 1, F::LimitWithoutCount, "", 0, 1},
        FaultCase{"item before any header", {"  弱P", "つながり 弱P"}, 1, F::ItemWithoutHeader, "弱P", 1, 0},
        FaultCase{"group holding itself", {"グループ A", "  弱P", "  A"}, 3, F::GroupInItself, "A", 0, 0},
        FaultCase{"groups holding each other",
                  {"グループ A", "  B", "グループ B", "  強P", "  A"},
                  5,
                  F::GroupInItself,
                  "A",
                  0,
                  0},
        FaultCase{"starter with a name", {"始動 弱P", "  強P"}, 1, F::NotRuleLine, "", 0, 0},
        FaultCase{"group without a name", {"グループ", "  強P"}, 1, F::NotRuleLine, "", 0, 0},
        FaultCase{"keyword run into the name", {"つながり弱P", "  強P"}, 1, F::NotRuleLine, "", 0, 0},
        FaultCase{"no header", {"弱P", "  強P", "つながり 強P"}, 1, F::NotRuleLine, "", 1, 0}),
    [](const testing::TestParamInfo<FaultCase>& info) { return "case" + std::to_string(info.index); });

TEST(ComboRulesFault, GroupCycleLeavesTheOtherMembers) {
    const ComboRules rules = ParseComboRules(
        rulesFile({"グループ A", "  B", "  弱P", "グループ B", "  A", "  強P", "つながり A", "  A"}), kMoves);
    ASSERT_EQ(rules.problems.size(), 1u);
    EXPECT_EQ(rules.problems[0].number, 5u);
    ASSERT_EQ(rules.groups.size(), 2u);
    EXPECT_EQ(rules.groups[0].moves, sorted({"強P", "弱P"}));
    EXPECT_EQ(rules.groups[1].moves, sorted({"強P"}));
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].moves, sorted({"強P", "弱P"}));
}

TEST(ComboRulesFault, EncodingsAreFaultsOfTheirLines) {
    // A UTF-8 line among Shift-JIS ones, and a mark before the first.
    std::string text = std::string(kUtf8ByteOrderMark) + sj("つながり 弱P") + "\r\n  " + sj("強P") + "\r\n";
    text += "  \xE5\xBC\xB7P\r\n"; // 強P in UTF-8, as an item
    text += sj("つながり 強P") + "\r\n  " + sj("波動") + "\r\n";
    text += "\xE4\xB8\x8A\xE9\x99\x90 \xE5\xBC\xB7P 1\r\n"; // 上限 強P 1 in UTF-8, a header
    text += "  " + sj("弱P") + "\r\n";                      // an item of the header left out
    text += "  \x82\xFF\r\n";                               // no Shift-JIS character
    const ComboRules rules = ParseComboRules(text, kMoves);
    ASSERT_EQ(rules.problems.size(), 4u);
    EXPECT_EQ(rules.problems[0].number, 1u);
    EXPECT_EQ(rules.problems[0].faults, LineFaults{F::ByteOrderMark});
    EXPECT_EQ(rules.problems[1].number, 3u);
    EXPECT_EQ(rules.problems[1].faults, LineFaults{F::Utf8});
    EXPECT_EQ(rules.problems[2].number, 6u);
    EXPECT_EQ(rules.problems[2].faults, LineFaults{F::Utf8});
    EXPECT_EQ(rules.problems[3].number, 8u);
    EXPECT_EQ(rules.problems[3].faults, LineFaults{F::NotShiftJis});
    // The items after the marked header went with it; the second つながり applies whole.
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].from, sorted({"強P"}));
    EXPECT_EQ(rules.links[0].moves, sorted({"波動"}));
    EXPECT_TRUE(rules.limits.empty());
}

TEST(ComboRulesFault, Utf16FileAppliesNothing) {
    std::string text = "\xFF\xFE";
    for (const char c : std::string_view("x\r\n  y\r\n")) {
        text += c;
        text += '\0';
    }
    const ComboRules rules = ParseComboRules(text, kMoves);
    ASSERT_FALSE(rules.problems.empty());
    for (const LineProblem& problem : rules.problems)
        EXPECT_EQ(problem.faults, LineFaults{F::Utf16});
    EXPECT_TRUE(rules.empty());
}

TEST(ComboRulesFault, TableCheckGivesTheSameProblems) {
    const std::string text = rulesFile({"つながり 弱P", "  竜巻", "上限 強P"});
    const TableCheck check = CheckRulesFile("kaede.link.txt", text, kMoves);
    EXPECT_EQ(check.file, "kaede.link.txt");
    ASSERT_EQ(check.problems.size(), 2u);
    EXPECT_EQ(check.problems[0].number, 2u);
    EXPECT_EQ(check.problems[1].number, 3u);
    EXPECT_EQ(check.problems[1].faults, LineFaults{F::LimitWithoutCount});
}

TEST(ComboRulesFile, LoadsBoundedAndRefusesWhatCannotBeRead) {
    const TempDir dir;
    const ComboRules rules =
        LoadComboRules(dir.write("a.link.txt", rulesFile({"つながり 弱P", "  強P"})), kMoves);
    ASSERT_EQ(rules.links.size(), 1u);
    EXPECT_EQ(rules.links[0].moves, sorted({"強P"}));
    EXPECT_THROW(LoadComboRules(dir.path("none.link.txt"), kMoves), FileOpenFailure);
    EXPECT_THROW(LoadComboRules(dir.dir(), kMoves), FileOpenFailure);
    const std::string breaks = dir.write("b.link.txt", std::string(kDataLineLimit + 1, '\n'));
    EXPECT_THROW(LoadComboRules(breaks, kMoves), TooManyLinesFailure);
    EXPECT_NO_THROW(LoadComboRules(dir.write("c.link.txt", std::string(kDataLineLimit, '\n')), kMoves));
}

TEST(ComboRulesFile, MoveNamesAreTheTrimmedNameColumn) {
    const LineList table = SplitLines(LayOutMoveLine(sj("弱P"), "10") + "\n" + std::string(40, ' ') + "\n" +
                                      LayOutMoveLine(" " + sj("強P"), "20", " free") + "\n");
    EXPECT_EQ(MoveNamesOf(table), sjAll({"弱P", "強P"}));
    EXPECT_EQ(RulesFileName(sj("楓")), sj("楓") + ".link.txt");
}

// ---- the compiled rules ----

CompiledRules compiled(const std::vector<std::string>& lines,
                       const std::vector<std::string>& moves = kMoves) {
    return CompiledRules(ParseComboRules(rulesFile(lines), kMoves), moves);
}

TEST(CompiledRulesTest, NoRulesAllowEverything) {
    const CompiledRules none;
    EXPECT_FALSE(none.any());
    EXPECT_TRUE(none.starts(7));
    EXPECT_TRUE(none.follows(3, 200));
    EXPECT_TRUE(none.limitsOf(5).empty());
    const std::vector<uint16_t> combo = {1, 1, 1};
    EXPECT_TRUE(none.obeys(combo));
    const CompiledRules groupsOnly = compiled({"グループ 通常", "  弱P"});
    EXPECT_FALSE(groupsOnly.any());
    EXPECT_TRUE(groupsOnly.follows(0, 0));
}

TEST(CompiledRulesTest, FollowsStartsAndLimits) {
    // ids: 0 弱P, 1 強P, 2 波動, 3 昇竜, 4 真空, 5 空中K
    const CompiledRules rules = compiled({
        "グループ 通常", "  弱P", "  強P", "グループ 必殺", "  波動", "  昇竜", "つながり 通常", "  通常",
        "  必殺", "つながり 弱P", "  真空", // a second header for 弱P adds to
                                            // what follows it
        "つながり 必殺", "  真空",
        "つながり 真空", // nothing follows
        "始動", "  通常", "  空中K", "上限 必殺 1",
        "上限 通常 9", // can never be passed
    });
    ASSERT_TRUE(rules.any());
    EXPECT_EQ(rules.moveCount(), 6u);
    const bool starts[] = {true, true, false, false, false, true};
    for (uint16_t m = 0; m < 6; ++m)
        EXPECT_EQ(rules.starts(m), starts[m]) << m;
    const bool follows[6][6] = {
        {1, 1, 1, 1, 1, 0}, // 弱P: 通常, 必殺, 真空
        {1, 1, 1, 1, 0, 0}, // 強P: 通常, 必殺
        {0, 0, 0, 0, 1, 0}, // 波動
        {0, 0, 0, 0, 1, 0}, // 昇竜
        {0, 0, 0, 0, 0, 0}, // 真空: nothing
        {1, 1, 1, 1, 1, 1}, // 空中K: named by no つながり
    };
    for (uint16_t a = 0; a < 6; ++a) {
        for (uint16_t b = 0; b < 6; ++b)
            EXPECT_EQ(rules.follows(a, b), follows[a][b]) << a << " " << b;
    }
    ASSERT_EQ(rules.limitCount(), 1u);
    EXPECT_EQ(rules.limitMax(0), 1);
    EXPECT_EQ(rules.limitsOf(2).size(), 1u);
    EXPECT_TRUE(rules.limitsOf(0).empty());

    uint8_t counts[1] = {0};
    EXPECT_TRUE(rules.withinLimits(counts, 2));
    rules.countMove(counts, 2);
    EXPECT_FALSE(rules.withinLimits(counts, 3));
    EXPECT_TRUE(rules.withinLimits(counts, 4));
    rules.uncountMove(counts, 2);
    EXPECT_EQ(counts[0], 0);

    const std::vector<std::pair<std::vector<uint16_t>, bool>> combos = {
        {{0, 1, 2, 4}, true}, {{2}, false},       {{0, 2, 3}, false},
        {{0, 4}, true},       {{0, 4, 4}, false}, {{5, 5, 0}, true},
        {{1, 4}, false},      {{}, true},         {{0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& [combo, obeys] : combos)
        EXPECT_EQ(rules.obeys(combo), obeys) << combo.size();
}

TEST(CompiledRulesTest, IdsAreTheIndicesOfTheListGiven) {
    // A list of its own order, a name twice and one the rules never name.
    const std::vector<std::string> moves = sjAll({"真空", "弱P", "真空", "新技"});
    const CompiledRules rules = compiled({"つながり 弱P", "  真空", "始動", "  弱P", "上限 真空 0"}, moves);
    EXPECT_EQ(rules.idOf(sj("真空")), 0);
    EXPECT_EQ(rules.idOf(sj("新技")), 3);
    EXPECT_EQ(rules.idOf(sj("昇竜")), -1);
    EXPECT_FALSE(rules.starts(0));
    EXPECT_TRUE(rules.starts(1));
    EXPECT_FALSE(rules.starts(3));
    EXPECT_TRUE(rules.follows(1, 0));
    EXPECT_TRUE(rules.follows(1, 2));
    EXPECT_FALSE(rules.follows(1, 3));
    EXPECT_TRUE(rules.follows(3, 1));
    EXPECT_EQ(rules.limitsOf(2).size(), 1u);
    const std::vector<uint16_t> limited = {1, 2};
    EXPECT_FALSE(rules.obeys(limited));
}

TEST(CompiledRulesTest, RowsSpanManyWords) {
    std::vector<std::string> moves;
    moves.reserve(200);
    for (int i = 0; i < 200; ++i)
        moves.push_back("m" + std::to_string(i));
    const ComboRules parsed = ParseComboRules(sj("つながり m3\n  m130\n  m64\n"), moves);
    const CompiledRules rules(parsed, moves);
    EXPECT_EQ(rules.rowWords(), 4u);
    for (uint16_t b = 0; b < 200; ++b)
        EXPECT_EQ(rules.follows(3, b), b == 130 || b == 64) << b;
    EXPECT_TRUE(rules.follows(199, 199));
}

} // namespace
