// Arbitrary file bytes cut into lines: SplitLines on the bytes, and LoadLines on a file of more than
// 64 KiB made from them every time, so that a read cut short or doubled at a buffer's end shows.
//
// The file: a line of filler that ends a little before 64 KiB, the input with its NUL bytes made
// "N" across that point (the first byte says where), more filler (the second byte says how much, up
// to 4 KiB), then the input as it is, so that a NUL still ends the text near the end.

#include "FuzzSupport.h"

#include "data/MoveData.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kBuffer = std::size_t{64} * 1024;

/// The cut done one byte at a time: CR LF, CR and LF each end a line; a NUL ends the text.
std::vector<std::string> expectedLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // bytes seen since the last break
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(current);
    return lines;
}

std::vector<std::string> strings(const zelkomo::LineList& lines) {
    return {lines.begin(), lines.end()};
}

void checkLines(std::string_view input, const std::vector<std::string>& lines) {
    const std::string_view text = input.substr(0, input.find('\0'));
    std::string kept; // the text without its break bytes
    std::size_t breakBytes = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            ++breakBytes;
        else
            kept += c;
    }
    std::string joined;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        joined += line;
    }
    FUZZ_CHECK(joined == kept);
    FUZZ_CHECK(lines.size() <= breakBytes + 1);
    // Text after the last break is the last line.
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') {
        const std::size_t lastBreak = text.find_last_of("\r\n");
        FUZZ_CHECK(!lines.empty());
        FUZZ_CHECK(lines.back() == text.substr(lastBreak == std::string_view::npos ? 0 : lastBreak + 1));
    }
    FUZZ_CHECK(lines == expectedLines(input));
}

/// The bytes of the file made from input; always more than one buffer.
std::string fileBytes(std::string_view input) {
    std::string middle(input);
    for (char& c : middle) {
        if (c == '\0')
            c = 'N';
    }
    const std::size_t before = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % (input.size() + 1);
    const std::size_t after = input.size() < 2 ? 1 : static_cast<unsigned char>(input[1]) * 16 + 1;
    std::string bytes(kBuffer - before, 'f');
    bytes += middle;
    bytes.append(after, 'g');
    bytes += input;
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file;
    const std::string_view input = fuzz::asText(data, size);

    checkLines(input, strings(zelkomo::SplitLines(std::string(input))));

    const std::string bytes = fileBytes(input);
    FUZZ_CHECK(bytes.size() > kBuffer);
    const std::vector<std::string> expected = expectedLines(bytes);
    FUZZ_CHECK(strings(zelkomo::SplitLines(bytes)) == expected);
    file.write(bytes);
    FUZZ_CHECK(strings(zelkomo::LoadLines(file.path())) == expected);
    return 0;
}
