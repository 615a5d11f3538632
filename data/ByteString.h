#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text in the core is Shift-JIS (code page 932) bytes in std::string; lengths and columns count bytes.
namespace zelkomo {

/// True for a byte that starts a double-byte Shift-JIS character (0x81..0x9F, 0xE0..0xFC).
constexpr bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// Removes every byte of value 32 or less from both ends. The full-width blank stays.
std::string Trim(std::string_view text);

/// The shared integer conversion: an optional sign and decimal digits within the signed 32-bit range,
/// or "$" and at most eight significant hexadecimal digits taken as a signed 32-bit pattern.
/// Anything else throws ConversionFailure(text). The text is not trimmed here.
int32_t StrToInt(std::string_view text);

/// The value StrToInt gives for text, or nothing where it would throw.
std::optional<int32_t> TryStrToInt(std::string_view text);

/// Decimal text of a value: no leading zeros, "-" for negatives.
std::string IntToStr(int32_t value);

} // namespace zelkomo
