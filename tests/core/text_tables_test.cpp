// Every build converts Shift-JIS and folds case as the Linux build does: each single byte, byte pair
// and UTF-16 unit against the table that build wrote (tests/data/text_tables.txt, made by
// make_text_tables), longer texts against the same table, and, on Linux, the UTF-8 conversions of
// the builds without ICU against ICU's.
#include "data/CaseFold.h"
#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"
#include "data/Utf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <unicode/unistr.h>
#endif

using namespace zelkomo;
using namespace std::literals;

namespace {

/// The table as read: what each single byte and each byte pair decodes to, and each unit's
/// encoding and case folding.
struct TextTables {
    std::array<std::u16string, 256> single;
    std::map<unsigned, std::u16string> pair; // lead << 8 | trail, the pairs that decode together
    std::vector<std::string> encoded = std::vector<std::string>(0x10000);
    std::vector<char16_t> folded = std::vector<char16_t>(0x10000);

    /// The decoding of bytes by the table: a listed pair is one character, any other byte is itself.
    std::u16string decode(std::string_view bytes) const {
        std::u16string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned byte = static_cast<unsigned char>(bytes[i]);
            const auto together = i + 1 < bytes.size()
                                      ? pair.find(byte << 8 | static_cast<unsigned char>(bytes[i + 1]))
                                      : pair.end();
            if (together != pair.end()) {
                out += together->second;
                ++i;
            } else {
                out += single[byte];
            }
        }
        return out;
    }
};

std::u16string unitsOf(const std::string& entry) {
    std::u16string units;
    std::istringstream parts(entry);
    for (std::string unit; std::getline(parts, unit, '+');)
        units += static_cast<char16_t>(std::stoul(unit, nullptr, 16));
    return units;
}

std::string bytesOf(const std::string& entry) {
    std::string bytes;
    if (entry == "-")
        return bytes;
    for (std::size_t i = 0; i + 1 < entry.size(); i += 2)
        bytes += static_cast<char>(std::stoul(entry.substr(i, 2), nullptr, 16));
    return bytes;
}

/// Reads the table beside the test program; throws on a line it does not understand.
TextTables readTables() {
    TextTables tables;
    std::map<unsigned, std::string> encodedListed;
    std::map<unsigned, char16_t> foldedListed;
    for (const std::string_view view : LoadLines(JoinPath(ExecutableDirectory(), "text_tables.txt"))) {
        const std::string line(view);
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        std::string tag;
        std::string first;
        fields >> tag >> first;
        if (first.empty() || first.back() != ':')
            throw std::runtime_error("bad line: " + line);
        unsigned key = static_cast<unsigned>(std::stoul(first, nullptr, 16));
        for (std::string entry; fields >> entry; ++key) {
            if (tag == "1" && key < 256)
                tables.single[key] = unitsOf(entry);
            else if (tag == "2" && key < 0x10000)
                tables.pair[key] = unitsOf(entry);
            else if (tag == "e" && key < 0x10000)
                encodedListed[key] = bytesOf(entry);
            else if (tag == "f" && key < 0x10000)
                foldedListed[key] = unitsOf(entry).at(0);
            else
                throw std::runtime_error("bad line: " + line);
        }
    }
    // What is not listed: the first bytes that decode to a unit encode it, and a unit folds to itself.
    std::map<char16_t, std::string> firstDecoding;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (tables.single[byte].size() == 1)
            firstDecoding.emplace(tables.single[byte][0], std::string(1, static_cast<char>(byte)));
    }
    for (const auto& [key, units] : tables.pair) {
        if (units.size() == 1)
            firstDecoding.emplace(units[0],
                                  std::string{static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)});
    }
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const auto listed = encodedListed.find(unit);
        const auto first = firstDecoding.find(static_cast<char16_t>(unit));
        tables.encoded[unit] = listed != encodedListed.end()  ? listed->second
                               : first != firstDecoding.end() ? first->second
                                                              : "\xFC\xFC"s;
        const auto folded = foldedListed.find(unit);
        tables.folded[unit] = folded != foldedListed.end() ? folded->second : static_cast<char16_t>(unit);
    }
    return tables;
}

