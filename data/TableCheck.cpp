#include "data/TableCheck.h"

#include "data/ByteString.h"
#include "data/ComboRules.h"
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
    for (uint32_t bit = 1; bit != 0 && bit <= m_bits; bit <<= 1U) {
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

/// The line laid out again with damage as its damage, name everything before it, when both fit;
/// value, when given, stands for the damage's text.
std::optional<std::string> layOutAround(std::string_view line, Token damage, std::string_view value = {}) {
    const std::string name = Trim(line.substr(0, damage.begin));
    if (value.empty())
        value = textOf(line, damage);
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
/// damage when it only stands in the wrong place or is written with look-alikes of digits (value is
/// then what it means).
struct ColumnFinding {
    LineFaults faults;
    Token damage;
    std::string value;
};

/// A damage written with characters that look like digits: full-width digits and signs, or the
/// letters O, o, l and I among digits. The faults and the text meant; nothing when the text holds
/// anything else or means no integer either.
std::optional<ColumnFinding> digitLookalikes(std::string_view line, Token token) {
    const std::string_view text = textOf(line, token);
    ColumnFinding found{{}, token, {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
        if (c == 0x82 && next >= 0x4F && next <= 0x58) { // ０..９
            found.faults.add(LineFault::FullWidthDigits);
            found.value += static_cast<char>('0' + (next - 0x4F));
            ++i;
        } else if (c == 0x81 && (next == 0x7B || next == 0x7C)) { // ＋ and －
            found.faults.add(LineFault::FullWidthDigits);
            found.value += next == 0x7B ? '+' : '-';
            ++i;
        } else if (c == 'O' || c == 'o' || c == 'l' || c == 'I') {
            found.faults.add(LineFault::LetterForDigit);
            found.value += c == 'O' || c == 'o' ? '0' : '1';
        } else if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
            found.value += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    if (found.faults.empty() || !TryStrToInt(found.value))
        return std::nullopt;
    return found;
}

ColumnFinding checkColumns(std::string_view line) {
    const std::string field = damageField(line);
    const Token across = tokenAcross(line, kNameEnd);
    if (TryStrToInt(field)) {
        // The field reads, but a number that begins in the name column leaves its first digits in
        // the name.
        if (isInteger(line, across))
            return {{LineFault::DamageOutsideColumn}, across, {}};
        // A name that runs into the column and ends in digits there, with the damage after the
        // column: the search takes the name's last digits as the damage.
        if (!across.empty() && across.end < kDamageEnd && isInteger(line, nextToken(line, across.end)))
            return {{LineFault::NameTooLong}, {}, {}};
        return {};
    }
    // A double-byte character cut at byte 32 makes such a token too.
    if (!across.empty()) {
        if (isInteger(line, across))
            return {{LineFault::DamageOutsideColumn}, across, {}};
        return {{LineFault::NameTooLong}, {}, {}};
    }
    if (field.empty()) {
        const Token after = nextToken(line, kDamageEnd);
        if (isInteger(line, after))
            return {{LineFault::DamageOutsideColumn}, after, {}};
        // A number after the name, short of the damage column.
        const Token last = lastTokenBefore(line, kNameEnd);
        if (isInteger(line, last) && last.begin != nextToken(line, 0).begin)
            return {{LineFault::DamageOutsideColumn}, last, {}};
    }
    // The damage that begins in its column, whole even where it runs past it.
    if (const Token damage = nextToken(line, kNameEnd); !damage.empty() && damage.begin < kDamageEnd) {
        if (std::optional<ColumnFinding> lookalikes = digitLookalikes(line, damage))
            return std::move(*lookalikes);
    }
    return {{LineFault::DamageNotInteger}, {}, {}};
}

/// The name of a move line without the full-width blanks (an IME's padding) at its ends, which the
/// search keeps in the name; nothing when it has none there.
std::optional<std::string> withoutFullWidthBlanks(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = 0; // after the last character that is no blank
    bool leading = true;
    for (std::size_t i = 0; i < name.size();) {
        const bool wide = IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size();
        const std::size_t size = wide ? 2 : 1;
        const bool blank = wide ? name.substr(i, 2) == "\x81\x40" : isBlank(name[i]);
        if (!blank)
            end = i + size;
        else if (leading)
            begin = i + size;
        leading = leading && blank;
        i += size;
    }
    if (end <= begin)
        end = begin;
    std::string stripped = Trim(name.substr(begin, end - begin));
    if (stripped == Trim(name))
        return std::nullopt;
    return stripped;
}

/// The faults of a line, and the line with the plain fixes applied.
struct Finding {
    LineFaults faults;
    std::string fixed;
};

/// Drops the mark from the first line of a file and makes UTF-8 fields Shift-JIS; readEnd is the
/// byte the search reads up to. A mark that file, the faults of the whole file, holds is not a fault
/// of the line. Returns false when nothing is left to read.
bool checkEncoding(Finding& found, bool firstLine, std::size_t readEnd, LineFaults file) {
    if (firstLine && found.fixed.starts_with(kUtf8ByteOrderMark)) {
        if (!file.has(LineFault::ByteOrderMark))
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

Finding checkMoveLine(std::string_view line, bool firstLine, LineFaults file = {}) {
    Finding found{{}, std::string(line)};
    if (!checkEncoding(found, firstLine, kDamageEnd, file))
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
        if (std::optional<std::string> laidOut = layOutAround(found.fixed, columns.damage, columns.value))
            found.fixed = std::move(*laidOut);
    }
    if (std::optional<std::string> name = withoutFullWidthBlanks(MoveName(found.fixed))) {
        found.faults.add(LineFault::FullWidthBlank);
        const std::string_view fixed = found.fixed;
        if (TryStrToInt(damageField(fixed)))
            found.fixed =
                LayOutMoveLine(*name, damageField(fixed), fixed.substr(std::min(kDamageEnd, fixed.size())));
    }
    return found;
}

Finding checkCharacterLine(std::string_view line, bool firstLine, LineFaults file = {}) {
    Finding found{{}, std::string(line)};
    if (!checkEncoding(found, firstLine, kCharacterKeyBytes, file))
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

/// The faults of a file as a whole: a byte-order mark.
LineProblem fileProblemOf(std::string_view bytes) {
    LineProblem problem;
    if (bytes.starts_with(kUtf8ByteOrderMark))
        problem.faults.add(LineFault::ByteOrderMark);
    return problem;
}

/// When the whole text is UTF-8, the lines whose fields are (free text is never read) make one fault
/// of the file instead: the fault stays only on the lines that stop, where keep says so, and lines
/// with no fault left are no longer listed.
void liftUtf8ToFile(TableCheck& check, std::string_view bytes, bool (*keep)(const LineProblem&)) {
    std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (text.starts_with(kUtf8ByteOrderMark))
        text.remove_prefix(kUtf8ByteOrderMark.size());
    const auto hasUtf8 = [](const LineProblem& problem) { return problem.faults.has(LineFault::Utf8); };
    if (std::none_of(check.problems.begin(), check.problems.end(), hasUtf8) || !IsUtf8BeyondAscii(text))
        return;
    check.fileProblem.faults.add(LineFault::Utf8);
    std::vector<LineProblem> kept;
    for (LineProblem& problem : check.problems) {
        LineFaults others;
        for (LineFault fault : problem.faults.list()) {
            if (fault != LineFault::Utf8 || keep(problem))
                others.add(fault);
        }
        problem.faults = others;
        if (!others.empty())
            kept.push_back(std::move(problem));
    }
    check.problems = std::move(kept);
}

/// Adds the fault of the file's first NUL byte to the line that holds it, lines being the count of
/// lines read before it; make gives the problem of a line that has no other.
void addNulByte(TableCheck& check, std::string_view bytes, std::size_t lines,
                const std::function<LineProblem(std::size_t, std::string_view)>& make) {
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos)
        return;
    const std::string_view text = bytes.substr(0, nul);
    const std::size_t lastBreak = text.find_last_of("\r\n");
    const std::size_t start = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    // A NUL right after a line break, or at the very start, begins a line of its own.
    const std::size_t number = start == nul ? lines + 1 : lines;
    if (check.problems.empty() || check.problems.back().number != number)
        check.problems.push_back(make(number, text.substr(start)));
    check.problems.back().faults.add(LineFault::NulByte);
    check.problems.back().byte = nul - start + 1;
}

} // namespace

TableCheck CheckMoveTable(std::string file, std::string_view bytes) {
    TableCheck check{std::move(file), {}, {}};
    const bool utf16 = IsUtf16(bytes);
    if (!utf16)
        check.fileProblem = fileProblemOf(bytes);
    const LineFaults fileFaults = check.fileProblem.faults;
    const auto problemOf = [](std::size_t number, std::string_view line) {
        return LineProblem{number, std::string(line), {}, damageField(line), {}, 0, {}};
    };
    std::size_t lines = 0;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        lines = number;
        LineProblem problem = problemOf(number, line);
        if (utf16) {
            problem.faults.add(LineFault::Utf16);
        } else {
            // The mark is the file's fault, and the first line's too where it stops the search there.
            LineFaults file = fileFaults;
            if (number == 1 && !TryStrToInt(damageField(line)))
                file = {};
            Finding found = checkMoveLine(line, number == 1, file);
            if (found.faults.empty())
                return;
            problem.faults = found.faults;
            if (found.fixed != line && checkMoveLine(found.fixed, false).faults.empty())
                problem.corrected = std::move(found.fixed);
        }
        check.problems.push_back(std::move(problem));
    });
    if (!utf16) {
        // The lines that stop the search as they are keep their fault.
        liftUtf8ToFile(check, bytes,
                       [](const LineProblem& problem) { return !TryStrToInt(damageField(problem.text)); });
        addNulByte(check, bytes, lines, problemOf);
    }
    return check;
}

TableCheck CheckCharacterList(std::string file, std::string_view bytes, const TableExists& tableExists) {
    TableCheck check{std::move(file), {}, {}};
    const bool utf16 = IsUtf16(bytes);
    if (!utf16)
        check.fileProblem = fileProblemOf(bytes);
    const LineFaults fileFaults = check.fileProblem.faults;
    const auto problemOf = [](std::size_t number, std::string_view line) {
        std::string key = CharacterKey(line);
        return LineProblem{number, std::string(line), {}, key, MoveTableFileName(key), 0, {}};
    };
    std::size_t lines = 0;
    forEachLine(bytes, [&](std::size_t number, std::string_view line) {
        lines = number;
        LineProblem problem = problemOf(number, line);
        if (tableExists(problem.field))
            return;
        if (utf16) {
            problem.faults.add(LineFault::Utf16);
        } else {
            Finding found = checkCharacterLine(line, number == 1, fileFaults);
            problem.faults = found.faults;
            if (found.fixed != line && checkCharacterLine(found.fixed, false).faults.empty() &&
                tableExists(CharacterKey(found.fixed)))
                problem.corrected = std::move(found.fixed);
        }
        problem.faults.add(LineFault::MissingTable);
        check.problems.push_back(std::move(problem));
    });
    if (!utf16) {
        liftUtf8ToFile(check, bytes, [](const LineProblem&) { return false; });
        addNulByte(check, bytes, lines, problemOf);
    }
    return check;
}

TableCheck CheckRulesFile(std::string file, std::string_view bytes,
                          const std::vector<std::string>& moveNames) {
    TableCheck check;
    check.file = std::move(file);
    check.problems = ParseComboRules(bytes, moveNames).problems;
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
