// The shared integer conversion and DigitsToInt on arbitrary bytes, against a conversion decided by
// comparing digit strings.

#include "FuzzSupport.h"

#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include <cinttypes>
#include <optional>
#include <string>
#include <string_view>

namespace {

using zelkomo::ConversionFailure;

/// The outcome of one conversion: the value, or the text of the failure.
struct Outcome {
    std::optional<int32_t> value;
    std::string failedText;
};

template <typename Convert> Outcome convert(Convert&& conversion) {
    try {
        return {conversion(), {}};
    } catch (const ConversionFailure& failure) {
        const std::string message = failure.what();
        const std::string quoted = "'" + zelkomo::ShiftJisToUtf8(failure.text()) + "' は整数ではありません";
        // what() is a C string: a NUL in the text ends it (program text never holds one).
        FUZZ_CHECK(message == quoted.substr(0, quoted.find('\0')));
        FUZZ_CHECK(fuzz::isValidUtf8(message));
        return {std::nullopt, failure.text()};
    }
}

std::string printed(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%" PRId32, value);
    return buffer;
}

std::string printedHex(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%" PRIX32, static_cast<uint32_t>(value));
    return buffer;
}

/// Formatting and parsing give back the same value, in decimal and in hexadecimal.
void checkRoundTrip(int32_t value) {
    const std::string text = zelkomo::IntToStr(value);
    FUZZ_CHECK(text == printed(value));
    FUZZ_CHECK(zelkomo::StrToInt(text) == value);
    FUZZ_CHECK(zelkomo::StrToInt(printedHex(value)) == value);
}

void checkStrToInt(std::string_view text) {
    const Outcome outcome = convert([&] { return zelkomo::StrToInt(text); });
    const std::optional<int32_t> expected = fuzz::expectedInteger(text);
    FUZZ_CHECK(outcome.value == expected);
    if (outcome.value)
        checkRoundTrip(*outcome.value);
    else
        FUZZ_CHECK(outcome.failedText == text);
}

void checkDigitsToInt(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (fuzz::isDecimalDigit(c))
            digits += c;
    }
    const Outcome outcome = convert([&] { return zelkomo::DigitsToInt(text); });
    if (digits.empty()) {
        FUZZ_CHECK(outcome.value == 0);
        return;
    }
    // Only a digit string past 2147483647 fails, and the failure quotes the digits.
    const std::string_view significant = fuzz::withoutLeadingZeros(digits);
    const bool fits = significant.size() < 10 || (significant.size() == 10 && significant <= "2147483647");
    if (fits) {
        FUZZ_CHECK(outcome.value.has_value());
        FUZZ_CHECK(printed(*outcome.value) == (significant.empty() ? "0" : std::string(significant)));
    } else {
        FUZZ_CHECK(!outcome.value.has_value());
        FUZZ_CHECK(outcome.failedText == digits);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    checkStrToInt(input);
    // The program converts trimmed fields, so the trimmed form is tried as well.
    checkStrToInt(fuzz::trimmed(input));
    checkDigitsToInt(input);
    if (size >= 4)
        checkRoundTrip(fuzz::ByteReader(input).raw32());
    return 0;
}
