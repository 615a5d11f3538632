// The settings lookup on an arbitrary file with an arbitrary section, key and default, and on files
// built from the input as a recipe of lines: every result is compared with a plain model of the
// lookup rules that reads the file into sections first.
//
// Input: one byte each for the lengths of section (0..47) and key (0..47), two for the length of the
// default (0..4095), two for a run of filler bytes put before the default (0..4095, so that short
// inputs reach the value limit), then section, key and default, then the file's bytes. The same file
// bytes are also read as a recipe: each byte picks a line (a header of the wanted section, another
// header, the wanted key, another key, a comment, a blank line, raw bytes, a line without "="), its
// variant and its line end; values come from the bytes after it.

#include "FuzzSupport.h"

#include "data/IniFile.h"
#include "data/ShiftJis.h"

#include "ProfileReference.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using reference::ReadProfileString;
using zelkomo::kIniValueLimit;

// --- The model -----------------------------------------------------------------------------------

bool isLead(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isProfileBlank(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a' || c == ' ';
}

std::string_view cutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view withoutProfileBlanks(std::string_view text) {
    while (!text.empty() && isProfileBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isProfileBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// A name or value as the file gives it: up to a NUL, without blanks at either end.
std::string_view cleaned(std::string_view text) {
    return withoutProfileBlanks(cutAtNul(text));
}

/// The characters of text: a lead byte takes the byte after it along; ASCII letters in lower case.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isLead(text[i]) && i + 1 < text.size()) {
            out.emplace_back(text.substr(i, 2));
            ++i;
        } else {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            out.emplace_back(1, c);
        }
    }
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    return characters(a) == characters(b);
}

/// Offsets of the bytes of line that stand as characters of their own (no trail bytes).
std::vector<std::size_t> characterStarts(std::string_view line) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < line.size(); i += isLead(line[i]) ? 2 : 1)
        starts.push_back(i);
    return starts;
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

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries; // key, value: cleaned
};

/// The file as sections: a line is cut at CR or LF and loses its blanks; "[" up to the last "]"
/// that is no trail byte makes a header; in a section, a line not starting with ";" that holds an
/// "=" (no trail byte) is a key and its value. Lines before the first header belong to none.
std::vector<Section> sectionsOf(std::string_view text) {
    std::vector<Section> sections;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = withoutProfileBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        std::optional<std::size_t> lastClose, firstEquals;
        for (std::size_t at : characterStarts(line)) {
            if (line[at] == ']')
                lastClose = at;
            if (line[at] == '=' && !firstEquals)
                firstEquals = at;
        }
        if (line.front() == '[' && lastClose) {
            sections.push_back({std::string(cleaned(line.substr(1, *lastClose - 1))), {}});
            continue;
        }
        if (sections.empty() || line.front() == ';' || !firstEquals)
            continue;
        sections.back().entries.emplace_back(cleaned(line.substr(0, *firstEquals)),
                                             cleaned(line.substr(*firstEquals + 1)));
    }
    return sections;
}

/// The lookup: the first section of the name, and in it the first entry of the key.
std::string modelLookup(std::string_view fileBytes, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
    std::string text(fileBytes);
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < text.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                          static_cast<unsigned char>(text[i + 1]) << 8);
        text = zelkomo::Utf16ToShiftJis(wide);
    }
    for (const Section& s : sectionsOf(text)) {
        if (!sameName(s.name, cleaned(section)))
            continue;
        for (const auto& [entryKey, value] : s.entries) {
            if (sameName(entryKey, cleaned(key)))
                return expectedValue(value);
        }
        break;
    }
    return expectedDefault(defaultValue);
}

// --- Files built from the input ------------------------------------------------------------------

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

/// name as a line may write it: as it is, in the other case, or with blanks around it.
std::string variant(const std::string& name, unsigned choice) {
    switch (choice % 4) {
    case 1:
        return swappedCase(name);
    case 2:
        return " \t" + name + " ";
    case 3:
        return "\x1a" + swappedCase(name) + "\v";
    default:
        return name;
    }
}

