#include "data/TextEncoding.h"

#include "data/ShiftJis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zelkomo {

bool IsShiftJis(std::string_view bytes) {
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        return true;
    const std::u16string wide = ShiftJisToUtf16(bytes);
    return wide.find(u'\uFFFD') == std::u16string::npos;
}

namespace {

/// Bytes of the UTF-8 sequence that lead starts (2..4), or 0 when lead starts none.
std::size_t sequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

/// The range the second byte of a sequence must fall in, which rules out overlong forms, surrogates
/// and code points past U+10FFFF.
bool secondByteFits(uint8_t lead, uint8_t second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return second >= 0x80 && second <= 0xBF;
    }
}

} // namespace

bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(lead);
        if (length == 0 || i + length > bytes.size() ||
            !secondByteFits(lead, static_cast<uint8_t>(bytes[i + 1])))
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        beyondAscii = true;
        i += length;
    }
    return beyondAscii;
}

bool IsUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    if (bytes.size() % 2 != 0)
        return false;
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenNuls : oddNuls);
    }
    // ASCII text in UTF-16 leaves a NUL in every other byte; a table's columns of blanks and digits
    // leave them in at least a quarter of its units. A stray NUL in a Shift-JIS file is no such thing.
    const std::size_t nuls = evenNuls + oddNuls;
    return (evenNuls == 0) != (oddNuls == 0) && nuls * 4 >= bytes.size() / 2;
}

} // namespace zelkomo
