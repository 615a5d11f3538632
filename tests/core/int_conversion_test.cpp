/*
 * Pins down how text becomes a 32-bit integer and back, and how blanks are trimmed from byte
 * strings. Tables of text and expected value go through ExpectConversions, which takes the
 * conversion as a parameter and checks either the result or the exception. StrToInt must accept
 * the whole text or fail, while DigitsToInt drops what is not a digit and fails only when the
 * remaining number is too large. Failures are compared by their full message, so the wording and
 * the quoted text are part of what is checked.
 */
#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/Unitini.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using namespace zelkomo;

namespace {

// The range is not symmetric: -2147483648 converts, while 2147483648 fails.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

/// The conversion failure's message for a quoted text already in UTF-8.
std::string NotAnInteger(std::string_view quoted) {
    // The message is UTF-8 even when the converted text was Shift-JIS, so a caller with such text
    // passes its decoded form.
    return "'" + std::string(quoted) + "' は整数ではありません";
}

// Views are enough here, as the texts are literals that outlive the table.
struct ConversionCase {
    std::string_view text;
    std::optional<int32_t> value; // nullopt: the conversion fails
};

template <typename Convert>
void ExpectConversions(Convert convert, std::initializer_list<ConversionCase> cases) {
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text '" << c.text << "'");
        if (c.value) {
            // An exception thrown here is not caught by this helper, so it ends the whole test and
            // not just this case.
            EXPECT_EQ(convert(c.text), *c.value);
            continue;
        }
        try {
            convert(c.text);
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            // Compares the message with the text exactly as given. Failing cases in a table
            // therefore need ASCII text, which is the same in Shift-JIS and UTF-8, and a
            // conversion that quotes its input unchanged. DigitsToInt quotes only the digits, so
            // its failures have a test of their own.
            EXPECT_EQ(std::string(failure.what()), NotAnInteger(c.text));
            EXPECT_EQ(failure.text(), c.text);
        }
    }
}

// One sign is allowed, and nothing but digits may follow it. The limit applies to the value and
// not to the length: 2147483647 behind eleven zeros still converts.
TEST(StrToInt, DecimalSignsAndRangeLimits) {
    ExpectConversions(StrToInt, {
                                    {"0", 0},
                                    {"7", 7},
                                    {"+7", 7},
                                    {"-7", -7},
                                    {"-0", 0},
                                    {"0042", 42},
                                    {"2147483647", kMax},
                                    {"+2147483647", kMax},
                                    {"-2147483648", kMin},
                                    {"000000000002147483647", kMax},
                                    {"-000000000002147483648", kMin},
                                    {"2147483648", std::nullopt},
                                    {"-2147483649", std::nullopt},
                                    {"99999999999999999999", std::nullopt},
                                    {"", std::nullopt},
                                    {"+", std::nullopt},
                                    {"-", std::nullopt},
                                    {"+-1", std::nullopt},
                                    {"--1", std::nullopt},
                                    {"1 2", std::nullopt},
                                    {"12a", std::nullopt},
                                    {"a12", std::nullopt},
                                    {"1.5", std::nullopt},
                                    {"0x10", std::nullopt},
                                });
}

// After the $ come up to 32 significant bits, read as two's complement: $80000000 is the minimum
// and $FFFFFFFF is -1. A leading zero does no harm, so the nine digits of $0FFFFFFFF still give
// -1, but $100000000 needs a 33rd bit and fails. A sign is refused on either side of the $.
TEST(StrToInt, HexadecimalIsASigned32BitPattern) {
    ExpectConversions(StrToInt, {
                                    {"$0", 0},
                                    {"$ff", 255},
                                    {"$FF", 255},
                                    {"$aBcD", 0xABCD},
                                    {"$7FFFFFFF", kMax},
                                    {"$80000000", kMin},
                                    {"$FFFFFFFF", -1},
                                    {"$ffffffff", -1},
                                    {"$0FFFFFFFF", -1},
                                    {"$0000000000000001", 1},
                                    {"$100000000", std::nullopt},
                                    {"$", std::nullopt},
                                    {"-$1", std::nullopt},
                                    {"+$1", std::nullopt},
                                    {"$-1", std::nullopt},
                                    {"$G", std::nullopt},
                                    {"$1 2", std::nullopt},
                                    {"$$1", std::nullopt},
                                });
}

TEST(StrToInt, FailureQuotesTheTextDecodedFromShiftJis) {
    // "１２" in full-width digits.
    const std::string text = "\x82\x50\x82\x51";
    try {
        StrToInt(text);
        ADD_FAILURE() << "no ConversionFailure";
    } catch (const ConversionFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), NotAnInteger("１２"));
        // The exception carries both forms: text() returns the four bytes as passed in, what() the
        // decoded characters.
        EXPECT_EQ(failure.text(), text);
    }
}

// The position of the point has no effect, so the number of decimals matters: 1.50 gives 150 but
// 1.5 gives 15. A minus sign is lost like other non-digits, and text without digits gives 0 and no
// failure.
TEST(DigitsToInt, KeepsOnlyTheDigits) {
    ExpectConversions(DigitsToInt, {
                                       {"1.50", 150},
                                       {"0.8", 8},
                                       {"1.5", 15},
                                       {"150", 150},
                                       {"-0.50", 50},
                                       {"1,25", 125},
                                       {" 1.00 ", 100},
                                       {"0.00", 0},
                                       {"", 0},
                                       {"abc", 0},
                                       {"$10", 10},
                                       {"21474836.47", kMax},
                                   });
}

TEST(DigitsToInt, DigitsBeyondTheRangeFailWithTheDigitString) {
    for (std::string_view text : {"21474836.48", "x9999999999"}) {
        SCOPED_TRACE(text);
        // Rebuilds what the message should quote: 21474836.48 becomes 2147483648, one past the
        // maximum, and x9999999999 loses its x.
        std::string digits;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        try {
            DigitsToInt(text);
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), NotAnInteger(digits));
        }
    }
}

// Bytes count by their unsigned value. As signed chars 0xB1 and 0xFF would be negative, hence
// below 32, and the end of a Shift-JIS text would be cut off. 0x7F stays, and so does a blank in
// front of it.
TEST(Trim, RemovesBytesUpTo32AtBothEnds) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    using namespace std::literals;
    // The case with NUL bytes needs the sv suffix; as a plain literal its view would end at the
    // first NUL and be empty.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\t\r\n\x01\x1f"
         "a\x20\x7f",
         "a\x20\x7f"},
        {"\0a\0"sv, "a"},
        {"\x81\x40"
         "a\x81\x40",
         "\x81\x40"
         "a\x81\x40"},              // the full-width blank stays
        {" \x82\xA0 ", "\x82\xA0"}, // a trail byte above 0x7F is not a blank
        {" \xB1\xFF ", "\xB1\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text '" << c.text << "'");
        EXPECT_EQ(Trim(c.text), c.trimmed);
    }
}

TEST(IntToStr, WritesSignedDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-8), "-8");
    EXPECT_EQ(IntToStr(kMax), "2147483647");
    // The minimum has no positive counterpart in 32 bits, so writing it by negating an int32_t
    // first would overflow.
    EXPECT_EQ(IntToStr(kMin), "-2147483648");
}

} // namespace
