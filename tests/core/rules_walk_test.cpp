#include "data/ComboRules.h"
#include "data/ShiftJis.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"
#include "search/LineCount.h"

#include "RulesReference.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace zelkomo;

namespace {

using Lines = std::vector<std::string>;

std::string sj(std::string_view utf8) {
    return Utf8ToShiftJis(utf8);
}

struct Positions : PositionSource {
    explicit Positions(const reference::RuledSetup& setup) : setup(setup) {}
    int Mode(int position) override { return setup.modes.at(static_cast<std::size_t>(position)); }
    std::string FixedMoveLine(int position) override {
        return setup.fixedLines.at(static_cast<std::size_t>(position));
    }
    const reference::RuledSetup& setup;
};

struct Sink : SearchSink {
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    void ReportProgress(int, int) override { ++reports; }
    bool IsCancelled() override { return false; }
    Lines lines;
    int reports = 0;
};

Lines Walk(const reference::RuledSetup& setup, CalcMethod method, std::shared_ptr<const ComboRules> rules) {
    auto search = std::make_unique<ComboSearch>();
    for (std::size_t i = 0; i < setup.candidates.size(); ++i)
        search->WazaTable.at(i) = setup.candidates[i];
    search->WazaCount = static_cast<int>(setup.candidates.size());
    search->PositionRate = setup.rates;
    search->Method = method;
    search->setRules(std::move(rules));
    Positions positions(setup);
    Sink sink;
    search->SearchStep(positions, sink, 0, 0, 0, "");
    return sink.lines;
}

Lines Texts(const std::vector<reference::ComboLine>& lines, CalcMethod method) {
    Lines texts;
    for (const reference::ComboLine& line : lines)
        texts.push_back(line.text(method));
    return texts;
}

/// Shift-JIS rules from UTF-8 lines.
std::string RulesText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += sj(line) + "\n";
    return text;
}

std::vector<WazaTableRec> Moves(const std::vector<std::string>& names) {
    std::vector<WazaTableRec> moves;
    moves.reserve(names.size());
    int32_t damage = 70;
    for (const std::string& name : names)
        moves.push_back({sj(name), damage += 37});
    return moves;
}

const reference::Rates kRates = {100, 95, 90, 80, 70, 60, 50, 40, 30};

struct WalkCase {
    const char* what;
    std::vector<int> modes;         // from the starter on; the rest none
    std::vector<std::string> fixed; // UTF-8 names by position, "" where none
    std::vector<std::string> candidates;
    std::vector<std::string> rules;
};

