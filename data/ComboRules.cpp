#include "data/ComboRules.h"

#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/TextEncoding.h"
#include "data/Unitini.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zelkomo {

namespace {

// The keywords in Shift-JIS.
constexpr std::string_view kGroupKeyword = "\x83\x4F\x83\x8B\x81\x5B\x83\x76"; // グループ
constexpr std::string_view kLinkKeyword = "\x82\xC2\x82\xC8\x82\xAA\x82\xE8";  // つながり
constexpr std::string_view kStartKeyword = "\x8E\x6E\x93\xAE";                 // 始動
constexpr std::string_view kLimitKeyword = "\x8F\xE3\x8C\xC0";                 // 上限
constexpr std::string_view kFullWidthBlank = "\x81\x40";

/// The length of the blank at the start of text: one byte of 32 or less, or a full-width blank; 0
/// when text starts with anything else.
std::size_t blankAt(std::string_view text) {
    if (!text.empty() && static_cast<unsigned char>(text[0]) <= ' ')
        return 1;
    return text.starts_with(kFullWidthBlank) ? kFullWidthBlank.size() : 0;
}

/// text without its blanks, half- and full-width, at both ends. The trailing full-width blanks are
/// found character by character, so that a trail byte is never taken for one.
std::string_view stripBlanks(std::string_view text) {
    while (const std::size_t blank = blankAt(text))
        text.remove_prefix(blank);
    std::size_t end = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = blankAt(text.substr(at));
        const std::size_t length = blank != 0 ? blank
                                   : IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()
                                       ? 2
                                       : 1;
        at += length;
        if (blank == 0)
            end = at;
    }
    return text.substr(0, end);
}

/// Where the last blank-separated field of text begins, walking by characters; 0 when text has no
/// blank.
std::size_t lastFieldStart(std::string_view text) {
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t blank = blankAt(text.substr(at));
        if (blank != 0) {
            at += blank;
            start = at;
        } else {
            at += IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
        }
    }
    return start;
}

/// A count of 上限: decimal digits only, values past 32 bits held as UINT32_MAX.
std::optional<uint32_t> limitCount(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
    return static_cast<uint32_t>(value);
}

enum class Header { None, Group, Link, Start, Limit };

/// A line of the file as read, before names are resolved.
struct ReadLine {
    std::size_t number = 0;
    std::string text;
    Header header = Header::None; ///< the header this line is, or None for an item
    std::string name;             ///< the header's argument or the item
    uint32_t max = 0;
};

/// Reads the header at the start of a trimmed line: the keyword, then a blank, then the argument.
/// False when the line starts with no keyword followed by a blank or by its end.
bool readHeader(std::string_view line, Header& header, std::string_view& argument) {
    static constexpr std::pair<std::string_view, Header> kHeaders[] = {
        {kGroupKeyword, Header::Group},
        {kLinkKeyword, Header::Link},
        {kStartKeyword, Header::Start},
        {kLimitKeyword, Header::Limit},
    };
    for (const auto& [keyword, kind] : kHeaders) {
        if (!line.starts_with(keyword))
            continue;
        const std::string_view rest = line.substr(keyword.size());
        if (!rest.empty() && blankAt(rest) == 0)
            continue;
        header = kind;
        argument = stripBlanks(rest);
        return true;
    }
    return false;
}

class Parser {
public:
    Parser(std::string_view bytes, const std::vector<std::string>& moveNames)
        : m_moves(moveNames.begin(), moveNames.end()) {
        readLines(bytes);
    }

    ComboRules take() {
        resolve();
        std::sort(m_rules.problems.begin(), m_rules.problems.end(),
                  [](const LineProblem& a, const LineProblem& b) { return a.number < b.number; });
        return std::move(m_rules);
    }

private:
    void fault(std::size_t number, std::string_view text, LineFault why, std::string field = {}) {
        LineProblem problem;
        problem.number = number;
        problem.text = std::string(text);
        problem.faults.add(why);
        problem.field = std::move(field);
        m_rules.problems.push_back(std::move(problem));
    }

