#include "search/LineCount.h"

#include <algorithm>

namespace zelkomo {

namespace {

constexpr unsigned kLimbBits = 32;
constexpr uint64_t kLimbMask = UINT32_MAX;

} // namespace

LineCount::LineCount(uint64_t value) {
    for (; value != 0; value >>= kLimbBits)
        m_limbs.push_back(static_cast<uint32_t>(value & kLimbMask));
}

LineCount& LineCount::operator+=(const LineCount& other) {
    if (m_limbs.size() < other.m_limbs.size())
        m_limbs.resize(other.m_limbs.size(), 0);
    uint64_t carry = 0;
    for (std::size_t i = 0; i < m_limbs.size(); ++i) {
        const uint64_t sum = uint64_t{m_limbs[i]} + (i < other.m_limbs.size() ? other.m_limbs[i] : 0) + carry;
        m_limbs[i] = static_cast<uint32_t>(sum & kLimbMask);
        carry = sum >> kLimbBits;
    }
    if (carry != 0)
        m_limbs.push_back(static_cast<uint32_t>(carry));
    return *this;
}

LineCount& LineCount::operator*=(uint32_t factor) {
    if (factor == 0) {
        m_limbs.clear();
        return *this;
    }
    uint64_t carry = 0;
    for (uint32_t& limb : m_limbs) {
        const uint64_t product = uint64_t{limb} * factor + carry;
        limb = static_cast<uint32_t>(product & kLimbMask);
        carry = product >> kLimbBits;
    }
    if (carry != 0)
        m_limbs.push_back(static_cast<uint32_t>(carry));
    return *this;
}

std::optional<uint64_t> LineCount::toUint64() const {
    if (m_limbs.size() > 2)
        return std::nullopt;
    uint64_t value = 0;
    for (std::size_t i = m_limbs.size(); i > 0; --i)
        value = value << kLimbBits | m_limbs[i - 1];
    return value;
}

double LineCount::toDouble() const {
    double value = 0;
    for (std::size_t i = m_limbs.size(); i > 0; --i)
        value = value * 4294967296.0 + m_limbs[i - 1];
    return value;
}

std::string LineCount::groupedText() const {
    // Divides by 1000 again and again; each remainder is the next group of three digits.
    std::vector<uint32_t> rest = m_limbs;
    std::vector<uint32_t> groups;
    while (!rest.empty()) {
        uint64_t remainder = 0;
        for (std::size_t i = rest.size(); i > 0; --i) {
            const uint64_t part = remainder << kLimbBits | rest[i - 1];
            rest[i - 1] = static_cast<uint32_t>(part / 1000);
            remainder = part % 1000;
        }
        groups.push_back(static_cast<uint32_t>(remainder));
        while (!rest.empty() && rest.back() == 0)
            rest.pop_back();
    }
    if (groups.empty())
        return "0";
    std::string text = std::to_string(groups.back());
    for (std::size_t i = groups.size() - 1; i > 0; --i) {
        const std::string digits = std::to_string(groups[i - 1]);
        text += ',';
        text.append(3 - digits.size(), '0');
        text += digits;
    }
    return text;
}

std::strong_ordering operator<=>(const LineCount& a, const LineCount& b) {
    if (a.m_limbs.size() != b.m_limbs.size())
        return a.m_limbs.size() <=> b.m_limbs.size();
    for (std::size_t i = a.m_limbs.size(); i > 0; --i) {
        if (a.m_limbs[i - 1] != b.m_limbs[i - 1])
            return a.m_limbs[i - 1] <=> b.m_limbs[i - 1];
    }
    return std::strong_ordering::equal;
}

LineCount ExactLineCount(const std::array<int, kPositionCount>& modes, int wazaCount) {
    LineCount combos(1); // combos reaching the position, each adding one line per move it takes
    LineCount lines;
    for (const int mode : modes) {
        uint32_t moves = 0;
        if (mode == ModeFixed)
            moves = 1;
        else if (mode == ModeCandidates)
            moves = static_cast<uint32_t>(std::max(wazaCount, 0));
        if (moves == 0)
            break;
        combos *= moves;
        lines += combos;
    }
    return lines;
}

} // namespace zelkomo
