#pragma once

// Shared pieces of the fuzz harnesses: a failing check, a reader that decodes set-ups from the fuzz
// bytes, a scratch file, and small independent models of the byte rules the harnesses check against.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

/// Stops the run with a report when an invariant does not hold; libFuzzer saves the input.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz {

inline std::string_view asText(const uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

/// Takes values from the front of the fuzz input; past its end every value is zero or empty.
class ByteReader {
public:
    explicit ByteReader(std::string_view input) : m_input(input) {}

    uint8_t byte() {
        if (m_input.empty())
            return 0;
        const auto value = static_cast<uint8_t>(m_input.front());
        m_input.remove_prefix(1);
        return value;
    }

    std::string_view bytes(std::size_t count) {
        const std::string_view taken = m_input.substr(0, count);
        m_input.remove_prefix(taken.size());
        return taken;
    }

    /// Two bytes, little-endian.
    uint16_t raw16() {
        const uint8_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }

    /// Four bytes, little-endian, as a signed 32-bit pattern.
    int32_t raw32() {
        uint32_t pattern = 0;
        for (int shift = 0; shift < 32; shift += 8)
            pattern |= static_cast<uint32_t>(byte()) << shift;
        return static_cast<int32_t>(pattern);
    }

    std::string_view rest() {
        const std::string_view all = m_input;
        m_input = {};
        return all;
    }

private:
    std::string_view m_input;
};

/// A number a set-up takes: mostly small and usual values, now and then any 32-bit value, so that
/// products and sums wrap. Small ones lie within plus or minus smallMask; a narrow range makes totals
/// tie.
inline int32_t decodeNumber(ByteReader& reader, uint8_t smallMask) {
    static constexpr int32_t usual[16] = {0,  1,   20,  26,  32,  40,   51,        64,
                                          80, 100, 125, 150, -13, -100, INT32_MAX, INT32_MIN};
    const uint8_t selector = reader.byte();
    switch (selector >> 6) {
    case 0:
        return selector & smallMask;
    case 1:
        return usual[selector & 15];
    case 2:
        return -(selector & smallMask);
    default:
        return reader.raw32();
    }
}

/// A file of the harness's own, created once and unlinked at once, so nothing is left behind however
/// the run ends; the core reopens it through /proc/self/fd. It lives in memory (/dev/shm) when it
/// can, since it is rewritten for every input, and under /tmp otherwise.
class ScratchFile {
public:
    ScratchFile() {
        for (const char* pattern : {"/dev/shm/zelkomo-fuzz-XXXXXX", "/tmp/zelkomo-fuzz-XXXXXX"}) {
            std::string name = pattern;
            m_fd = ::mkstemp(name.data());
            if (m_fd >= 0) {
                ::unlink(name.c_str());
                break;
            }
        }
        if (m_fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return m_path; }

    /// Replaces the whole content with bytes.
    void write(std::string_view bytes) {
        FUZZ_CHECK(::ftruncate(m_fd, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written =
                ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(written > 0);
            done += static_cast<std::size_t>(written);
        }
    }

private:
    int m_fd = -1;
    std::string m_path;
};

/// Drops every byte of value 32 or less from both ends.
inline std::string trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    return std::string(text);
}

/// Bytes first..first+count-1 of text, fewer or none when it is shorter.
inline std::string_view column(std::string_view text, std::size_t first, std::size_t count) {
    return first >= text.size() ? std::string_view() : text.substr(first, count);
}

inline bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

inline int hexDigitValue(char c) {
    if (isDecimalDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline std::string_view withoutLeadingZeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

/// The integer conversion decided by text alone: the range is checked by comparing the significant
/// digits with the limit as strings, so no arithmetic can overflow before the value is known to fit.
inline std::optional<int32_t> expectedInteger(std::string_view text) {
    if (!text.empty() && text.front() == '$') {
        const std::string_view digits = text.substr(1);
        if (digits.empty())
            return std::nullopt;
        for (char c : digits) {
            if (hexDigitValue(c) < 0)
                return std::nullopt;
        }
        const std::string_view significant = withoutLeadingZeros(digits);
        if (significant.size() > 8)
            return std::nullopt;
        uint32_t pattern = 0;
        for (char c : significant)
            pattern = pattern * 16 + static_cast<uint32_t>(hexDigitValue(c));
        return static_cast<int32_t>(pattern);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (char c : text) {
        if (!isDecimalDigit(c))
            return std::nullopt;
    }
    const std::string_view significant = withoutLeadingZeros(text);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (significant.size() > limit.size() || (significant.size() == limit.size() && significant > limit))
        return std::nullopt;
    int64_t magnitude = 0;
    for (char c : significant)
        magnitude = magnitude * 10 + (c - '0');
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

/// Well-formed UTF-8: no stray or missing continuation byte, no overlong form, no surrogate.
inline bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace fuzz