const std::vector<WalkCase> kCases = {
    {"a chain of normals into specials into the super",
     {2, 2, 2, 2},
     {},
     {"弱P", "強P", "波動", "昇竜", "真空"},
     {"グループ 通常", "  弱P", "  強P", "グループ 必殺", "  波動", "  昇竜", "つながり 通常", "  通常",
      "  必殺", "  真空", "つながり 必殺", "  真空", "つながり 真空"}},
    {"the super ends the combo, one a combo",
     {2, 2, 2},
     {},
     {"弱P", "真空", "強P"},
     {"つながり 真空", "上限 真空 1"}},
    {"starters only", {2, 2, 2}, {}, {"弱P", "強P", "空中K"}, {"始動", "  弱P", "  空中K"}},
    {"an empty starter section starts nothing", {2, 2}, {}, {"弱P", "強P"}, {"始動"}},
    {"limits on a move and on a group",
     {2, 2, 2, 2, 2},
     {},
     {"弱P", "強P", "波動"},
     {"グループ 通常", "  弱P", "  強P", "上限 弱P 2", "上限 通常 3", "上限 波動 0"}},
    {"a group inside a group",
     {2, 2, 2},
     {},
     {"弱P", "強P", "波動", "真空"},
     {"グループ 通常", "  弱P", "  強P", "グループ 攻撃", "  通常", "  波動", "つながり 攻撃", "  攻撃",
      "つながり 波動", "  真空"}},
    {"a fixed move that may not follow",
     {2, 1, 2},
     {"", "真空"},
     {"弱P", "強P", "波動"},
     {"つながり 弱P", "  真空", "つながり 強P", "  波動", "つながり 真空", "  弱P"}},
    {"a fixed starter the rules refuse", {1, 2, 2}, {"強P"}, {"弱P", "強P"}, {"始動", "  弱P"}},
    {"fixed moves out of the candidates, limited",
     {1, 2, 1, 2},
     {"真空", "", "真空"},
     {"弱P", "強P"},
     {"上限 真空 1", "つながり 弱P", "  強P", "  真空"}},
    {"rules naming unknown moves",
     {2, 2, 2},
     {},
     {"弱P", "強P"},
     {"つながり 弱P", "  竜巻", "  強P", "つながり 竜巻", "  弱P", "上限 強P 1", "  竜巻"}},
    {"an empty つながり: nothing follows", {2, 2, 2}, {}, {"弱P", "強P"}, {"つながり 強P"}},
    {"names twice among the candidates",
     {2, 2, 2},
     {},
     {"弱P", "強P", "弱P"},
     {"つながり 弱P", "  強P", "上限 強P 1"}},
    {"down to the last position",
     {2, 2, 2, 2, 2, 2, 2, 2, 2},
     {},
     {"A", "B"},
     {"つながり A", "  B", "つながり B", "  A", "  B", "上限 B 5"}},
    {"more limits than fit one word of counts",
     {2, 1, 2, 2},
     {"", "真空"},
     {"弱P", "強P", "波動"},
     [] {
         std::vector<std::string> rules = {"グループ 技", "  弱P",      "  真空",
                                           "上限 技 2",   "上限 強P 1", "上限 波動 0"};
         // Limits that never bind, so that there are 18 of them.
         for (int i = 0; i < 15; ++i)
             rules.emplace_back("上限 強P 8");
         return rules;
     }()},
    {"more than 64 moves of rows",
     {2, 2},
     {},
     {"m0",  "m1",  "m2",  "m3",  "m4",  "m5",  "m6",  "m7",  "m8",  "m9",  "m10", "m11", "m12", "m13",
      "m14", "m15", "m16", "m17", "m18", "m19", "m20", "m21", "m22", "m23", "m24", "m25", "m26", "m27",
      "m28", "m29", "m30", "m31", "m32", "m33", "m34", "m35", "m36", "m37", "m38", "m39", "m40", "m41",
      "m42", "m43", "m44", "m45", "m46", "m47", "m48", "m49", "m50", "m51", "m52", "m53", "m54", "m55",
      "m56", "m57", "m58", "m59", "m60", "m61", "m62", "m63", "m64", "m65", "m66", "m67", "m68", "m69"},
     {"つながり m1", "  m0", "  m64", "  m69", "つながり m66", "  m65", "始動", "  m1", "  m66", "  m68"}},
};

reference::RuledSetup SetupOf(const WalkCase& c) {
    reference::RuledSetup setup;
    for (std::size_t p = 0; p < c.modes.size(); ++p)
        setup.modes[p] = c.modes[p];
    for (std::size_t p = 0; p < c.fixed.size(); ++p) {
        if (!c.fixed[p].empty())
            setup.fixedLines[p] = reference::MoveLine(sj(c.fixed[p]), 211 + static_cast<int32_t>(p));
    }
    setup.candidates = Moves(c.candidates);
    setup.rates = kRates;
    return setup;
}

std::vector<std::string> MoveNames(const WalkCase& c) {
    std::vector<std::string> names;
    for (const std::string& name : c.candidates)
        names.push_back(sj(name));
    for (const std::string& name : c.fixed) {
        if (!name.empty())
            names.push_back(sj(name));
    }
    return names;
}

TEST(RulesWalk, WritesTheObeyingPrefixesInWalkOrder) {
    for (const WalkCase& c : kCases) {
        const reference::RuledSetup setup = SetupOf(c);
        auto rules = std::make_shared<const ComboRules>(ParseComboRules(RulesText(c.rules), MoveNames(c)));
        const std::vector<reference::ComboLine> every = reference::EveryCombo(setup);
        const std::vector<reference::ComboLine> kept = reference::Obeying(every, *rules);
        // Every set-up here leaves some lines out; most keep some.
        EXPECT_LT(kept.size(), every.size()) << c.what;
        for (const CalcMethod method : {CalcMethod::Truncate, CalcMethod::KeepFractions})
            EXPECT_EQ(Walk(setup, method, rules), Texts(kept, method)) << c.what;
    }
}

