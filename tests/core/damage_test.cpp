#include "search/ComboSearch.h"
#include "search/Damage.h"

#include "DamageReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Hit {
    int32_t rate;
    int32_t damage;
};

/// A combo's hits and its total in each method, as the line shows it.
struct SumCase {
    const char* what;
    std::vector<Hit> hits;
    const char* truncated;
    const char* exact;
};

/// The hit at each position a combo reaches, every position in candidate mode until the last hit.
struct CandidateRows : PositionSource, SearchSink {
    std::size_t hits = 0;
    std::vector<std::string> lines;

    int Mode(int position) override {
        return static_cast<std::size_t>(position) < hits ? ModeCandidates : ModeNone;
    }
    std::string FixedMoveLine(int) override { return {}; }
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
};

/// The total the search writes for the combo of hits, one position each from the starter on, under
/// method and from a running total of start; none when there is no hit, since the search writes no
/// line then. Each distinct damage is a candidate, so the combo is one of the walk's lines.
std::optional<std::string> searchedTotal(const std::vector<Hit>& hits, CalcMethod method, int32_t start = 0) {
    auto search = std::make_unique<ComboSearch>();
    std::vector<int32_t> damages;
    std::string combo;
    for (std::size_t p = 0; p < hits.size(); ++p) {
        auto found = std::find(damages.begin(), damages.end(), hits[p].damage);
        if (found == damages.end()) {
            damages.push_back(hits[p].damage);
            found = damages.end() - 1;
        }
        combo += " k" + std::to_string(found - damages.begin());
        search->PositionRate[p] = hits[p].rate;
    }
    for (std::size_t k = 0; k < damages.size(); ++k)
        search->WazaTable[k] = {"k" + std::to_string(k), damages[k]};
    search->WazaCount = static_cast<int>(damages.size());
    search->Method = method;
    CandidateRows rows;
    rows.hits = hits.size();
    search->SearchStep(rows, rows, 0, 0, start, "");
    for (const std::string& line : rows.lines) {
        if (line.rfind(combo + "  = ", 0) == 0)
            return line.substr(combo.size() + 4);
    }
    return std::nullopt;
}

/// The exact total of hits through the arithmetic the search uses.
ExactDamage exactOf(const std::vector<Hit>& hits) {
    ExactDamage total;
    for (const Hit& hit : hits)
        total = AddHundredths(total, ExactHundredths(hit.rate, hit.damage));
    return total;
}

const SumCase kSumCases[] = {
    {"one hit", {{64, 13}}, "8", "8.32"},
    {"fractions add up", {{64, 13}, {64, 13}}, "16", "16.64"},
    {"three fractions pass a whole", {{80, 12}, {80, 12}, {80, 12}}, "27", "28.80"},
    {"negative damage truncates toward zero", {{64, -13}}, "-8", "-8.32"},
    {"negative rate", {{-64, 13}}, "-8", "-8.32"},
    {"negative rate and damage", {{-64, -13}}, "8", "8.32"},
    {"a negative fraction below one", {{1, -5}}, "0", "-0.05"},
    {"negative fractions add up", {{1, -5}, {1, -5}}, "0", "-0.10"},
    {"hits that cancel", {{64, 13}, {64, -13}}, "0", "0.00"},
    {"mixed signs", {{150, 33}, {80, -7}}, "44", "43.90"},
    {"zero rate", {{0, 1234}, {100, 20}}, "20", "20.00"},
    {"zero damage", {{125, 0}}, "0", "0.00"},
    {"no hit", {}, "0", "0.00"},
    // 3000000000 wraps to -1294967296 in 32 bits; the exact product does not wrap.
    {"product past 32 bits", {{1000000, 3000}}, "-12949672", "30000000.00"},
    {"largest factors", {{kMax, kMax}}, "0", "46116860141324206.09"},
    {"smallest factors", {{kMin, kMin}}, "0", "46116860184273879.04"},
    {"smallest by largest", {{kMin, kMax}}, "-21474836", "-46116860162799042.56"},
    // 2^63 and 9 x 2^62 hundredths: beyond a signed 64-bit sum, still exact.
    {"two hits past 64 bits", {{kMin, kMin}, {kMin, kMin}}, "0", "92233720368547758.08"},
    {"nine hits at the limit", std::vector<Hit>(9, Hit{kMin, kMin}), "0", "415051741658464911.36"},
    {"back below 64 bits", {{kMin, kMin}, {kMin, kMin}, {kMin, kMax}}, "-21474836", "46116860205748715.52"},
    {"extremes that nearly cancel", {{kMin, kMin}, {kMin, kMax}}, "-21474836", "21474836.48"},
};

class SumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(SumTest, TotalInEachMethod) {
    const SumCase& c = GetParam();
    if (c.hits.empty()) {
        EXPECT_EQ(searchedTotal(c.hits, CalcMethod::Truncate), std::nullopt);
    } else {
        EXPECT_EQ(searchedTotal(c.hits, CalcMethod::Truncate), c.truncated);
        EXPECT_EQ(searchedTotal(c.hits, CalcMethod::KeepFractions), c.exact);
    }
    // The plain form the fuzzer holds the search to gives the same.
    reference::ComboTotal total;
    for (const Hit& hit : c.hits)
        total = reference::AddHit(total, hit.rate, hit.damage);
    EXPECT_EQ(reference::TotalText(total, CalcMethod::Truncate), c.truncated);
    EXPECT_EQ(reference::TotalText(total, CalcMethod::KeepFractions), c.exact);
}

INSTANTIATE_TEST_SUITE_P(Damage, SumTest, ::testing::ValuesIn(kSumCases),
                         [](const ::testing::TestParamInfo<SumCase>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(Damage, ExactHundredthsIsTheWholeProduct) {
    EXPECT_EQ(ExactHundredths(64, 13), 832);
    EXPECT_EQ(ExactHundredths(-80, 12), -960);
    EXPECT_EQ(ExactHundredths(kMax, kMax), 4611686014132420609);
    EXPECT_EQ(ExactHundredths(kMin, kMin), int64_t{1} << 62);
    EXPECT_EQ(ExactHundredths(kMin, kMax), -4611686016279904256);
}

struct TextCase {
    int64_t hundredths;
    const char* text;
};

TEST(Damage, HundredthsTextHasTwoDecimals) {
    const TextCase cases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {-99, "-0.99"},
        {100, "1.00"},
        {-100, "-1.00"},
        {-101, "-1.01"},
        {1250, "12.50"},
        {-1234, "-12.34"},
        {123456, "1234.56"},
        {std::numeric_limits<int64_t>::max(), "92233720368547758.07"},
        {std::numeric_limits<int64_t>::min(), "-92233720368547758.08"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(HundredthsText(c.hundredths), c.text);
    }
}

std::string written(const char* first, const char* last) {
    return std::string(first, static_cast<std::size_t>(last - first));
}

TEST(Damage, LongestTextsFitTheRoom) {
    char text[kTotalTextRoom];
    const ExactDamage lowest{std::numeric_limits<int64_t>::min(), 0};
    EXPECT_EQ(written(text, WriteExactText(text, lowest)), "-9223372036854775808.00");
    const ExactDamage lowestWithFraction{std::numeric_limits<int64_t>::min(), 50};
    EXPECT_EQ(written(text, WriteExactText(text, lowestWithFraction)), "-9223372036854775807.50");
    const ExactDamage highest{std::numeric_limits<int64_t>::max(), 99};
    EXPECT_EQ(written(text, WriteExactText(text, highest)), "9223372036854775807.99");
    // No hit reaches the lowest truncated total, whose magnitude is at most 2^31 / 100; a walk that
    // starts from it still writes it whole.
    EXPECT_EQ(searchedTotal({{0, 1}}, CalcMethod::Truncate, kMin), "-2147483648");
}

// Rankings sort by the exact total, so equal truncated totals must still order by their fractions.
TEST(Damage, ExactTotalsOrderByValue) {
    const std::vector<std::vector<Hit>> ascending = {
        {{kMin, kMax}},              // -46116860162799042.56
        {{1, -101}},                 // -1.01
        {{1, -100}},                 // -1.00
        {{1, -5}},                   // -0.05
        {},                          // 0.00
        {{1, 5}},                    // 0.05
        {{100, 16}},                 // 16.00
        {{64, 13}, {64, 13}},        // 16.64
        {{kMin, kMin}, {kMin, kMin}} // 92233720368547758.08
    };
    for (std::size_t i = 1; i < ascending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(exactOf(ascending[i - 1]), exactOf(ascending[i]));
    }
    EXPECT_EQ(exactOf({{1, 50}, {1, 50}}), exactOf({{100, 1}}));
}

} // namespace
