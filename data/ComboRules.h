#pragma once

#include "data/LineList.h"
#include "data/TableCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A character's combo rules, read from the Shift-JIS file <key>.link.txt beside its move table:
//
//   グループ NAME      the indented lines after it are the group's members (moves or groups)
//   つながり NAME      the indented lines after it may follow a move of NAME (a move or a group)
//   始動               the indented lines after it are the moves that may start a combo
//   上限 NAME N        at most N moves of NAME in one combo
//
// Lines are trimmed (bytes of 32 or less at both ends); empty lines and lines beginning with ";" or
// "#" are comments. A keyword and its argument are parted by a blank, half- or full-width. A name is a
// group where a グループ of that name is in the file, else every move of the table whose trimmed name
// (bytes 1..32) is that name. A line with a mistake is left out, with its fault; the rest applies.
namespace zelkomo {

/// A name on a line of the rules file.
struct RuleItem {
    std::string name;     ///< trimmed Shift-JIS bytes
    std::size_t line = 0; ///< 1 for the first line
};

/// A group: its members as written and the moves they stand for. Headers of the same name make one
/// group, their members joined.
struct RuleGroup {
    std::string name;
    std::size_t line = 0;           ///< of its first header
    std::vector<RuleItem> items;    ///< members as written, in file order
    std::vector<std::string> moves; ///< the moves, groups expanded: sorted, each once
};

/// One つながり header: the moves it is about and what may follow them.
struct RuleLink {
    std::string name;
    std::size_t line = 0;
    std::vector<std::string> from;  ///< the moves NAME stands for: sorted, each once
    std::vector<RuleItem> items;    ///< as written, in file order
    std::vector<std::string> moves; ///< what may follow, groups expanded: sorted, each once
};

/// One 上限 header: at most max of the moves in a combo.
struct RuleLimit {
    std::string name;
    std::size_t line = 0;
    uint32_t max = 0;               ///< values past 32 bits are held as UINT32_MAX
    std::vector<std::string> moves; ///< sorted, each once
};

/// The rules of a file as read, and the lines left out.
struct ComboRules {
    std::vector<RuleGroup> groups; ///< in the order of their first header
    std::vector<RuleLink> links;   ///< in file order
    bool hasStarters = false;      ///< a 始動 header is in the file
    std::vector<RuleItem> starterItems;
    std::vector<std::string> starters; ///< the moves that may start: sorted, each once
    std::vector<RuleLimit> limits;     ///< in file order
    std::vector<LineProblem> problems; ///< in line order; LineProblem::field holds the name at fault

    /// True when the file gives no rule at all: no つながり, 始動 or 上限 (groups alone change nothing).
    bool empty() const { return links.empty() && !hasStarters && limits.empty(); }
};

/// The trimmed move names of a move table (bytes 1..32 of each line), empty names left out.
std::vector<std::string> MoveNamesOf(const LineList& moveTable);

/// The rules of a file given as its bytes, names resolved against the move names of the table.
ComboRules ParseComboRules(std::string_view bytes, const std::vector<std::string>& moveNames);

/// The rules file read from path, bounded like a move table: throws FileOpenFailure,
/// FileTooLargeFailure or TooManyLinesFailure as LoadLines does.
ComboRules LoadComboRules(const std::string& path, const std::vector<std::string>& moveNames);

/// The rules file's name for key: the key and ".link.txt", as Shift-JIS bytes.
std::string RulesFileName(std::string_view key);

/// JoinPath(ProgramDir, the key decoded from Shift-JIS to this machine's file names + ".link.txt").
std::string RulesFilePath(std::string_view key);

/// True when the rules file of key is a regular file in ProgramDir; a key with a separator in it
/// names none.
bool RulesFileExists(std::string_view key);

} // namespace zelkomo
