/*
 * Checks a line count that can grow beyond 64 bits: its grouped text, its conversions, its
 * ordering and the exact count computed from position modes and a number of moves. Large values
 * are built by Shifted from the count's own multiplication and addition, so an error there shows
 * up in these tests too.
 */
#include "search/ComboStore.h"
#include "search/LineCount.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

using namespace zelkomo;

namespace {

/// value * 2^32 + low, made with the count's own arithmetic.
LineCount Shifted(uint64_t value, uint32_t low = 0) {
    // Two factors of 65536 multiply by 2^32 and leave the low 32 bits zero, so adding low cannot
    // carry.
    LineCount count(value);
    count *= 65536;
    count *= 65536;
    count += LineCount(low);
    return count;
}

TEST(LineCount, TextGroupsEveryThreeDigits) {
    struct Case {
        LineCount count;
        std::string text;
    };
    const Case cases[] = {
        {LineCount(), "0"},
        {LineCount(7), "7"},
        {LineCount(999), "999"},
        {LineCount(1000), "1,000"},
        {LineCount(1'000'001), "1,000,001"}, // groups of zeros keep their digits
        {LineCount(469'070'941), "469,070,941"},
        {LineCount(UINT64_MAX), "18,446,744,073,709,551,615"},
        {Shifted(UINT32_MAX, UINT32_MAX) += LineCount(1),
         "18,446,744,073,709,551,616"}, // a carry into a new limb
        {Shifted(UINT64_MAX, 5), "79,228,162,514,264,337,589,248,983,045"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count.groupedText(), c.text);
}

TEST(LineCount, FitsSixtyFourBitsOrSaysNot) {
    EXPECT_EQ(LineCount().toUint64(), std::optional<uint64_t>(0));
    EXPECT_EQ(LineCount(UINT64_MAX).toUint64(), std::optional<uint64_t>(UINT64_MAX));
    // 2^64 is the first value that does not fit; it must give no value and not wrap round to 0.
    EXPECT_EQ((LineCount(UINT64_MAX) += LineCount(1)).toUint64(), std::nullopt);
    EXPECT_DOUBLE_EQ(Shifted(1).toDouble(), 4294967296.0);
    EXPECT_TRUE((LineCount(3) *= 0).isZero());
}

TEST(LineCount, OrdersByValue) {
    // The default limit is 50,000,000, checked with its neighbours on both sides.
    const LineCount limit(ComboStore::kDefaultLimit);
    EXPECT_LT(LineCount(49'999'999), limit);
    EXPECT_EQ(LineCount(50'000'000), limit);
    EXPECT_GT(LineCount(50'000'001), limit);
    EXPECT_GT(Shifted(1), LineCount(UINT32_MAX)); // more limbs
    EXPECT_LT(Shifted(1, 7), Shifted(2));         // the same limbs, the higher one decides
    EXPECT_LT(Shifted(1, 6), Shifted(1, 7));
}

TEST(ExactLineCount, IsExactPastWhatAHundredAndTwentyEightBitsHold) {
    // Up to 8,192 moves a position the count is made in 128 bits, past that in limbs.
    std::array<int, kPositionCount> nine;
    // With candidates at all nine positions and m moves the count is m + m^2 + ... + m^9. The top
    // term is 2^117 for 8,192 moves and 2^144 for 65,536, which no longer fits 128 bits.
    nine.fill(ModeCandidates);
    // The fixed position adds no choice, and the unlisted ones are zero and add no lines: 1 + 8193
    // + 8193^2 + 8193^3 = 550,024,298,500.
    const std::array<int, kPositionCount> fixedFirst = {ModeFixed, ModeCandidates, ModeCandidates,
                                                        ModeCandidates};
    struct Case {
        std::array<int, kPositionCount> modes;
        int moves;
        std::string text;
    };
    const Case cases[] = {
        {nine, 8192, "166,173,784,358,900,482,707,056,333,747,658,752"},
        {nine, 8193, "166,356,435,020,030,059,857,412,492,093,661,193"},
        {nine, 65536, "22,301,085,486,089,920,167,905,467,806,764,065,303,363,584"},
        {fixedFirst, 8193, "550,024,298,500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExactLineCount(c.modes, c.moves).groupedText(), c.text) << c.moves;
}

} // namespace