TEST(RulesWalk, TheStoreKeepsTheLinesWritten) {
    const WalkCase& c = kCases[0];
    const reference::RuledSetup setup = SetupOf(c);
    auto rules = std::make_shared<const ComboRules>(ParseComboRules(RulesText(c.rules), MoveNames(c)));
    auto search = std::make_unique<ComboSearch>();
    for (std::size_t i = 0; i < setup.candidates.size(); ++i)
        search->WazaTable.at(i) = setup.candidates[i];
    search->WazaCount = static_cast<int>(setup.candidates.size());
    search->PositionRate = setup.rates;
    search->setRules(rules);
    ComboStore store;
    search->setStore(&store);
    Positions positions(setup);
    Sink sink;
    search->SearchStep(positions, sink, 0, 0, 0, "");
    Lines stored;
    for (std::size_t line = 0; line < store.size(); ++line)
        stored.push_back(reference::LineText(store, line));
    EXPECT_EQ(stored, sink.lines);
    EXPECT_EQ(sink.lines,
              Texts(reference::Obeying(reference::EveryCombo(setup), *rules), CalcMethod::Truncate));
}

TEST(RulesWalk, WithoutRulesEveryComboIsWritten) {
    const WalkCase& c = kCases[0];
    const reference::RuledSetup setup = SetupOf(c);
    const Lines every = Texts(reference::EveryCombo(setup), CalcMethod::Truncate);
    EXPECT_EQ(Walk(setup, CalcMethod::Truncate, nullptr), every);
    // Groups alone restrict nothing.
    auto groups = std::make_shared<const ComboRules>(
        ParseComboRules(RulesText({"グループ 通常", "  弱P", "  強P"}), MoveNames(c)));
    EXPECT_EQ(Walk(setup, CalcMethod::Truncate, groups), every);
}

std::array<int, kPositionCount> ModesOf(const WalkCase& c) {
    std::array<int, kPositionCount> modes{};
    for (std::size_t p = 0; p < c.modes.size(); ++p)
        modes[p] = c.modes[p];
    return modes;
}

std::array<std::string, kPositionCount> FixedNamesOf(const WalkCase& c) {
    std::array<std::string, kPositionCount> names;
    for (std::size_t p = 0; p < c.fixed.size(); ++p)
        names[p] = sj(c.fixed[p]);
    return names;
}

std::vector<std::string> CandidateNamesOf(const WalkCase& c) {
    std::vector<std::string> names;
    for (const std::string& name : c.candidates)
        names.push_back(sj(name));
    return names;
}

TEST(RulesCount, IsTheLinesTheWalkWrites) {
    for (const WalkCase& c : kCases) {
        const reference::RuledSetup setup = SetupOf(c);
        const ComboRules rules = ParseComboRules(RulesText(c.rules), MoveNames(c));
        const std::size_t kept = reference::Obeying(reference::EveryCombo(setup), rules).size();
        const LineCount count = RuledLineCount(ModesOf(c), CandidateNamesOf(c), FixedNamesOf(c), &rules);
        EXPECT_EQ(count, LineCount(kept)) << c.what;
    }
    // No rules: the count of every line.
    const WalkCase& c = kCases[0];
    EXPECT_EQ(RuledLineCount(ModesOf(c), CandidateNamesOf(c), FixedNamesOf(c), nullptr),
              LineCount(reference::EveryCombo(SetupOf(c)).size()));
}

/// Rules of four groups over 10 normals, 10 specials and supers: normals into normals, specials and
/// supers, specials into supers, supers end the combo, one super a combo.
std::string FourGroupRules(int supers) {
    std::string text = "グループ 通常技\n";
    for (int i = 0; i < 10; ++i)
        text += "  n" + std::to_string(i) + "\n";
    text += "グループ 必殺技\n";
    for (int i = 0; i < 10; ++i)
        text += "  s" + std::to_string(i) + "\n";
    text += "グループ 超必殺技\n";
    for (int i = 0; i < supers; ++i)
        text += "  x" + std::to_string(i) + "\n";
    text += "グループ 攻撃\n  必殺技\n  超必殺技\n";
    text += "つながり 通常技\n  通常技\n  攻撃\nつながり 必殺技\n  超必殺技\nつながり 超必殺技\n";
    text += "上限 超必殺技 1\n";
    return sj(text);
}

