#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The table check: which lines of a move table or of the character list the search would refuse or
// misread, why, and how each should read. It looks at the bytes of a file as read, cut into lines the
// way LoadLines cuts them, and reads each line the way the search does: the name from bytes 1..32 and
// the damage from bytes 33..40 of a move line, the key from bytes 1..8 of a character line.
namespace zelkomo {

/// What is wrong with a line, in the order a reader should fix it. Utf8 and ByteOrderMark also stand
/// for a whole file, in TableCheck::fileProblem.
enum class LineFault : uint32_t {
    Utf16 = 1U << 0,               ///< the file is UTF-16: its text ends at its first NUL byte
    NulByte = 1U << 1,             ///< a NUL byte, where the text ends: the lines after it are not read
    ByteOrderMark = 1U << 2,       ///< a UTF-8 byte-order mark, which the first line's columns take in
    EmptyLine = 1U << 3,           ///< nothing but blanks
    Utf8 = 1U << 4,                ///< the fields are UTF-8, not Shift-JIS
    NotShiftJis = 1U << 5,         ///< bytes in the fields that are not Shift-JIS
    Tab = 1U << 6,                 ///< a tab inside a field, where the columns need spaces
    FullWidthBlank = 1U << 7,      ///< the name begins or ends with full-width blanks, which it keeps
    NameTooLong = 1U << 8,         ///< the move name runs past byte 32 into the damage column
    DamageOutsideColumn = 1U << 9, ///< the damage begins in the name column or lies past byte 40
    FullWidthDigits = 1U << 10,    ///< the damage is written in full-width digits
    LetterForDigit = 1U << 11,     ///< a letter O, o, l or I stands among the digits of the damage
    DamageNotInteger = 1U << 12,   ///< the damage field is not an integer, for none of the reasons above
    KeyTooLong = 1U << 13,         ///< the character key runs past byte 8
    MissingTable = 1U << 14,       ///< no move table is there for the character key
    // Faults of a rules file's lines; LineProblem::field holds the name or count at fault.
    NotRuleLine = 1U << 15,       ///< neither a comment, a header with its argument, nor an item
    UnknownName = 1U << 16,       ///< a name that is neither a group nor a move of the table
    LimitWithoutCount = 1U << 17, ///< a 上限 without a name and a count (a decimal integer >= 0)
    ItemWithoutHeader = 1U << 18, ///< an indented line before any header
    GroupInItself = 1U << 19,     ///< a member that would make its group contain itself
};

/// A set of faults.
class LineFaults {
public:
    LineFaults() = default;
    LineFaults(std::initializer_list<LineFault> faults);

    bool has(LineFault fault) const { return (m_bits & static_cast<uint32_t>(fault)) != 0; }
    bool empty() const { return m_bits == 0; }
    void add(LineFault fault) { m_bits |= static_cast<uint32_t>(fault); }
    void add(LineFaults faults) { m_bits |= faults.m_bits; }
    /// The faults of the set, in the order of LineFault.
    std::vector<LineFault> list() const;

    bool operator==(const LineFaults& other) const = default;

private:
    uint32_t m_bits = 0;
};

/// A line the search would refuse or misread.
struct LineProblem {
    std::size_t number = 0; ///< 1 for the first line
    std::string text;       ///< the line as read
    LineFaults faults;
    /// What the search takes from the line: the trimmed damage field of a move line, the key of a
    /// character line.
    std::string field;
    /// The move table a character line names (its key and ".txt"); empty for a move line.
    std::string lookedFor;
    /// The byte of the line a fault points at, 1 for the first: where a NUL byte stands; 0 for none.
    std::size_t byte = 0;
    /// The line as it would read right, when fixing its faults plainly gives one (a mark dropped,
    /// UTF-8 made Shift-JIS, the columns laid out again); empty when only the author can say.
    std::string corrected;
};

/// The outcome for one file.
struct TableCheck {
    std::string file;                  ///< the file's name as the caller gave it
    std::vector<LineProblem> problems; ///< in line order
    /// What is wrong with the file as a whole (a UTF-8 file, a byte-order mark), as one problem of
    /// number 0 instead of one on each of its lines; no faults when there is none. Its lines are
    /// checked as they read once that is fixed.
    LineProblem fileProblem;

    /// The problem of a line, or nullptr when the line reads fine.
    const LineProblem* find(std::size_t number) const;
    /// True when neither the file nor any of its lines has a fault.
    bool clean() const { return problems.empty() && fileProblem.faults.empty(); }
};

/// Every line of a move table, given as its bytes, that the search would refuse or misread. A NUL
/// byte ends the text, as the tables are read: the line that holds it says so, at its byte; when it
/// begins a line, that line is one past the lines read, with no text.
TableCheck CheckMoveTable(std::string file, std::string_view bytes);

/// Whether the move table of a character key is there to be read.
using TableExists = std::function<bool(std::string_view key)>;

/// Every line of the character list, given as its bytes, whose key names no move table, with what
/// made the key go wrong.
TableCheck CheckCharacterList(std::string file, std::string_view bytes, const TableExists& tableExists);

/// Every line of a rules file, given as its bytes, that is left out, with why; names are resolved
/// against the move names of the character's table (see data/ComboRules.h).
TableCheck CheckRulesFile(std::string file, std::string_view bytes,
                          const std::vector<std::string>& moveNames);

/// The file name of the move table of key: the key and ".txt", as Shift-JIS bytes.
std::string MoveTableFileName(std::string_view key);

/// A move line laid out in its columns: the name padded with blanks to 32 bytes, the damage
/// right-aligned in bytes 33..40, the free text after it.
std::string LayOutMoveLine(std::string_view name, std::string_view damage, std::string_view freeText = {});

} // namespace zelkomo
