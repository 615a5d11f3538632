// Writes what the Linux build's text helpers give, for the builds without ICU to be held to:
//   make_text_tables table  the conversions of every Shift-JIS byte and byte pair and of every UTF-16
//                           unit, and the case folding of every unit (tests/data/text_tables.txt,
//                           read by core_test on every build)
//   make_text_tables fold   the case folding as ranges, the source data/CaseFold_table.cpp
#include "data/CaseFold.h"
#include "data/ShiftJis.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;

namespace {

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string units(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        out += (i == 0 ? "" : "+") + hex(text[i], 4);
    return out;
}

std::string bytesOf(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes)
        out += hex(static_cast<unsigned char>(byte), 2);
    return out.empty() ? "-" : out;
}

/// Lines of "<tag> <first>: <entry> <entry> ...", sixteen entries a line, a new line wherever the
/// keys stop following each other.
class RunWriter {
public:
    RunWriter(const char* tag, int keyDigits) : m_tag(tag), m_keyDigits(keyDigits) {}
    ~RunWriter() { flush(); }
    RunWriter(const RunWriter&) = delete;
    RunWriter& operator=(const RunWriter&) = delete;

    void add(unsigned key, const std::string& entry) {
        if (m_count == 16 || (m_count > 0 && key != m_next))
            flush();
        if (m_count == 0)
            m_line = std::string(m_tag) + " " + hex(key, m_keyDigits) + ":";
        m_line += " " + entry;
        ++m_count;
        m_next = key + 1;
    }

private:
    void flush() {
        if (m_count > 0)
            std::printf("%s\n", m_line.c_str());
        m_count = 0;
    }

    const char* m_tag;
    int m_keyDigits;
    std::string m_line;
    int m_count = 0;
    unsigned m_next = 0;
};

void writeTable() {
    std::printf(
        "# What the Linux build's text helpers give (ICU's \"windows-31j\" converter, ICU's u_foldCase):\n"
        "# core_test holds every build to it. Made by make_text_tables (tests/core), built with the\n"
        "# tests on Linux: build/tests/make_text_tables table > tests/data/text_tables.txt\n"
        "#\n"
        "# 1 XX: the UTF-16 unit each single byte XX, XX+1, ... decodes to.\n"
        "# 2 XXYY: the unit each byte pair XX YY, XX YY+1, ... decodes to; every pair not listed\n"
        "#   decodes as its two bytes one after the other.\n"
        "# e UUUU: the Shift-JIS bytes of each unit UUUU, UUUU+1, ... alone, listed where they are not\n"
        "#   the first single byte or pair above (in that order) that decodes to the unit, or FCFC\n"
        "#   when none does; - for no bytes.\n"
        "# f UUUU: the case folding of each unit UUUU, UUUU+1, ..., listed where it is not the unit.\n");
    std::u16string single[256];
    {
        RunWriter writer("1", 2);
        for (unsigned byte = 0; byte < 256; ++byte) {
            single[byte] = ShiftJisToUtf16(std::string(1, static_cast<char>(byte)));
            writer.add(byte, units(single[byte]));
        }
    }
    std::map<char16_t, std::string> firstDecoding;
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (single[byte].size() == 1)
            firstDecoding.emplace(single[byte][0], std::string(1, static_cast<char>(byte)));
    }
    {
        RunWriter writer("2", 4);
        for (unsigned pair = 0; pair < 0x10000; ++pair) {
            const std::string bytes = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
            const std::u16string decoded = ShiftJisToUtf16(bytes);
            if (decoded == single[pair >> 8] + single[pair & 0xFF])
                continue;
            writer.add(pair, units(decoded));
            if (decoded.size() == 1)
                firstDecoding.emplace(decoded[0], bytes);
        }
    }
    {
        RunWriter writer("e", 4);
        for (unsigned unit = 0; unit < 0x10000; ++unit) {
            const std::string encoded = Utf16ToShiftJis(std::u16string(1, static_cast<char16_t>(unit)));
            const auto first = firstDecoding.find(static_cast<char16_t>(unit));
            if (encoded != (first == firstDecoding.end() ? "\xFC\xFC" : first->second))
                writer.add(unit, bytesOf(encoded));
        }
    }
    RunWriter writer("f", 4);
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const char16_t folded = FoldCase(static_cast<char16_t>(unit));
        if (folded != unit)
            writer.add(unit, hex(folded, 4));
    }
}

void writeFoldSource() {
    struct Range {
        unsigned first, last, step;
        int delta;
    };
    std::vector<Range> ranges;
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const int delta = FoldCase(static_cast<char16_t>(unit)) - static_cast<int>(unit);
        if (delta == 0)
            continue;
        // A unit joins the last range when it keeps its delta and its step (1, or 2 for the
        // alternating upper and lower case letters of Latin and Cyrillic).
        if (!ranges.empty()) {
            Range& last = ranges.back();
            const unsigned step = unit - last.last;
            if (last.delta == delta && (last.step == step || (last.first == last.last && step <= 2))) {
                last.last = unit;
                last.step = step;
                continue;
            }
        }
        ranges.push_back({unit, unit, 1, delta});
    }
    std::printf(
        "// Made by make_text_tables (tests/core) from ICU's u_foldCase: the case folding of the builds\n"
        "// without ICU:\n"
        "//   build/tests/make_text_tables fold > data/CaseFold_table.cpp\n"
        "//   clang-format-14 -i data/CaseFold_table.cpp\n"
        "#include \"data/CaseFold.h\"\n\n"
        "#include <algorithm>\n#include <cstdint>\n#include <iterator>\n\n"
        "namespace zelkomo {\n\nnamespace {\n\n"
        "/// The units first, first + step, ... up to last fold to themselves plus delta.\n"
        "struct FoldRange {\n    char16_t first;\n    char16_t last;\n    uint8_t step;\n"
        "    int32_t delta;\n};\n\n"
        "constexpr FoldRange kFoldRanges[] = {\n");
    for (const Range& range : ranges) {
        std::printf("    {0x%s, 0x%s, %u, %d},\n", hex(range.first, 4).c_str(), hex(range.last, 4).c_str(),
                    range.step, range.delta);
    }
    std::fputs(
        "};\n\n} // namespace\n\n"
        "char16_t FoldCase(char16_t unit) {\n"
        "    const FoldRange* range = std::upper_bound(std::begin(kFoldRanges), std::end(kFoldRanges), "
        "unit,\n"
        "                                              [](char16_t u, const FoldRange& r) { return u < "
        "r.first; });\n"
        "    if (range == std::begin(kFoldRanges))\n        return unit;\n"
        "    --range;\n"
        "    if (unit > range->last || (unit - range->first) % range->step != 0)\n        return unit;\n"
        "    return static_cast<char16_t>(unit + range->delta);\n"
        "}\n\n} // namespace zelkomo\n",
        stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode == "table") {
        writeTable();
    } else if (mode == "fold") {
        writeFoldSource();
    } else {
        std::fprintf(stderr, "usage: make_text_tables table|fold\n");
        return 2;
    }
    return 0;
}
