#include "data/TableCheck.h"

#include "data/ByteString.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "data/TextEncoding.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zelkomo {

LineFaults::LineFaults(std::initializer_list<LineFault> faults) {
    for (LineFault fault : faults)
        add(fault);
}

std::vector<LineFault> LineFaults::list() const {
    std::vector<LineFault> faults;
    for (uint16_t bit = 1; bit != 0 && bit <= m_bits; bit = static_cast<uint16_t>(bit << 1U)) {
        if ((m_bits & bit) != 0)
            faults.push_back(static_cast<LineFault>(bit));
    }
    return faults;
}

const LineProblem* TableCheck::find(std::size_t number) const {
    const auto at =
        std::lower_bound(problems.begin(), problems.end(), number,
                         [](const LineProblem& problem, std::size_t n) { return problem.number < n; });
    return at != problems.end() && at->number == number ? &*at : nullptr;
}

namespace {

constexpr std::size_t kNameEnd = kMoveNameBytes;
constexpr std::size_t kDamageEnd = kMoveNameBytes + kMoveDamageBytes;

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

/// Calls visit(number, line) for every line of a file's bytes, cut as LoadLines cuts them.
template <typename Visit> void forEachLine(std::string_view bytes, Visit&& visit) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        visit(++number, text.substr(start, end - start));
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

/// Where the character holding byte index at - 1 ends, walking from the start of line: at, or at + 1
/// when a double-byte character runs across; never past the end.
std::size_t characterEnd(std::string_view line, std::size_t at) {
    std::size_t i = 0;
    while (i < at && i < line.size())
        i += IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    return std::min(i, line.size());
}

bool hasHighByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

/// A run of non-blank bytes, [begin, end). A blank is never the trail byte of a double-byte
/// character, so runs can be found byte by byte.
struct Token {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin == end; }
};

std::string_view textOf(std::string_view line, Token token) {
    return line.substr(token.begin, token.end - token.begin);
}

bool isInteger(std::string_view line, Token token) {
    return !token.empty() && TryStrToInt(textOf(line, token)).has_value();
}

/// The first token at or after from; empty when there is none.
Token nextToken(std::string_view line, std::size_t from) {
    while (from < line.size() && isBlank(line[from]))
        ++from;
    std::size_t end = from;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return {from, end};
}

/// The token that holds both byte index at - 1 and at; empty when a blank or the end comes between.
Token tokenAcross(std::string_view line, std::size_t at) {
    if (at == 0 || at >= line.size() || isBlank(line[at - 1]) || isBlank(line[at]))
        return {};
    std::size_t begin = at - 1;
    while (begin > 0 && !isBlank(line[begin - 1]))
        --begin;
    return {begin, nextToken(line, at).end};
}

/// The last token that ends at or before byte index at.
Token lastTokenBefore(std::string_view line, std::size_t at) {
    std::size_t end = std::min(at, line.size());
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && !isBlank(line[begin - 1]))
        --begin;
    return {begin, end};
}

std::string trimLeft(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return std::string(text);
}

std::string damageField(std::string_view line) {
    return line.size() > kNameEnd ? Trim(line.substr(kNameEnd, kMoveDamageBytes)) : std::string();
}

/// The free text of a laid-out line, one blank apart from the damage.
std::string freeTextAfter(std::string_view rest) {
    std::string text = trimLeft(rest);
    return text.empty() ? text : " " + text;
}

/// The line laid out again with damage as its damage, name everything before it, when both fit.
std::optional<std::string> layOutAround(std::string_view line, Token damage) {
    const std::string name = Trim(line.substr(0, damage.begin));
    const std::string_view value = textOf(line, damage);
    if (name.size() > kMoveNameBytes || value.size() > kMoveDamageBytes)
        return std::nullopt;
    return LayOutMoveLine(name, value, freeTextAfter(line.substr(damage.end)));
}

/// A line whose columns were separated by tabs, laid out again: the name before the first tab, the
/// damage after it, up to the next tab.
std::optional<std::string> layOutTabbed(std::string_view line) {
    const std::size_t tab = line.find('\t');
    const std::string name = Trim(line.substr(0, tab));
    const std::size_t damageStart = nextToken(line, tab).begin;
    const std::size_t damageEnd = std::min(line.find('\t', damageStart), line.size());
    const std::string damage = Trim(line.substr(damageStart, damageEnd - damageStart));
    if (name.size() > kMoveNameBytes || damage.empty() || damage.size() > kMoveDamageBytes)
        return std::nullopt;
    return LayOutMoveLine(name, damage, freeTextAfter(line.substr(damageEnd)));
}

/// What the columns of a Shift-JIS move line do to the search, and the token that is meant as the
/// damage when it only stands in the wrong place.
struct ColumnFinding {
    LineFaults faults;
    Token damage;
};

ColumnFinding checkColumns(std::string_view line) {
    const std::string field = damageField(line);
    const Token across = tokenAcross(line, kNameEnd);
    if (TryStrToInt(field)) {
        // The field reads, but a number that begins in the name column leaves its first digits in
        // the name.
        if (isInteger(line, across))
            return {{LineFault::DamageOutsideColumn}, across};
        return {};
    }
    // A double-byte character cut at byte 32 makes such a token too.
    if (!across.empty()) {
        if (isInteger(line, across))
            return {{LineFault::DamageOutsideColumn}, across};
        return {{LineFault::NameTooLong}, {}};
    }
    if (field.empty()) {
        const Token after = nextToken(line, kDamageEnd);
        if (isInteger(line, after))
            return {{LineFault::DamageOutsideColumn}, after};
        // A number after the name, short of the damage column.
        const Token last = lastTokenBefore(line, kNameEnd);
        if (isInteger(line, last) && last.begin != nextToken(line, 0).begin)
            return {{LineFault::DamageOutsideColumn}, last};
    }
    return {{LineFault::DamageNotInteger}, {}};
}

