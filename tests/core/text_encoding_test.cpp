#include "data/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace zelkomo;
using namespace std::literals;

namespace {

TEST(TextEncoding, TellsUtf8FromShiftJis) {
    struct Case {
        std::string_view bytes;
        bool utf8;
        bool shiftJis;
    };
    // Cut or broken UTF-8 may well decode as Shift-JIS: other characters, no U+FFFD.
    const Case cases[] = {
        {"Jab 30", false, true},                                           // ASCII is both, and neither tells
        {"\xE5\xBC\xB1\xE3\x83\x91\xE3\x83\xB3\xE3\x83\x81", true, false}, // 弱パンチ in UTF-8
        {"\x8E\xE3\x83\x70\x83\x93\x83\x60", false, true},                 // 弱パンチ in Shift-JIS
        {"\xB1\xB2\xB3", false, true},                                     // half-width katakana
        {"\xC0\x80", false, false},                                        // overlong NUL
        {"\xE0\x80\xAF", false, true},                                     // overlong "/"
        {"\xED\xA0\x80", false, false},                                    // a surrogate
        {"\xF4\x90\x80\x80", false, false},                                // past U+10FFFF
        {"\xE5\xBC", false, true},                                         // cut short
        {"\xF0\x9F\x98\x80", true, false},                                 // outside the BMP
        {"Jab\xFD", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(IsUtf8BeyondAscii(c.bytes), c.utf8);
        EXPECT_EQ(IsShiftJis(c.bytes), c.shiftJis);
    }
}

TEST(TextEncoding, TellsUtf16ByItsMarkOrItsNulBytes) {
    struct Case {
        std::string_view bytes;
        bool utf16;
    };
    const Case cases[] = {
        {"\xFF\xFEJ\0"sv, true},
        {"\xFE\xFF\0J"sv, true},
        {"J\0a\0b\0"sv, true},
        {"\0J\0a"sv, true},
        {"J\0a\0b"sv, false}, // not whole 16-bit units
        {"J\0\0a"sv, false},  // NUL bytes in both halves
        {"Jab"sv, false},
        {""sv, false},
        {"Jab 30\r\n\0Kick 40\r\n"sv, false}, // one stray NUL is no UTF-16
        {"J\0a\0b\0c\0d\0e\0\xBC\x30\xDB\x30\xDB\x30\xDB\x30\xDB\x30\xDB\x30"sv, true}, // half of it kana
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bytes.size() << " bytes");
        EXPECT_EQ(IsUtf16(c.bytes), c.utf16);
    }
}

} // namespace