std::vector<std::string> FourGroupMoves(int supers, int others) {
    std::vector<std::string> moves;
    moves.reserve(std::size_t{20} + static_cast<std::size_t>(supers) + static_cast<std::size_t>(others));
    for (int i = 0; i < 10; ++i)
        moves.push_back("n" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        moves.push_back("s" + std::to_string(i));
    for (int i = 0; i < supers; ++i)
        moves.push_back("x" + std::to_string(i));
    for (int i = 0; i < others; ++i)
        moves.push_back("o" + std::to_string(i));
    return moves;
}

TEST(RulesCount, MatchesAPlainCountOverStatesOnLargeSetUps) {
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        std::string rules;
        std::array<int, kPositionCount> modes;
        std::array<std::string, kPositionCount> fixed;
    };
    std::array<int, kPositionCount> nine;
    nine.fill(ModeCandidates);
    std::array<int, kPositionCount> fixedStarter = nine;
    fixedStarter[0] = ModeFixed;
    std::array<int, kPositionCount> fixedMiddle = nine;
    fixedMiddle[4] = ModeFixed;

    std::vector<Case> cases = {
        {"26 candidates, four groups", FourGroupMoves(6, 0), FourGroupRules(6), nine, {}},
        {"200 candidates, moves outside the groups", FourGroupMoves(6, 174), FourGroupRules(6), nine, {}},
        {"a fixed super first", FourGroupMoves(6, 20), FourGroupRules(6), fixedStarter, {"x2"}},
        {"a fixed normal in the middle",
         FourGroupMoves(6, 20),
         FourGroupRules(6),
         fixedMiddle,
         {"", "", "", "", "n3"}},
    };
    // Random rules over 40 moves: links, a starter section and limits of several sizes.
    std::mt19937 random(26);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> moves;
        moves.reserve(40);
        for (int i = 0; i < 40; ++i)
            moves.push_back("m" + std::to_string(i));
        std::string text;
        for (int g = 0; g < 4; ++g) {
            text += "グループ g" + std::to_string(g) + "\n";
            for (int i = 0; i < 8; ++i)
                text += "  m" + std::to_string(random() % 40) + "\n";
        }
        for (int l = 0; l < 12; ++l) {
            text += "つながり " +
                    (random() % 3 == 0 ? "g" + std::to_string(random() % 4)
                                       : "m" + std::to_string(random() % 40)) +
                    "\n";
            for (int i = 0; i < 6; ++i)
                text += (random() % 4 == 0 ? "  g" + std::to_string(random() % 4)
                                           : "  m" + std::to_string(random() % 40)) +
                        "\n";
        }
        text += "始動\n";
        for (int i = 0; i < 20; ++i)
            text += "  m" + std::to_string(random() % 40) + "\n";
        for (int l = 0; l < 3; ++l)
            text += "上限 g" + std::to_string(l) + " " + std::to_string(random() % 4) + "\n";
        text += "上限 m" + std::to_string(random() % 40) + " 1\n";
        std::array<std::string, kPositionCount> fixed;
        fixed[2] = "m" + std::to_string(random() % 40);
        std::array<int, kPositionCount> modes = nine;
        modes[2] = ModeFixed;
        cases.push_back({"random rules", moves, sj(text), round == 0 ? nine : modes, fixed});
    }
    for (const Case& c : cases) {
        std::vector<std::string> names = c.candidates;
        for (const std::string& name : c.fixed) {
            if (!name.empty())
                names.push_back(name);
        }
        const ComboRules rules = ParseComboRules(c.rules, names);
        ASSERT_TRUE(rules.problems.empty()) << c.what;
        const reference::UInt128 plain = reference::PlainRuledCount(c.modes, c.candidates, c.fixed, rules);
        const LineCount count = RuledLineCount(c.modes, c.candidates, c.fixed, &rules);
        EXPECT_EQ(count, reference::ToLineCount(plain)) << c.what << " " << count.groupedText();
        EXPECT_LT(count, ExactLineCount(c.modes, static_cast<int>(c.candidates.size()))) << c.what;
    }
}

} // namespace