    /// Cuts the file into lines as LoadLines does and reads each one's shape.
    void readLines(std::string_view bytes) {
        const bool utf16 = IsUtf16(bytes);
        const LineList lines = SplitLines(std::string(bytes));
        // Whether items now belong to a header: none yet, one read, or one left out, whose items go
        // with it.
        enum class Under { Nothing, Header, LeftOut } under = Under::Nothing;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t number = i + 1;
            const std::string_view raw = lines[i];
            if (utf16) {
                fault(number, raw, LineFault::Utf16);
                continue;
            }
            if (number == 1 && raw.starts_with(kUtf8ByteOrderMark)) {
                fault(number, raw, LineFault::ByteOrderMark);
                under = Under::LeftOut;
                continue;
            }
            const std::string trimmed = Trim(raw);
            if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#')
                continue;
            if (IsUtf8BeyondAscii(raw)) {
                fault(number, raw, LineFault::Utf8);
                if (blankAt(raw) == 0)
                    under = Under::LeftOut;
                continue;
            }
            if (!IsShiftJis(raw)) {
                fault(number, raw, LineFault::NotShiftJis);
                if (blankAt(raw) == 0)
                    under = Under::LeftOut;
                continue;
            }
            if (blankAt(raw) != 0) {
                if (under == Under::Nothing)
                    fault(number, raw, LineFault::ItemWithoutHeader, std::string(stripBlanks(raw)));
                else if (under == Under::Header)
                    m_lines.push_back(
                        {number, std::string(raw), Header::None, std::string(stripBlanks(raw)), 0});
                continue;
            }
            ReadLine read{number, std::string(raw), Header::None, {}, 0};
            std::string_view argument;
            under = Under::LeftOut;
            if (!readHeader(trimmed, read.header, argument)) {
                fault(number, raw, LineFault::NotRuleLine);
                continue;
            }
            if (read.header == Header::Limit) {
                const std::size_t start = lastFieldStart(argument);
                const std::optional<uint32_t> max = limitCount(argument.substr(start));
                const std::string_view name = stripBlanks(argument.substr(0, start));
                if (!max || name.empty()) {
                    fault(number, raw, LineFault::LimitWithoutCount, std::string(argument.substr(start)));
                    continue;
                }
                read.max = *max;
                read.name = std::string(name);
            } else if ((read.header == Header::Start) != argument.empty()) {
                // 始動 takes no argument; the others need one.
                fault(number, raw, LineFault::NotRuleLine);
                continue;
            } else {
                read.name = std::string(argument);
            }
            if (read.header == Header::Group && !m_groupIndex.count(read.name)) {
                m_groupIndex.emplace(read.name, m_rules.groups.size());
                m_rules.groups.push_back({read.name, number, {}, {}});
            }
            under = Under::Header;
            m_lines.push_back(std::move(read));
        }
    }

    bool known(const std::string& name) const { return m_groupIndex.count(name) || m_moves.count(name); }

    /// True when group `to` is reached from group `from` through the members taken so far.
    bool reaches(std::size_t from, std::size_t to) const {
        std::vector<bool> seen(m_members.size(), false);
        std::vector<std::size_t> pending{from};
        while (!pending.empty()) {
            const std::size_t group = pending.back();
            pending.pop_back();
            if (group == to)
                return true;
            if (seen[group])
                continue;
            seen[group] = true;
            for (const std::size_t member : m_members[group])
                pending.push_back(member);
        }
        return false;
    }

    /// Takes the members of the groups in file order, leaving out unknown names and members that
    /// would make a group contain itself; then the other headers, their names resolved.
    void resolve() {
        m_members.assign(m_rules.groups.size(), {});
        std::size_t group = 0;
        for (const ReadLine& line : m_lines) {
            if (line.header != Header::None) {
                group = line.header == Header::Group ? m_groupIndex.at(line.name) : SIZE_MAX;
                continue;
            }
            if (group == SIZE_MAX)
                continue;
            if (!known(line.name)) {
                fault(line.number, line.text, LineFault::UnknownName, line.name);
                continue;
            }
            if (const auto member = m_groupIndex.find(line.name); member != m_groupIndex.end()) {
                if (reaches(member->second, group)) {
                    fault(line.number, line.text, LineFault::GroupInItself, line.name);
                    continue;
                }
                m_members[group].push_back(member->second);
            }
            m_rules.groups[group].items.push_back({line.name, line.number});
        }
        for (RuleGroup& rules : m_rules.groups)
            rules.moves = movesOf(rules.items);

        std::vector<RuleItem>* items = nullptr; // where the items of the current header go
        for (const ReadLine& line : m_lines) {
            switch (line.header) {
            case Header::Group:
                items = nullptr;
                break;
            case Header::Link:
                items = nullptr;
                if (!known(line.name)) {
                    fault(line.number, line.text, LineFault::UnknownName, line.name);
                    break;
                }
                m_rules.links.push_back(
                    {line.name, line.number, movesOf({{line.name, line.number}}), {}, {}});
                items = &m_rules.links.back().items;
                break;
            case Header::Start:
                m_rules.hasStarters = true;
                items = &m_rules.starterItems;
                break;
            case Header::Limit:
                items = nullptr;
                if (!known(line.name)) {
                    fault(line.number, line.text, LineFault::UnknownName, line.name);
                    break;
                }
                m_rules.limits.push_back(
                    {line.name, line.number, line.max, movesOf({{line.name, line.number}})});
                break;
            case Header::None:
                if (!items)
                    break;
                if (!known(line.name)) {
                    fault(line.number, line.text, LineFault::UnknownName, line.name);
                    break;
                }
                items->push_back({line.name, line.number});
                break;
            }
        }
        for (RuleLink& link : m_rules.links)
            link.moves = movesOf(link.items);
        m_rules.starters = movesOf(m_rules.starterItems);
    }

    /// The moves that names stand for, groups expanded: sorted, each once.
    std::vector<std::string> movesOf(const std::vector<RuleItem>& names) const {
        std::set<std::string> moves;
        std::vector<bool> seen(m_members.size(), false);
        std::vector<std::string> pending;
        pending.reserve(names.size());
        for (const RuleItem& item : names)
            pending.push_back(item.name);
        while (!pending.empty()) {
            const std::string name = std::move(pending.back());
            pending.pop_back();
            const auto group = m_groupIndex.find(name);
            if (group == m_groupIndex.end()) {
                moves.insert(name);
                continue;
            }
            if (seen[group->second])
                continue;
            seen[group->second] = true;
            for (const RuleItem& member : m_rules.groups[group->second].items)
                pending.push_back(member.name);
        }
        return {moves.begin(), moves.end()};
    }

    std::unordered_set<std::string> m_moves;
    std::unordered_map<std::string, std::size_t> m_groupIndex;
    std::vector<std::vector<std::size_t>> m_members; // the groups each group holds
    std::vector<ReadLine> m_lines;                   // headers and items kept, in file order
    ComboRules m_rules;
};

} // namespace

