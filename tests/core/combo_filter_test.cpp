#include "data/ShiftJis.h"
#include "search/ComboFilter.h"

#include "StoreFill.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <unicode/uchar.h>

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

constexpr int kPalmMove = 0;
constexpr int kSoHyoMove = 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, Filters,
    testing::Values(FilterCase{"none", {}, {0, 1, 2, 3, 4, 5, 6}},
                    FilterCase{"one_move", {1, -1, {}}, {0, 4}},
                    FilterCase{"three_moves", {3, -1, {}}, {2, 6}}, FilterCase{"nine_moves", {9, -1, {}}, {}},
                    FilterCase{"contains_the_starter", {0, kPalmMove, {}}, {0, 1, 2, 3, 5, 6}},
                    FilterCase{"contains_a_later_move", {0, kSoHyoMove, {}}, {1, 2}},
                    FilterCase{"move_outside_the_table", {0, 99, {}}, {}},
                    FilterCase{"text_in_one_name", {0, -1, u"表"}, {1, 2}},
                    FilterCase{"text_across_two_names", {0, -1, utf16("表 J")}, {2}},
                    FilterCase{"space_only_between_names", {0, -1, u" "}, {1, 2, 3, 5, 6}},
                    FilterCase{"space_before_a_name", {0, -1, utf16(" 掌底")}, {5, 6}},
                    FilterCase{"same_name_twice", {0, -1, utf16("掌底 掌底")}, {6}},
                    FilterCase{"backslash_is_not_a_second_byte", {0, -1, u"\\"}, {}},
                    FilterCase{"comma", {0, -1, u","}, {3}}, FilterCase{"without_case", {0, -1, u"jAB"}, {2}},
                    FilterCase{"half_width_kana", {0, -1, utf16("ｼﾞｬ")}, {4, 5, 6}},
                    FilterCase{"longer_than_any_combo", {0, -1, std::u16string(400, u'a')}, {}},
                    FilterCase{"all_parts_together", {2, kPalmMove, u"底"}, {1, 3, 5}},
                    FilterCase{"parts_that_exclude_each_other", {1, kSoHyoMove, {}}, {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

/// The plain form: each line's text made, decoded and searched.
bool plainMatch(const ComboStore& store, uint32_t line, const std::u16string& pattern) {
    std::u16string text = ShiftJisToUtf16(reference::ComboText(store, line).substr(1));
    std::u16string folded = pattern;
    for (char16_t& c : text)
        c = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    for (char16_t& c : folded)
        c = static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return text.find(folded) != std::u16string::npos;
}

// Patterns that overlap themselves, over names of one or two letters, are where a substring
// automaton goes wrong.
TEST(ComboFilter, TextMatchesAPlainSearchOfEachLinesText) {
    const std::vector<std::string> pool = {"a", "aa", "ab", "ba", "b", "A"};
    const std::vector<std::u16string> patterns = {u"a",     u"aab",   u"aba",  u"abab", u"a a",
                                                  u"b a a", u"aa aa", u"a ab", u"ba b", u"bb"};
    std::mt19937 random(11);
    std::vector<HandLine> lines;
    std::vector<int> path;
    for (int i = 0; i < 3000; ++i) {
        path.resize(path.empty() ? 0 : random() % (std::min<std::size_t>(path.size(), 8) + 1));
        lines.push_back({path.empty() ? -1 : path.back(), pool[random() % pool.size()], 0});
        path.push_back(i);
    }
    const auto store = handStore(lines);
    for (const std::u16string& pattern : patterns) {
        const std::vector<uint8_t> matches = MatchLines(*store, {0, -1, pattern});
        for (uint32_t line = 0; line < store->size(); ++line) {
            ASSERT_EQ(matches[line] != 0, plainMatch(*store, line, pattern))
                << "line " << line << " \"" << reference::ComboText(*store, line) << "\"";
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
    EXPECT_TRUE(MatchLines(*sampleStore(), {0, -1, u"a"}, stop.get_token()).empty());
}

} // namespace
