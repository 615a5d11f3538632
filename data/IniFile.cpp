#include "data/IniFile.h"

#include "data/ByteString.h"
#include "data/ShiftJis.h"

#include <utility>

namespace zelkomo {

namespace {

/// The blanks a profile line, name or value loses at both ends: TAB, LF, VT, FF, CR, 0x1A, space.
bool isProfileBlank(char c) {
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a' || c == ' ';
}

std::string_view stripBlanks(std::string_view text) {
    while (!text.empty() && isProfileBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isProfileBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// A NUL byte ends the name or value it is in.
std::string_view cutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view cleanName(std::string_view text) {
    return stripBlanks(cutAtNul(text));
}

/// Offset of the first (or last) byte c that stands as a character of its own, never a trail byte.
std::size_t findChar(std::string_view text, char c, bool last) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) {
            found = i;
            if (!last)
                break;
        }
        if (IsLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return found;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Names compare without regard to the case of ASCII letters; double-byte characters compare exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

/// Removes a pair of matching quotes around a value of two or more bytes, and cuts it to the limit.
std::string finishValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kIniValueLimit));
}

std::string finishDefault(std::string_view value) {
    value = cutAtNul(value);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    return finishValue(value);
}

} // namespace

std::string ProfileText(std::string fileBytes) {
    // A file starting with FF FE is UTF-16LE.
    if (fileBytes.size() < 2 || static_cast<unsigned char>(fileBytes[0]) != 0xFF ||
        static_cast<unsigned char>(fileBytes[1]) != 0xFE)
        return fileBytes;
    std::u16string wide;
    wide.reserve(fileBytes.size() / 2);
    for (std::size_t i = 2; i + 1 < fileBytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(fileBytes[i]) |
                                             (static_cast<unsigned char>(fileBytes[i + 1]) << 8)));
    return Utf16ToShiftJis(wide);
}

std::string LookUpProfileString(std::string_view text, std::string_view section, std::string_view key,
                                std::string_view defaultValue) {
    const std::string_view wantedSection = cleanName(section);
    const std::string_view wantedKey = cleanName(key);

    bool inWantedSection = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = stripBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;

        if (line.front() == '[') {
            std::size_t close = findChar(line, ']', true);
            if (close != std::string_view::npos) {
                // Only the first section of a name is searched.
                if (inWantedSection)
                    break;
                inWantedSection = sameName(cleanName(line.substr(1, close - 1)), wantedSection);
                continue;
            }
        }
        if (!inWantedSection || line.front() == ';')
            continue;
        std::size_t equals = findChar(line, '=', false);
        if (equals == std::string_view::npos)
            continue;
        if (sameName(cleanName(line.substr(0, equals)), wantedKey))
            return finishValue(cleanName(line.substr(equals + 1)));
    }
    return finishDefault(defaultValue);
}

} // namespace zelkomo