std::vector<std::string> MoveNamesOf(const LineList& moveTable) {
    std::vector<std::string> names;
    names.reserve(moveTable.size());
    for (const std::string_view line : moveTable) {
        std::string name = MoveName(line);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

ComboRules ParseComboRules(std::string_view bytes, const std::vector<std::string>& moveNames) {
    return Parser(bytes, moveNames).take();
}

ComboRules LoadComboRules(const std::string& path, const std::vector<std::string>& moveNames) {
    std::string bytes;
    switch (ReadFileBounded(path, kDataFileLimit, bytes)) {
    case ReadResult::Read:
        break;
    case ReadResult::CannotOpen:
        throw FileOpenFailure(path);
    case ReadResult::TooLarge:
        throw FileTooLargeFailure(path, kDataFileLimit);
    }
    if (SplitLines(bytes).size() > kDataLineLimit)
        throw TooManyLinesFailure(path, kDataLineLimit);
    return ParseComboRules(bytes, moveNames);
}

std::string RulesFileName(std::string_view key) {
    return std::string(key) + ".link.txt";
}

std::string RulesFilePath(std::string_view key) {
    return JoinPath(ProgramDir, ShiftJisToUtf8(key) + ".link.txt");
}

bool RulesFileExists(std::string_view key) {
    return ShiftJisToUtf8(key).find_first_of(kPathSeparators) == std::string::npos &&
           FileExists(RulesFilePath(key));
}

} // namespace zelkomo