const TextTables& tables() {
    static const TextTables read = readTables();
    return read;
}

std::string hexOf(std::u16string_view units) {
    std::string text;
    for (const char16_t unit : units) {
        char part[8];
        std::snprintf(part, sizeof part, " %04X", static_cast<unsigned>(unit));
        text += part;
    }
    return text;
}

std::string hexOf(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        char part[4];
        std::snprintf(part, sizeof part, " %02X", static_cast<unsigned char>(byte));
        text += part;
    }
    return text;
}

/// Counts the cases that differ and shows the first few, so that a wrong table is one failure, not
/// sixty thousand.
class Differences {
public:
    explicit Differences(const char* what) : m_what(what) {}
    ~Differences() { EXPECT_EQ(m_count, 0) << m_count << " " << m_what << " differ:" << m_shown; }
    Differences(const Differences&) = delete;
    Differences& operator=(const Differences&) = delete;

    template <typename T> void check(const std::string& input, const T& got, const T& expected) {
        if (got == expected)
            return;
        if (++m_count <= 10)
            m_shown += "\n  " + input + ": got" + hexOf(got) + ", expected" + hexOf(expected);
    }

private:
    const char* m_what;
    int m_count = 0;
    std::string m_shown;
};

TEST(TextTables, EveryByteAndBytePairDecodesAsOnLinux) {
    const TextTables& t = tables();
    ASSERT_EQ(t.pair.size(), 11'280u); // 60 lead bytes, 188 trail bytes each
    Differences differences("decodings");
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        ASSERT_EQ(t.single[byte].size(), 1u);
        differences.check(hexOf(bytes), ShiftJisToUtf16(bytes), t.single[byte]);
    }
    for (unsigned pair = 0; pair < 0x10000; ++pair) {
        const std::string bytes = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
        differences.check(hexOf(bytes), ShiftJisToUtf16(bytes), t.decode(bytes));
    }
}

TEST(TextTables, EveryUnitEncodesAsOnLinux) {
    const TextTables& t = tables();
    Differences differences("encodings");
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const std::u16string text(1, static_cast<char16_t>(unit));
        differences.check(hexOf(text), Utf16ToShiftJis(text), t.encoded[unit]);
    }
}

TEST(TextTables, EveryUnitFoldsAsOnLinux) {
    const TextTables& t = tables();
    Differences differences("case foldings");
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const char16_t folded = FoldCase(static_cast<char16_t>(unit));
        differences.check(hexOf(std::u16string(1, static_cast<char16_t>(unit))), std::u16string(1, folded),
                          std::u16string(1, t.folded[unit]));
    }
    EXPECT_EQ(FoldCase(u'Ａ'), u'ａ');
    EXPECT_EQ(FoldCase(u'ς'), u'σ');
    EXPECT_EQ(FoldCase(u'ア'), u'ア');
}

// Longer texts convert as their parts do: a pair is taken whole wherever it starts, and a lead byte
// without its trail byte spoils nothing after it.
TEST(TextTables, LongerTextsConvertAsTheirParts) {
    const TextTables& t = tables();
    // Bytes where the two converters of Windows and Linux part ways, with any byte now and then.
    const std::string edges =
        "\x00\x1A\x1C\x41\x5C\x7E\x7F\x80\x81\x82\x9F\xA0\xA1\xDF\xE0\xEA\xEF\xF0\xFC\xFD\xFF\x40"s;
    std::mt19937 random(19);
    Differences decodings("decodings of longer texts");
    for (int n = 0; n < 20'000; ++n) {
        std::string bytes(random() % 13, '\0');
        for (char& byte : bytes)
            byte = random() % 4 == 0 ? static_cast<char>(random() % 256) : edges[random() % edges.size()];
        const std::u16string expected = t.decode(bytes);
        decodings.check(hexOf(bytes), ShiftJisToUtf16(bytes), expected);
        decodings.check(hexOf(bytes), ShiftJisToUtf8(bytes), Utf16ToUtf8(expected));
    }
    Differences encodings("encodings of longer texts");
    const std::u16string unitEdges =
        u"\u0000\u001A\u001C\u007F\u0080\u00A5\u00AD\u203E\u2170\u3042\u30FB\uF86F\uF8F0\uFFE2\uFFFD"s;
    for (int n = 0; n < 20'000; ++n) {
        std::u16string text(random() % 9, u'\0');
        std::string expected;
        for (char16_t& unit : text) {
            do
                unit = random() % 2 == 0 ? static_cast<char16_t>(random() % 0x10000)
                                         : unitEdges[random() % unitEdges.size()];
            while (unit >= 0xD800 && unit <= 0xDFFF);
            expected += t.encoded[unit];
        }
        encodings.check(hexOf(text), Utf16ToShiftJis(text), expected);
        encodings.check(hexOf(text), Utf8ToShiftJis(Utf16ToUtf8(text)), expected);
    }
}