/// A file of lines picked by the bytes of recipe, naming section and key (and others) in them.
std::string recipeFile(std::string_view recipe, const std::string& section, const std::string& key) {
    static constexpr std::string_view ends[] = {"\r\n", "\n", "\r"};
    std::string file;
    std::size_t at = 0;
    const auto next = [&]() -> unsigned {
        return at < recipe.size() ? static_cast<unsigned char>(recipe[at++]) : 0;
    };
    const auto value = [&] {
        const std::size_t length = next() % 12;
        const std::string_view bytes = recipe.substr(std::min(at, recipe.size()), length);
        at += bytes.size();
        std::string kept;
        for (char c : bytes) {
            if (c != '\r' && c != '\n')
                kept += c;
        }
        return kept;
    };
    while (at < recipe.size()) {
        const unsigned pick = next();
        const unsigned shape = pick >> 3;
        switch (pick % 8) {
        case 0:
            file += "[" + variant(section, shape) + "]";
            break;
        case 1:
            file += "[" + variant("other" + section, shape) + "]";
            break;
        case 2:
            file += variant(key, shape) + "=" + value();
            break;
        case 3:
            file += variant(key + "x", shape) + "=" + value();
            break;
        case 4:
            file += std::string(shape % 2 ? " ;" : ";") + variant(key, shape >> 1) + "=" + value();
            break;
        case 5:
            file += shape % 2 ? " \t" : "";
            break;
        case 6:
            file += value();
            break;
        default:
            file += variant(key, shape);
            break;
        }
        file += ends[next() % 3];
    }
    return file;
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

/// The lookup on bytes written to file, against the model.
std::string checkedLookup(fuzz::ScratchFile& file, std::string_view bytes, std::string_view section,
                          std::string_view key, std::string_view defaultValue) {
    file.write(bytes);
    std::string result = ReadProfileString(file.path(), section, key, defaultValue);
    checkAnyResult(result);
    FUZZ_CHECK(result == modelLookup(bytes, section, key, defaultValue));
    FUZZ_CHECK(result == zelkomo::LookUpProfileString(zelkomo::ProfileText(std::string(bytes)), section, key,
                                                      defaultValue));
    return result;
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

    // The arbitrary file, with the names as given.
    const std::string result = checkedLookup(file, fileBytes, section, key, defaultValue);
    if (fileBytes.empty())
        FUZZ_CHECK(result == fallback);

    // No file, and a directory in its place.
    FUZZ_CHECK(ReadProfileString("/dev/null/zelkomo.ini", section, key, defaultValue) == fallback);
    FUZZ_CHECK(ReadProfileString("/tmp", section, key, defaultValue) == fallback);

    // The file's bytes as a recipe of lines about plain names; the key looked up as it is and as a
    // comment would name it.
    const std::string plainSection = plainName(section, 's');
    const std::string plainKey = plainName(key, 'k');
    const std::string built = recipeFile(fileBytes, plainSection, plainKey);
    for (const std::string& wanted : {plainKey, ";" + plainKey, " " + swappedCase(plainKey)}) {
        checkedLookup(file, built, swappedCase(plainSection), wanted, defaultValue);
        checkedLookup(file, asUtf16File(built), plainSection, wanted, defaultValue);
    }

    // A file whose first section holds the key first: its value wins whatever follows, with the names
    // in either case. The default's bytes serve as the value, so it may pass the buffer limit.
    std::string value;
    for (char c : defaultValue) {
        if (c != '\r' && c != '\n')
            value += c;
    }
    const std::string head = "[" + plainSection + "]\r\n" + plainKey + "=" + value + "\r\n";
    const std::string expected = expectedValue(cleaned(value));
    for (bool swap : {false, true}) {
        const std::string found = checkedLookup(file, head + std::string(fileBytes),
                                                swap ? swappedCase(plainSection) : plainSection,
                                                swap ? swappedCase(plainKey) : plainKey, "");
        FUZZ_CHECK(found == expected);
    }
    // A key no line can name (a name ends at its first "="): the default, whatever follows.
    FUZZ_CHECK(checkedLookup(file, head + std::string(fileBytes), plainSection, plainKey + "=",
                             defaultValue) == fallback);
    return 0;
}
