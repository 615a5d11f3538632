#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "data/TableCheck.h"
#include "search/ComboSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

// Failures name the faults, not their bits.
void PrintTo(const LineFaults& faults, std::ostream* out) {
    *out << "{";
    for (LineFault fault : faults.list())
        *out << " " << static_cast<unsigned>(fault);
    *out << " }";
}

} // namespace zelkomo

using namespace zelkomo;
using F = LineFault;

namespace {

/// Shift-JIS bytes of UTF-8 text.
std::string sj(std::string_view utf8) {
    return Utf8ToShiftJis(utf8);
}

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    out.resize(std::max(width, out.size()), ' ');
    return out;
}

/// A move line as it should be: the name padded to 32 bytes, the damage right-aligned in 33..40.
std::string move(std::string_view name, std::string_view damage) {
    return LayOutMoveLine(name, damage);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

/// A UTF-16 little-endian file of ASCII text, with or without its byte-order mark.
std::string utf16le(std::string_view ascii, bool mark) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

struct Expected {
    std::size_t number;
    LineFaults faults;
    std::string field;
    std::string corrected; // empty: no fix the check can give
    std::string lookedFor = {};
    std::size_t byte = 0;
};

struct Case {
    std::string label;
    std::string file;
    std::vector<Expected> problems;
    LineFaults wholeFile = {};
};

/// Compares the problems of a check with those expected; every problem quotes its line as LoadLines
/// cuts it, or holds no text for the line a NUL byte begins, one past the lines read.
void expectProblems(const TableCheck& check, const Case& c) {
    const LineList lines = SplitLines(c.file);
    EXPECT_EQ(check.fileProblem.faults, c.wholeFile);
    EXPECT_EQ(check.fileProblem.number, 0U);
    EXPECT_EQ(check.clean(), c.problems.empty() && c.wholeFile.empty());
    ASSERT_EQ(check.problems.size(), c.problems.size());
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
        const LineProblem& got = check.problems[i];
        const Expected& want = c.problems[i];
        SCOPED_TRACE(::testing::Message() << "line " << want.number);
        EXPECT_EQ(got.number, want.number);
        ASSERT_LE(got.number, lines.size() + 1);
        EXPECT_EQ(got.text, got.number > lines.size() ? std::string() : lines[got.number - 1]);
        EXPECT_EQ(got.faults, want.faults);
        EXPECT_EQ(got.field, want.field);
        EXPECT_EQ(got.corrected, want.corrected);
        EXPECT_EQ(got.lookedFor, want.lookedFor);
        EXPECT_EQ(got.byte, want.byte);
        EXPECT_EQ(check.find(got.number), &got);
    }
}

const std::string kGood = move(sj("弱パンチ"), "30");
const std::string kName34 = sj("技技技技技技技技技技技技技技技技改"); // 17 full-width characters