// No character past U+FFFF has a Shift-JIS form; those ICU counts as default ignorable are left out,
// every other one is substituted once, as is each unpaired surrogate.
TEST(TextTables, SurrogatesEncodeAsOnLinux) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"\U00010000A", "\xFC\xFC"
                         "A"},
        {u"\U0001F600A", "\xFC\xFC"
                         "A"},
        {u"\U0001BC9FA", "\xFC\xFC"
                         "A"},
        {u"\U0001BCA0A", "A"},
        {u"\U0001BCA3A", "A"},
        {u"\U0001BCA4A", "\xFC\xFC"
                         "A"},
        {u"\U0001D172A", "\xFC\xFC"
                         "A"},
        {u"\U0001D173A", "A"},
        {u"\U0001D17AA", "A"},
        {u"\U0001D17BA", "\xFC\xFC"
                         "A"},
        {u"\U000DFFFFA", "\xFC\xFC"
                         "A"},
        {u"\U000E0000A", "A"},
        {u"\U000E0FFFA", "A"},
        {u"\U000E1000A", "\xFC\xFC"
                         "A"},
        {u"\U0010FFFFA", "\xFC\xFC"
                         "A"},
        {u"\xD800"
         "A",
         "\xFC\xFC"
         "A"},
        {u"A\xD800", "A\xFC\xFC"},
        {u"\xDC00"
         "A",
         "\xFC\xFC"
         "A"},
        {u"\xD800\xD800\xDC00", "\xFC\xFC\xFC\xFC"},
        {u"\xDC00\xD800", "\xFC\xFC\xFC\xFC"},
        {u"a\u00ADb", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexOf(Utf16ToShiftJis(c.text)), hexOf(c.bytes)) << hexOf(c.text);
}

#ifndef _WIN32

// The UTF-8 conversions of the builds without ICU, against ICU's, on every text of up to four bytes
// from the bytes where UTF-8's rules change, and every text of up to three units from the units
// where UTF-16's do.
TEST(Utf, ConvertsAsIcuDoes) {
    const std::string edges =
        "\x00\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE1\xEC\xED\xEE\xEF\xF0\xF1\xF3\xF4\xF5\xFF"s;
    Differences fromUtf8("UTF-8 decodings");
    std::string text;
    const auto walk = [&](auto&& self, std::size_t length) -> void {
        if (!text.empty()) {
            std::u16string icu;
            const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(
                icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
            icu.assign(decoded.getBuffer(), static_cast<std::size_t>(decoded.length()));
            fromUtf8.check(hexOf(text), Utf8ToUtf16(text), icu);
        }
        if (text.size() == length)
            return;
        for (const char byte : edges) {
            text.push_back(byte);
            self(self, length);
            text.pop_back();
        }
    };
    walk(walk, 4);

    const std::u16string unitEdges = {0x0000, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF, 0xD800,
                                      0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    Differences toUtf8("UTF-8 encodings");
    for (const char16_t a : unitEdges) {
        for (const char16_t b : unitEdges) {
            for (const char16_t c : unitEdges) {
                for (const std::u16string& units :
                     {std::u16string{a}, std::u16string{a, b}, std::u16string{a, b, c}}) {
                    std::string icu;
                    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size()))
                        .toUTF8String(icu);
                    toUtf8.check(hexOf(units), Utf16ToUtf8(units), icu);
                }
            }
        }
    }
}

#endif

} // namespace
