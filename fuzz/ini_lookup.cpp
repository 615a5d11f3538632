// The settings lookup on an arbitrary file with an arbitrary section, key and default.
//
// Input: one byte each for the lengths of section (0..47) and key (0..47), two for the length of the
// default (0..4095), two for a run of filler bytes put before the default (0..4095, so that short
// inputs reach the value limit), then section, key and default, then the file's bytes.

#include "FuzzSupport.h"

#include "data/IniFile.h"
#include "data/ShiftJis.h"

#include <string>
#include <string_view>

namespace {

using zelkomo::kIniValueLimit;
using zelkomo::ReadProfileString;

std::string_view cutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

bool isProfileBlank(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a' || c == ' ';
}

std::string_view withoutProfileBlanks(std::string_view text) {
    while (!text.empty() && isProfileBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isProfileBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// A value as it comes back: one pair of matching quotes removed, then cut to the buffer.
std::string expectedValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kIniValueLimit));
}

/// The default as it comes back: up to a NUL, trailing spaces dropped, then as a value.
std::string expectedDefault(std::string_view value) {
    value = cutAtNul(value);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return expectedValue(value);
}

/// A name the file can hold on a line of its own: letters and digits only, never empty.
std::string plainName(std::string_view bytes, char fallback) {
    static constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (char c : bytes)
        name += alphabet[static_cast<unsigned char>(c) % alphabet.size()];
    return name.empty() ? std::string(1, fallback) : name;
}

std::string swappedCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string withoutLineBreaks(std::string_view text) {
    std::string kept;
    for (char c : text) {
        if (c != '\r' && c != '\n')
            kept += c;
    }
    return kept;
}

void checkAnyResult(const std::string& result) {
    FUZZ_CHECK(result.size() <= kIniValueLimit);
    FUZZ_CHECK(result.find('\0') == std::string::npos);
}

/// UTF-16LE file bytes with the byte-order mark, each byte of text taken as one code unit.
std::string asUtf16File(std::string_view text) {
    std::string file = "\xFF\xFE";
    for (char c : text) {
        file += c;
        file += '\0';
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file;
    fuzz::ByteReader reader(fuzz::asText(data, size));
    const std::size_t sectionLength = reader.byte() % 48;
    const std::size_t keyLength = reader.byte() % 48;
    const std::size_t defaultLength = reader.raw16() % 4096;
    const std::size_t fillerLength = reader.raw16() % 4096;
    const std::string section(reader.bytes(sectionLength));
    const std::string key(reader.bytes(keyLength));
    const std::string defaultValue =
        std::string(fillerLength, '.') + std::string(reader.bytes(defaultLength));
    const std::string_view fileBytes = reader.rest();
    const std::string fallback = expectedDefault(defaultValue);

    // The arbitrary file.
    file.write(fileBytes);
    const std::string result = ReadProfileString(file.path(), section, key, defaultValue);
    checkAnyResult(result);
    if (fileBytes.empty())
        FUZZ_CHECK(result == fallback);

    // No file, and a directory in its place.
    FUZZ_CHECK(ReadProfileString("/dev/null/zelkomo.ini", section, key, defaultValue) == fallback);
    FUZZ_CHECK(ReadProfileString("/tmp", section, key, defaultValue) == fallback);

    // A file whose first section holds the key first: its value wins whatever follows, with the names
    // in either case. The default's bytes serve as the value, so it may pass the buffer limit.
    const std::string plainSection = plainName(section, 's');
    const std::string plainKey = plainName(key, 'k');
    const std::string value = withoutLineBreaks(defaultValue);
    const std::string head = "[" + plainSection + "]\r\n" + plainKey + "=" + value + "\r\n";
    const std::string expected = expectedValue(withoutProfileBlanks(cutAtNul(value)));
    file.write(head + std::string(fileBytes));
    for (bool swap : {false, true}) {
        const std::string found =
            ReadProfileString(file.path(), swap ? swappedCase(plainSection) : plainSection,
                              swap ? swappedCase(plainKey) : plainKey, "");
        checkAnyResult(found);
        FUZZ_CHECK(found == expected);
    }
    // A key no line can name (a name ends at its first "="): the default, whatever follows.
    FUZZ_CHECK(ReadProfileString(file.path(), plainSection, plainKey + "=", defaultValue) == fallback);

    // The same file saved as UTF-16LE: the value comes back converted to Shift-JIS.
    std::u16string wideValue;
    for (char c : value)
        wideValue += static_cast<char16_t>(static_cast<unsigned char>(c));
    const std::string converted = zelkomo::Utf16ToShiftJis(wideValue);
    if (converted.find_first_of("\r\n") == std::string::npos) {
        file.write(asUtf16File(head) + std::string(fileBytes));
        const std::string found = ReadProfileString(file.path(), plainSection, plainKey, "");
        checkAnyResult(found);
        FUZZ_CHECK(found == expectedValue(withoutProfileBlanks(cutAtNul(converted))));
    }
    return 0;
}
