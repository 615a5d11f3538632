#include "search/Damage.h"

#include <charconv>

namespace zelkomo {

namespace {

constexpr int64_t kHundred = 100;
constexpr std::size_t kMaxDigits = 20; // of a 64-bit magnitude

} // namespace

int64_t ExactHundredths(int32_t rate, int32_t damage) {
    return static_cast<int64_t>(rate) * static_cast<int64_t>(damage);
}

ExactDamage AddHundredths(ExactDamage amount, int64_t hundredths) {
    // Split first, so that no 64-bit sum of hundredths is ever formed.
    int64_t whole = hundredths / kHundred;
    int64_t rest = hundredths % kHundred;
    if (rest < 0) {
        whole -= 1;
        rest += kHundred;
    }
    amount.whole += whole;
    amount.hundredths += static_cast<int32_t>(rest);
    if (amount.hundredths >= kHundred) {
        amount.whole += 1;
        amount.hundredths -= static_cast<int32_t>(kHundred);
    }
    return amount;
}

char* WriteExactText(char* out, ExactDamage amount) {
    int64_t whole = amount.whole;
    int32_t hundredths = amount.hundredths;
    if (whole < 0) {
        *out++ = '-';
        // whole + hundredths / 100 is negative: its magnitude is (-whole - 1) + (100 - hundredths) / 100.
        if (hundredths > 0) {
            whole += 1;
            hundredths = static_cast<int32_t>(kHundred) - hundredths;
        }
        out = std::to_chars(out, out + kMaxDigits, 0 - static_cast<uint64_t>(whole)).ptr;
    } else {
        out = std::to_chars(out, out + kMaxDigits, whole).ptr;
    }
    *out++ = '.';
    *out++ = static_cast<char>('0' + hundredths / 10);
    *out++ = static_cast<char>('0' + hundredths % 10);
    return out;
}

std::string HundredthsText(int64_t hundredths) {
    char text[kTotalTextRoom];
    char* end = WriteExactText(text, AddHundredths({}, hundredths));
    return std::string(text, static_cast<std::size_t>(end - text));
}

} // namespace zelkomo
