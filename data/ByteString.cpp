#include "data/ByteString.h"

#include "data/Failure.h"

#include <charconv>

namespace zelkomo {

std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// "$" and hexadecimal digits: at most eight significant, the 32-bit pattern read as signed.
bool parseHex(std::string_view digits, int32_t& value) {
    if (digits.empty())
        return false;
    uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        int v = hexValue(c);
        if (v < 0)
            return false;
        if (significant > 0 || v != 0)
            ++significant;
        if (significant > 8)
            return false;
        pattern = (pattern << 4) | static_cast<uint32_t>(v);
    }
    value = static_cast<int32_t>(pattern);
    return true;
}

bool parseDecimal(std::string_view text, int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    // The magnitude may reach 2147483648 for a negative value.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
    int32_t value = 0;
    const bool ok =
        !text.empty() && text.front() == '$' ? parseHex(text.substr(1), value) : parseDecimal(text, value);
    if (!ok)
        return std::nullopt;
    return value;
}

int32_t StrToInt(std::string_view text) {
    const std::optional<int32_t> value = TryStrToInt(text);
    if (!value)
        throw ConversionFailure(std::string(text));
    return *value;
}

std::string IntToStr(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace zelkomo
