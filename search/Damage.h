#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelkomo {

/// How a combo's hits add up: each hit truncated toward zero on its own ("端数切捨て"), or every hit
/// with its fraction, the total shown with two decimals ("端数も保持").
enum class CalcMethod { Truncate, KeepFractions };

/// Signed 32-bit wrapping sum. Inline, like the scale: the walk adds one hit per line.
inline int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

/// Signed 32-bit wrapping scale of a damage: rate * damage / 100, truncating toward zero.
inline int32_t ScaleDamage(int32_t rate, int32_t damage) {
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(rate) * static_cast<uint32_t>(damage));
    return product / 100;
}

/// The exact scaled damage of one hit in hundredths: rate x damage as a 64-bit product. Two 32-bit
/// factors need at most 63 bits, so it never wraps.
int64_t ExactHundredths(int32_t rate, int32_t damage);

/// An exact amount in hundredths, held as whole units and the hundredths left over (floor division,
/// so 0..99 whatever the sign). Nine hits of up to 2^62 hundredths each overflow 64 bits; their
/// whole units do not. Ordered by value.
struct ExactDamage {
    int64_t whole = 0;
    int32_t hundredths = 0;

    bool operator==(const ExactDamage&) const = default;
};

inline bool operator<(const ExactDamage& a, const ExactDamage& b) {
    return a.whole != b.whole ? a.whole < b.whole : a.hundredths < b.hundredths;
}
inline bool operator>(const ExactDamage& a, const ExactDamage& b) {
    return b < a;
}

/// amount + hundredths, exactly.
ExactDamage AddHundredths(ExactDamage amount, int64_t hundredths);

/// Characters the text of a total takes at most, sign and decimals included.
inline constexpr std::size_t kTotalTextRoom = 24;

/// Writes amount with two decimals ("1234.56", "-12.34", "-0.05", "0.00") at out, which has room
/// for kTotalTextRoom characters; returns the end of what it wrote.
char* WriteExactText(char* out, ExactDamage amount);

/// A value in hundredths as text with two decimals, as WriteExactText writes it.
std::string HundredthsText(int64_t hundredths);

} // namespace zelkomo