TEST(TableCheck, GivesEachReasonForTheLineThatHasIt) {
    const std::string utf8Aligned = padded("弱パンチ", 36) + "      30"; // columns counted on screen
    const Case cases[] = {
        {"damage with a letter O",
         joined({kGood, move(sj("中パンチ"), "3O")}),
         {{2, {F::LetterForDigit}, "3O", move(sj("中パンチ"), "30")}}},
        {"damage with a letter l",
         joined({move("Jab", "l2")}),
         {{1, {F::LetterForDigit}, "l2", move("Jab", "12")}}},
        {"full-width digits",
         joined({move("Jab", sj("１４"))}),
         {{1, {F::FullWidthDigits}, sj("１４"), move("Jab", "14")}}},
        // Laid out by the columns on screen, the second digit lies past byte 40: the field holds one.
        {"full-width digits past the column",
         joined({padded("Jab", 38) + sj("１４")}),
         {{1, {F::FullWidthDigits}, sj("１"), move("Jab", "14")}}},
        {"full-width sign and a letter",
         joined({move("Jab", sj("－１") + "O")}),
         {{1, {F::FullWidthDigits, F::LetterForDigit}, sj("－１") + "O", move("Jab", "-10")}}},
        {"letters that mean no number",
         joined({move("Jab", "lOx")}),
         {{1, {F::DamageNotInteger}, "lOx", ""}}},
        // An IME pads with full-width blanks, which the search keeps in the name.
        {"name padded with full-width blanks",
         joined({sj("弱パンチ　　　　　　　　　　　　") + "      30"}),
         {{1, {F::FullWidthBlank}, "30", kGood}}},
        {"name after a full-width blank",
         joined({move(sj("　弱パンチ"), "30") + " memo"}),
         {{1, {F::FullWidthBlank}, "30", kGood + " memo"}}},
        {"name of full-width blanks alone",
         joined({move(sj("　　"), "30")}),
         {{1, {F::FullWidthBlank}, "30", move("", "30")}}},
        // The name's last digits fill bytes 33 and 34: the search reads "01" as the damage.
        {"name of 34 bytes ending in digits",
         joined({std::string(32, 'n') + "01" + std::string(10, ' ') + "120"}),
         {{1, {F::NameTooLong}, "01", ""}}},
        // One blank of line 3 made NUL: the text ends there, and the lines before it are fine.
        {"NUL byte inside a line",
         joined({kGood, kGood}) + sj("弱パンチ") + " " + '\0' + joined({std::string(22, ' ') + "30", kGood}),
         {{3, {F::NulByte, F::DamageNotInteger}, "", "", "", 10}}},
        {"NUL byte beginning a line",
         joined({kGood, kGood}) + '\0' + joined({kGood}),
         {{3, {F::NulByte}, "", "", "", 1}}},
        // The last character fills bytes 33 and 34; the damage comes after byte 40.
        {"name of 34 bytes", joined({kName34 + "      30", kGood}), {{1, {F::NameTooLong}, sj("改"), ""}}},
        {"double-byte character across bytes 32 and 33",
         joined({std::string(31, 'n') + sj("ア") + "      30"}),
         {{1, {F::NameTooLong}, "A      3", ""}}},
        // A file written in UTF-8, or with a mark, is one fault of the file; its lines are checked as
        // they read once it is Shift-JIS.
        {"UTF-8 file",
         joined({move("弱パンチ", "30"), move("Jab", "5"), utf8Aligned}),
         {{3, {F::Utf8}, "", padded(sj("弱パンチ"), 32) + "      30"}},
         {F::Utf8}},
        // The mark shifts the first line's columns by three bytes: a damage at the right of its field
        // falls out of it, one at the left stays.
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF" + joined({kGood, kGood}),
         {{1, {F::ByteOrderMark}, "", kGood}},
         {F::ByteOrderMark}},
        {"byte-order mark before a line it does not stop",
         "\xEF\xBB\xBF" + joined({padded("Jab", 32) + "12      ", kGood}),
         {},
         {F::ByteOrderMark}},
        {"UTF-8 file with its byte-order mark",
         "\xEF\xBB\xBF" + joined({move("弱パンチ", "30"), move("中パンチ", "4O")}),
         {{1, {F::ByteOrderMark, F::Utf8}, "", sj("弱パンチ") + std::string(26, ' ') + "30"},
          {2, {F::Utf8, F::LetterForDigit}, "4O", LayOutMoveLine(sj("中パンチ"), "40")}},
         {F::ByteOrderMark, F::Utf8}},
        // One line of UTF-8 among Shift-JIS lines is that line's fault.
        {"UTF-8 line in a Shift-JIS file",
         joined({kGood, utf8Aligned}),
         {{2, {F::Utf8}, "", padded(sj("弱パンチ"), 32) + "      30"}}},
        {"UTF-16 file with its mark",
         utf16le("Jab                             30\r\n", true),
         {{1, {F::Utf16}, "", ""}}},
        {"UTF-16 file without a mark",
         utf16le("Jab                             30\r\n", false),
         {{1, {F::Utf16}, "", ""}}},
        {"tab between the columns",
         joined({kGood, sj("中パンチ") + "\t45", sj("強パンチ") + "\t\t60\tmemo"}),
         {{2, {F::Tab}, "", move(sj("中パンチ"), "45")},
          {3, {F::Tab}, "", move(sj("強パンチ"), "60") + " memo"}}},
        {"empty lines",
         joined({kGood, "", "   \t", kGood}),
         {{2, {F::EmptyLine}, "", ""}, {3, {F::EmptyLine}, "", ""}}},
        {"bytes that are not Shift-JIS", joined({move("Jab\xFD", "5")}), {{1, {F::NotShiftJis}, "5", ""}}},
        // The field reads 0; the name takes "12".
        {"damage beginning in the name column",
         joined({padded("Jab", 30) + "1200"}),
         {{1, {F::DamageOutsideColumn}, "00", move("Jab", "1200")}}},
        {"damage past byte 40",
         joined({padded("Jab", 42) + "25"}),
         {{1, {F::DamageOutsideColumn}, "", move("Jab", "25")}}},
        {"damage left in the name column",
         joined({"Jab 25"}),
         {{1, {F::DamageOutsideColumn}, "", move("Jab", "25")}}},
        {"short line without a damage", joined({"Jab"}), {{1, {F::DamageNotInteger}, "", ""}}},
        {"blank inside the damage field",
         joined({move("Jab", "1 2")}),
         {{1, {F::DamageNotInteger}, "1 2", ""}}},
        {"UTF-8 and tabs",
         joined({"弱パンチ\t30"}),
         {{1, {F::Utf8, F::Tab}, "", move(sj("弱パンチ"), "30")}},
         {F::Utf8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expectProblems(CheckMoveTable("kaede.txt", c.file), c);
    }
}

TEST(TableCheck, PassesLinesTheSearchReadsAsMeant) {
    const std::string lines[] = {
        kGood,
        std::string(32, 'n') + "9",                          // name filling 32 bytes, damage at once
        sj("弱パンチ弱パンチ弱パンチ弱パンチ") + "      30", // 32 bytes of double-byte characters
        padded("Jab", 32) + "12      ",                      // damage at the left of its field
        padded("  Low Kick", 32) + "  -5",
        move("Jab", "+5"),
        move("Jab", "$1F"),
        padded("", 32) + "      10",        // empty name
        "Jab\t\t" + padded("", 27) + "30",  // tabs only in the blanks
        move("Jab", "12") + "34",           // free text right after the field
        move("Jab", "12") + "\tfree\ttext", // tabs in the free text
        move("Jab", "12") + " 弱パンチ",    // UTF-8 free text: never read
        move(sj("ｼﾞｬﾌﾞ"), "7"),             // half-width katakana
        move("Jab", "7") + "\xFD\xFE",      // bytes that are not Shift-JIS, in the free text
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(ShiftJisToUtf8(line));
        EXPECT_NO_THROW(MakeWazaTableRec(line));
        EXPECT_TRUE(CheckMoveTable("t.txt", line + "\r\n").problems.empty());
    }
}

TEST(TableCheck, NumbersLinesAsLoadLinesCutsThem) {
    const std::string bad = move("Jab", "x");
    std::string file = kGood + "\r" + bad + "\n\n" + bad + "\r\n" + kGood + "\r\r\n" + bad;
    file += '\0';
    file += bad;
    const TableCheck check = CheckMoveTable("t.txt", file);
    const LineList lines = SplitLines(file);
    std::vector<std::size_t> numbers;
    for (const LineProblem& problem : check.problems) {
        numbers.push_back(problem.number);
        ASSERT_LE(problem.number, lines.size());
        EXPECT_EQ(problem.text, lines[problem.number - 1]);
    }
    // Lines 3 and 6 are empty; the line after the NUL byte is never read.
    EXPECT_EQ(numbers, (std::vector<std::size_t>{2, 3, 4, 6, 7}));
    EXPECT_EQ(check.find(5), nullptr);
    EXPECT_EQ(check.file, "t.txt");
}

/// Lines made of the pieces a table is written with, aligned and not: every line the search refuses
/// is reported, and every fix the check offers reads.
TEST(TableCheck, ReportsEveryLineTheSearchRefuses) {
    const std::string names[] = {"",         "Jab",  sj("弱パンチ"), kName34, std::string(31, 'n') + sj("ア"),
                                 "弱パンチ", "J\tab"};
    const std::string gaps[] = {
        "", " ", "\t", std::string(20, ' '), std::string(29, ' '), std::string(40, ' ')};
    const std::string damages[] = {"30", "3O", "-5", "$1F", "", "1 2", "99999999999", "+"};
    const std::string tails[] = {"", " memo", "5", "\t7"};
    int refused = 0;
    for (const std::string& name : names) {
        for (const std::string& gap : gaps) {
            for (const std::string& damage : damages) {
                for (const std::string& tail : tails) {
                    std::string line = name;
                    line.append(gap).append(damage).append(tail);
                    const TableCheck check = CheckMoveTable("t.txt", line + "\r\n");
                    bool throws = false;
                    try {
                        MakeWazaTableRec(line);
                    } catch (const ConversionFailure&) {
                        throws = true;
                    }
                    SCOPED_TRACE(ShiftJisToUtf8(line));
                    if (throws) {
                        ++refused;
                        EXPECT_EQ(check.problems.size(), 1U);
                    }
                    for (const LineProblem& problem : check.problems) {
                        if (problem.corrected.empty())
                            continue;
                        EXPECT_NO_THROW(MakeWazaTableRec(problem.corrected));
                        EXPECT_TRUE(CheckMoveTable("t.txt", problem.corrected + "\r\n").problems.empty());
                    }
                }
            }
        }
    }
    EXPECT_GT(refused, 100); // the pieces do make refused lines
}

TEST(TableCheck, NamesTheMoveTableACharacterLineLooksFor) {
    const std::set<std::string> tables = {"kaede", "momiji", "abcdefgh", sj("椿")};
    int asked = 0;
    const TableExists exists = [&](std::string_view key) {
        ++asked;
        return tables.count(std::string(key)) != 0;
    };
    const std::string kaede = "kaede   " + sj("楓");
    const Case cases[] = {
        {"every table there", joined({kaede, "momiji  " + sj("紅葉")}), {}},
        {"missing table",
         joined({kaede, "sakura  " + sj("桜")}),
         {{2, {F::MissingTable}, "sakura", "", "sakura.txt"}}},
        // The key is cut to 8 bytes: "tsubakih.txt" is the file looked for.
        {"key of 11 bytes",
         joined({"tsubakihime " + sj("椿姫")}),
         {{1, {F::KeyTooLong, F::MissingTable}, "tsubakih", "", "tsubakih.txt"}}},
        {"double-byte character across bytes 8 and 9",
         joined({"abcdefg" + sj("ア")}),
         {{1, {F::KeyTooLong, F::MissingTable}, "abcdefg\x83", "", "abcdefg\x83.txt"}}},
        {"byte-order mark",
         "\xEF\xBB\xBF" + joined({kaede, "momiji"}),
         {{1, {F::MissingTable}, "\xEF\xBB\xBFkaede", kaede, "\xEF\xBB\xBFkaede.txt"}},
         {F::ByteOrderMark}},
        {"tab after the key",
         joined({"kaede\t" + sj("楓")}),
         {{1, {F::Tab, F::MissingTable}, "kaede\t" + sj("楓"), kaede, "kaede\t" + sj("楓") + ".txt"}}},
        {"empty line", joined({kaede, "", "momiji"}), {{2, {F::EmptyLine, F::MissingTable}, "", "", ".txt"}}},
        {"UTF-8 file",
         joined({"椿       tsubaki", "kaede   楓"}),
         {{1, {F::MissingTable}, "\xE6\xA4\xBF", sj("椿") + "       tsubaki", "\xE6\xA4\xBF.txt"}},
         {F::Utf8}},
        // The line that holds the NUL byte is named even where its table is there.
        {"NUL byte after a key",
         joined({kaede}) + "momiji" + '\0' + joined({"sakura"}),
         {{2, {F::NulByte}, "momiji", "", "momiji.txt", 7}}},
        {"UTF-16 file",
         utf16le("kaede\r\n", true),
         {{1, {F::Utf16, F::MissingTable}, "\xFF\xFEk", "", "\xFF\xFEk.txt"}}},
        // A key that reaches past byte 8 is read as cut; when that table is there, the line is fine.
        {"long key whose cut table is there",
         joined({"abcdefghij", "abcdefgX"}),
         {{2, {F::MissingTable}, "abcdefgX", "", "abcdefgX.txt"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expectProblems(CheckCharacterList("chr.txt", c.file, exists), c);
    }
    EXPECT_GT(asked, 0);
}

} // namespace