/// The faults of a line, and the line with the plain fixes applied.
struct Finding {
    LineFaults faults;
    std::string fixed;
};

/// Drops the mark from the first line of a file and makes UTF-8 fields Shift-JIS; readEnd is the
/// byte the search reads up to. Returns false when nothing is left to read.
bool checkEncoding(Finding& found, bool firstLine, std::size_t readEnd) {
    if (firstLine && found.fixed.starts_with(kUtf8ByteOrderMark)) {
        found.faults.add(LineFault::ByteOrderMark);
        found.fixed.erase(0, kUtf8ByteOrderMark.size());
    }
    if (Trim(found.fixed).empty()) {
        found.faults.add(LineFault::EmptyLine);
        return false;
    }
    const std::string_view read = std::string_view(found.fixed).substr(0, characterEnd(found.fixed, readEnd));
    if (!hasHighByte(read))
        return true;
    if (IsUtf8BeyondAscii(found.fixed)) {
        found.faults.add(LineFault::Utf8);
        found.fixed = Utf8ToShiftJis(found.fixed);
    } else if (!IsShiftJis(read)) {
        found.faults.add(LineFault::NotShiftJis);
    }
    return true;
}

Finding checkMoveLine(std::string_view line, bool firstLine) {
    Finding found{{}, std::string(line)};
    if (!checkEncoding(found, firstLine, kDamageEnd))
        return found;
    if (MoveName(found.fixed).find('\t') != std::string::npos ||
        damageField(found.fixed).find('\t') != std::string::npos) {
        found.faults.add(LineFault::Tab);
        if (std::optional<std::string> laidOut = layOutTabbed(found.fixed))
            found.fixed = std::move(*laidOut);
    }
    const ColumnFinding columns = checkColumns(found.fixed);
    found.faults.add(columns.faults);
    if (!columns.damage.empty()) {
        if (std::optional<std::string> laidOut = layOutAround(found.fixed, columns.damage))
            found.fixed = std::move(*laidOut);
    }
    return found;
}

Finding checkCharacterLine(std::string_view line, bool firstLine) {
    Finding found{{}, std::string(line)};
    if (!checkEncoding(found, firstLine, kCharacterKeyBytes))
        return found;
    if (CharacterKey(found.fixed).find('\t') != std::string::npos) {
        found.faults.add(LineFault::Tab);
        const std::size_t tab = found.fixed.find('\t');
        std::string key = Trim(std::string_view(found.fixed).substr(0, tab));
        if (key.size() <= kCharacterKeyBytes) {
            key.resize(kCharacterKeyBytes, ' ');
            found.fixed = key + trimLeft(std::string_view(found.fixed).substr(tab));
        }
    }
    if (!tokenAcross(found.fixed, kCharacterKeyBytes).empty())
        found.faults.add(LineFault::KeyTooLong);
    return found;
}

} // namespace

TableCheck CheckMoveTable(std::string file, std::string_view bytes) {
    TableCheck check{std::move(file), {}};
    const bool utf16 = IsUtf16(bytes);
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        LineProblem problem{number, std::string(line), {}, damageField(line), {}, {}};
        if (utf16) {
            problem.faults.add(LineFault::Utf16);
        } else {
            Finding found = checkMoveLine(line, number == 1);
            if (found.faults.empty())
                return;
            problem.faults = found.faults;
            if (found.fixed != line && checkMoveLine(found.fixed, false).faults.empty())
                problem.corrected = std::move(found.fixed);
        }
        check.problems.push_back(std::move(problem));
    });
    return check;
}

TableCheck CheckCharacterList(std::string file, std::string_view bytes, const TableExists& tableExists) {
    TableCheck check{std::move(file), {}};
    const bool utf16 = IsUtf16(bytes);
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        std::string key = CharacterKey(line);
        if (tableExists(key))
            return;
        LineProblem problem{number, std::string(line), {}, {}, MoveTableFileName(key), {}};
        problem.field = std::move(key);
        if (utf16) {
            problem.faults.add(LineFault::Utf16);
        } else {
            Finding found = checkCharacterLine(line, number == 1);
            problem.faults = found.faults;
            if (found.fixed != line && checkCharacterLine(found.fixed, false).faults.empty() &&
                tableExists(CharacterKey(found.fixed)))
                problem.corrected = std::move(found.fixed);
        }
        problem.faults.add(LineFault::MissingTable);
        check.problems.push_back(std::move(problem));
    });
    return check;
}

std::string MoveTableFileName(std::string_view key) {
    return std::string(key) + ".txt";
}

std::string LayOutMoveLine(std::string_view name, std::string_view damage, std::string_view freeText) {
    std::string line(name);
    if (line.size() < kMoveNameBytes)
        line.resize(kMoveNameBytes, ' ');
    if (damage.size() < kMoveDamageBytes)
        line.append(kMoveDamageBytes - damage.size(), ' ');
    line += damage;
    line += freeText;
    return line;
}

} // namespace zelkomo
