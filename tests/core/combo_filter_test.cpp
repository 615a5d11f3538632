#include "data/CaseFold.h"
#include "data/ShiftJis.h"
#include "search/ComboFilter.h"

#include "StoreFill.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

using namespace zelkomo;
using storefill::HandLine;
using storefill::handStore;

namespace {

using Lines = std::vector<uint32_t>;

/// The lines that pass, in walk order.
Lines passing(const ComboStore& store, const LineFilter& filter) {
    const std::vector<uint8_t> matches = MatchLines(store, filter);
    Lines lines;
    for (uint32_t i = 0; i < matches.size(); ++i) {
        if (matches[i])
            lines.push_back(i);
    }
    return lines;
}

// 0 掌底, 1 掌底 ソ表, 2 掌底 ソ表 Jab, 3 掌底 a,b, 4 ｼﾞｬﾌﾞ, 5 ｼﾞｬﾌﾞ 掌底, 6 ｼﾞｬﾌﾞ 掌底 掌底
const std::string kPalm = "\x8F\xB6\x92\xEA";
const std::string kSoHyo = "\x83\x5C\x95\x5C"; // second bytes 5C, the byte of a backslash
const std::string kHalfJab = "\xBC\xDE\xAC\xCC\xDE";

std::shared_ptr<ComboStore> sampleStore() {
    return handStore({{-1, kPalm, 1000},
                      {0, kSoHyo, 1800},
                      {1, "Jab", 2300},
                      {0, "a,b", 1500},
                      {-1, kHalfJab, 600},
                      {4, kPalm, 1400},
                      {5, kPalm, 2000}});
}

std::u16string utf16(const char* utf8) {
    return ShiftJisToUtf16(Utf8ToShiftJis(utf8));
}

struct FilterCase {
    const char* name;
    LineFilter filter;
    Lines expected;
};

class Filters : public testing::TestWithParam<FilterCase> {};

TEST_P(Filters, PassTheRightLines) {
    EXPECT_EQ(passing(*sampleStore(), GetParam().filter), GetParam().expected);
}

// The same store with its first moves (掌底, ｼﾞｬﾌﾞ) kept only as prefixes: they never pass, the rows
// that extend them pass as before.
TEST_P(Filters, LeaveOutPrefixOnlyLines) {
    const auto rows = sampleStore();
    ComboStore store;
    for (uint32_t i = 0; i < rows->size(); ++i) {
        const StoredLine& line = (*rows)[i];
        const auto move = static_cast<uint16_t>(store.moveIndex(rows->moveName(line.move)));
        if (line.depth == 1)
            store.appendPrefix(line.parent, move, line.total());
        else
            store.append(line.parent, move, line.total());
    }
    Lines expected = GetParam().expected;
    std::erase_if(expected, [](uint32_t line) { return line == 0 || line == 4; });
    EXPECT_EQ(passing(store, GetParam().filter), expected);
}

constexpr int kPalmMove = 0;
constexpr int kSoHyoMove = 1;
constexpr int kCommaMove = 3;

INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    testing::Values(
        FilterCase{"none", {}, {0, 1, 2, 3, 4, 5, 6}}, FilterCase{"one_move", {1, -1, {}, {}, 0}, {0, 4}},
        FilterCase{"three_moves", {3, -1, {}, {}, 0}, {2, 6}},
        FilterCase{"nine_moves", {9, -1, {}, {}, 0}, {}},
        FilterCase{"contains_the_starter", {0, kPalmMove, {}, {}, 0}, {0, 1, 2, 3, 5, 6}},
        FilterCase{"contains_a_later_move", {0, kSoHyoMove, {}, {}, 0}, {1, 2}},
        FilterCase{"move_outside_the_table", {0, 99, {}, {}, 0}, {}},
        FilterCase{"text_in_one_name", {0, -1, u"表", {}, 0}, {1, 2}},
        FilterCase{"text_across_two_names", {0, -1, utf16("表 J"), {}, 0}, {2}},
        FilterCase{"space_only_between_names", {0, -1, u" ", {}, 0}, {1, 2, 3, 5, 6}},
        FilterCase{"space_before_a_name", {0, -1, utf16(" 掌底"), {}, 0}, {5, 6}},
        FilterCase{"same_name_twice", {0, -1, utf16("掌底 掌底"), {}, 0}, {6}},
        FilterCase{"backslash_is_not_a_second_byte", {0, -1, u"\\", {}, 0}, {}},
        FilterCase{"comma", {0, -1, u",", {}, 0}, {3}},
        FilterCase{"without_case", {0, -1, u"jAB", {}, 0}, {2}},
        FilterCase{"half_width_kana", {0, -1, utf16("ｼﾞｬ"), {}, 0}, {4, 5, 6}},
        FilterCase{"longer_than_any_combo", {0, -1, std::u16string(400, u'a'), {}, 0}, {}},
        FilterCase{"all_parts_together", {2, kPalmMove, u"底", {}, 0}, {1, 3, 5}},
        FilterCase{"parts_that_exclude_each_other", {1, kSoHyoMove, {}, {}, 0}, {}},
        FilterCase{"without_the_starter", {0, -1, {}, {kPalmMove}, 0}, {4}},
        FilterCase{"without_two_later_moves", {0, -1, {}, {kSoHyoMove, kCommaMove}, 0}, {0, 4, 5, 6}},
        FilterCase{"without_a_move_outside_the_table", {0, -1, {}, {99, -1}, 0}, {0, 1, 2, 3, 4, 5, 6}},
        FilterCase{"each_move_once", {0, -1, {}, {}, 1}, {0, 1, 2, 3, 4, 5}},
        FilterCase{"each_move_twice", {0, -1, {}, {}, 2}, {0, 1, 2, 3, 4, 5, 6}},
        FilterCase{"every_part", {2, kPalmMove, u"底", {kSoHyoMove}, 1}, {3, 5}},
        FilterCase{"contains_and_without_the_same_move", {0, kPalmMove, {}, {kPalmMove}, 0}, {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

/// 3,000 lines of combos of up to nine moves drawn from pool: each line extends one of the lines
/// on the path to the last one, as a walk would make them.
std::vector<HandLine> randomCombos(const std::vector<std::string>& pool, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<HandLine> lines;
    std::vector<int> path;
    for (int i = 0; i < 3000; ++i) {
        path.resize(path.empty() ? 0 : random() % (std::min<std::size_t>(path.size(), 8) + 1));
        lines.push_back({path.empty() ? -1 : path.back(), pool[random() % pool.size()], 0});
        path.push_back(i);
    }
    return lines;
}

/// The plain form: each line's text made, decoded and searched.
bool plainMatch(const ComboStore& store, uint32_t line, const std::u16string& pattern) {
    std::u16string text = ShiftJisToUtf16(reference::ComboText(store, line).substr(1));
    std::u16string folded = pattern;
    for (char16_t& c : text)
        c = FoldCase(c);
    for (char16_t& c : folded)
        c = FoldCase(c);
    return text.find(folded) != std::u16string::npos;
}

// Patterns that overlap themselves, over names of one or two letters, are where a substring
// automaton goes wrong.
TEST(ComboFilter, TextMatchesAPlainSearchOfEachLinesText) {
    const std::vector<std::string> pool = {"a", "aa", "ab", "ba", "b", "A"};
    const std::vector<std::u16string> patterns = {u"a",     u"aab",   u"aba",  u"abab", u"a a",
                                                  u"b a a", u"aa aa", u"a ab", u"ba b", u"bb"};
    const auto store = handStore(randomCombos(pool, 11));
    for (const std::u16string& pattern : patterns) {
        const std::vector<uint8_t> matches = MatchLines(*store, {0, -1, pattern, {}, 0});
        for (uint32_t line = 0; line < store->size(); ++line) {
            ASSERT_EQ(matches[line] != 0, plainMatch(*store, line, pattern))
                << "line " << line << " \"" << reference::ComboText(*store, line) << "\"";
        }
    }
}

// The repeat limit counts a line's own move up its chain of parents, and an excluded move anywhere
// in the chain refuses the line: both checked against each line's moves listed plainly, over combos
// of up to nine moves that repeat a few names.
TEST(ComboFilter, ExcludedMovesAndRepeatsMatchAPlainCountOfEachLinesMoves) {
    const std::vector<std::string> pool = {"a", "b", "c"};
    const auto store = handStore(randomCombos(pool, 5));
    for (const int limit : {0, 1, 2, 3, 5}) {
        for (const std::vector<int>& excluded :
             {std::vector<int>{}, std::vector<int>{1}, std::vector<int>{0, 2}}) {
            LineFilter filter;
            filter.excluded = excluded;
            filter.maxRepeats = limit;
            const std::vector<uint8_t> matches = MatchLines(*store, filter);
            for (uint32_t line = 0; line < store->size(); ++line) {
                std::array<uint16_t, ComboStore::kMaxDepth> moves{};
                const std::size_t count = store->movesOf(line, moves);
                bool passes = true;
                for (std::size_t k = 0; k < count; ++k) {
                    const auto same = std::count(
                        moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(count), moves[k]);
                    passes = passes && (limit == 0 || same <= limit) &&
                             std::find(excluded.begin(), excluded.end(), int(moves[k])) == excluded.end();
                }
                ASSERT_EQ(matches[line] != 0, passes) << "limit " << limit << ", line " << line << " \""
                                                      << reference::ComboText(*store, line) << "\"";
            }
        }
    }
}

TEST(ComboFilter, SelectLinesKeepsTheGivenOrder) {
    const std::vector<uint32_t> order = {5, 2, 0, 6, 1};
    const std::vector<uint8_t> matches = {1, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(SelectLines(order, matches), (Lines{5, 2, 0}));
}

TEST(ComboFilter, StopRequestedGivesNoFlags) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(MatchLines(*sampleStore(), {0, -1, u"a", {}, 0}, stop.get_token()).empty());
}

} // namespace
