#pragma once

// The total of a combo in both calculation methods written plainly, for the tests and the fuzzer: the
// truncating sum in 32 bits with wrap-around, and the exact sum of every product in 128 bits.

#include "ReferenceWalk.h"

#include "search/Damage.h"

#include <cstdint>
#include <string>

namespace reference {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

/// The running total of a combo in both methods.
struct ComboTotal {
    int32_t truncated = 0;
    Int128 exactHundredths = 0;
};

/// total plus one hit of damage at rate: scaled and truncated on its own for the one sum, the whole
/// product for the other.
inline ComboTotal AddHit(const ComboTotal& total, int32_t rate, int32_t damage) {
    return {wrappingAdd(total.truncated, wrappingScale(rate, damage)),
            total.exactHundredths + static_cast<Int128>(rate) * damage};
}

/// The total as a line shows it under method: the truncated sum as an integer, or the exact sum with
/// two decimals.
inline std::string TotalText(const ComboTotal& total, zelkomo::CalcMethod method) {
    if (method == zelkomo::CalcMethod::Truncate)
        return std::to_string(total.truncated);
    const bool negative = total.exactHundredths < 0;
    auto magnitude = static_cast<UInt128>(negative ? -total.exactHundredths : total.exactHundredths);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - 2, '.');
    return negative ? "-" + digits : digits;
}

} // namespace reference
