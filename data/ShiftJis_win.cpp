#include "data/ShiftJis.h"

#include "data/ByteString.h"
#include "data/Utf.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The characters come from the system's code page 932; which bytes form a character, and what a
// byte or character that does not convert becomes, follow the Linux build's converter (ICU's
// "windows-31j"), so that both builds turn every byte sequence and every text into the same result.
namespace zelkomo {

namespace {

constexpr UINT kCodePage = 932;
constexpr char16_t kReplacement = 0xFFFD;
/// What a character without a Shift-JIS form becomes.
constexpr std::string_view kSubstitute = "\xFC\xFC";

bool isTrailByte(unsigned char byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

/// Code points left out, not substituted, when they have no Shift-JIS form (ICU's list of default
/// ignorable code points).
bool isIgnorable(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

/// The characters of one byte and of a lead byte with its trail byte.
struct DecodeTables {
    std::array<char16_t, 256> single{};
    std::vector<char16_t> pair =
        std::vector<char16_t>(std::size_t{1} << 16, kReplacement); // lead << 8 | trail
};

/// The character of bytes in code page 932, or U+FFFD when it has none.
char16_t decodedByTheSystem(const char* bytes, int count) {
    wchar_t unit = 0;
    if (::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, count, &unit, 1) != 1)
        return kReplacement;
    return static_cast<char16_t>(unit);
}

DecodeTables makeDecodeTables() {
    DecodeTables tables;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char bytes[1] = {static_cast<char>(byte)};
        tables.single[byte] =
            IsLeadByte(static_cast<unsigned char>(byte)) ? kReplacement : decodedByTheSystem(bytes, 1);
    }
    if (tables.single['A'] != u'A' || tables.single[0xB1] != u'\uFF71')
        throw std::runtime_error("Shift-JIS converter unavailable");
    // IBM's order of three control characters, and single bytes that are no character there.
    tables.single[0x1A] = 0x1C;
    tables.single[0x1C] = 0x7F;
    tables.single[0x7F] = 0x1A;
    for (const unsigned byte : {0x80, 0xA0, 0xFD, 0xFE, 0xFF})
        tables.single[byte] = kReplacement;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            tables.pair[lead << 8 | trail] = decodedByTheSystem(bytes, 2);
        }
    }
    return tables;
}

const DecodeTables& decodeTables() {
    static const DecodeTables tables = makeDecodeTables();
    return tables;
}

/// The Shift-JIS form of one UTF-16 unit: 0, 1 or 2 bytes.
struct Encoded {
    uint8_t length = 2;
    std::array<char, 2> bytes{kSubstitute[0], kSubstitute[1]};
};

/// Every unit's form: the system's, when it decodes back to the unit (the system may offer a
/// look-alike otherwise); left out or substituted when there is none.
std::vector<Encoded> makeEncodeTable() {
    const DecodeTables& decode = decodeTables();
    std::vector<Encoded> table(std::size_t{1} << 16);
    for (unsigned unit = 0; unit < table.size(); ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            continue; // a surrogate alone is substituted
        const wchar_t wide = static_cast<wchar_t>(unit);
        char bytes[2] = {};
        BOOL usedDefault = FALSE;
        const int length =
            ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr, &usedDefault);
        const auto byte = [&bytes](int at) { return static_cast<unsigned char>(bytes[at]); };
        const bool roundTrip =
            usedDefault == FALSE && ((length == 1 && decode.single[byte(0)] == unit) ||
                                     (length == 2 && decode.pair[byte(0) << 8 | byte(1)] == unit));
        Encoded& entry = table[unit];
        if (roundTrip) {
            entry.length = static_cast<uint8_t>(length);
            entry.bytes = {bytes[0], bytes[1]};
        } else if (isIgnorable(unit)) {
            entry.length = 0;
        }
    }
    // The counterparts of the three control characters, and the one mapping that does not come back.
    table[0x1A] = {1, {'\x7F', 0}};
    table[0x1C] = {1, {'\x1A', 0}};
    table[0x7F] = {1, {'\x1C', 0}};
    table[0xF86F] = {2, {'\x87', '\x82'}};
    return table;
}

const std::vector<Encoded>& encodeTable() {
    static const std::vector<Encoded> table = makeEncodeTable();
    return table;
}

} // namespace

std::u16string ShiftJisToUtf16(std::string_view bytes) {
    const DecodeTables& tables = decodeTables();
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!IsLeadByte(byte)) {
            out += tables.single[byte];
            continue;
        }
        // A lead byte without its trail byte is one bad byte; the byte after it starts anew.
        if (i + 1 < bytes.size() && isTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            out += tables.pair[byte << 8 | static_cast<unsigned char>(bytes[i + 1])];
            ++i;
        } else {
            out += kReplacement;
        }
    }
    return out;
}

std::string ShiftJisToUtf8(std::string_view bytes) {
    return Utf16ToUtf8(ShiftJisToUtf16(bytes));
}

std::string Utf16ToShiftJis(std::u16string_view text) {
    const std::vector<Encoded>& table = encodeTable();
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // No character past U+FFFF has a Shift-JIS form.
            const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            if (!isIgnorable(c))
                out += kSubstitute;
            ++i;
            continue;
        }
        const Encoded& entry = table[unit];
        out.append(entry.bytes.data(), entry.length);
    }
    return out;
}

std::string Utf8ToShiftJis(std::string_view text) {
    return Utf16ToShiftJis(Utf8ToUtf16(text));
}

} // namespace zelkomo
