#include "data/ShiftJis.h"
#include "search/RankingCsv.h"

#include "StoreFill.h"
#include "StoreText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelkomo;
using storefill::handStore;

namespace {

struct FieldCase {
    const char* name;
    std::string field;
    std::string written;
};

class CsvFields : public testing::TestWithParam<FieldCase> {};

TEST_P(CsvFields, AreQuotedOnlyWhenTheyMustBe) {
    std::string out;
    AppendCsvField(out, GetParam().field);
    EXPECT_EQ(out, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvFields,
                         testing::Values(FieldCase{"plain", "掌底 ソ表", "掌底 ソ表"},
                                         FieldCase{"empty", "", ""}, FieldCase{"comma", "a,b", "\"a,b\""},
                                         FieldCase{"quotes", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                         FieldCase{"only_a_quote", "\"", "\"\"\"\""},
                                         FieldCase{"carriage_return", "a\rb", "\"a\rb\""},
                                         FieldCase{"line_feed", "a\nb", "\"a\nb\""},
                                         FieldCase{"semicolon_and_tab", "a;b\tc", "a;b\tc"}),
                         [](const testing::TestParamInfo<FieldCase>& info) {
                             return std::string(info.param.name);
                         });

std::string sjis(const char* utf8) {
    return Utf8ToShiftJis(utf8);
}

const char* const kHeader =
    "\xEF\xBB\xBF"
    "順位,段数,コンボ,始動技,１発目,２発目,３発目,４発目,５発目,６発目,７発目,８発目,累計\r\n";

TEST(RankingCsv, RowsCarryRankMovesDecodedComboEachMoveAndThePanesTotal) {
    // 0 ソ表, 1 ソ表 "a,b", 2 ソ表 "a,b" 能"x"
    const auto store =
        handStore({{-1, sjis("ソ表"), 3744}, {0, "\"a,b\"", 5000}, {1, sjis("能\"x\""), -5}}, true);
    std::string out;
    RankingCsv::appendHeader(out);
    const RankingCsv csv(*store);
    csv.appendRow(out, 1, 1);
    csv.appendRow(out, 2, 2);
    csv.appendRow(out, 3, 0);
    EXPECT_EQ(out,
              std::string(kHeader) +
                  "1,2,\"ソ表 \"\"a,b\"\"\",ソ表,\"\"\"a,b\"\"\",,,,,,,,50.00\r\n"
                  "2,3,\"ソ表 \"\"a,b\"\" 能\"\"x\"\"\",ソ表,\"\"\"a,b\"\"\",\"能\"\"x\"\"\",,,,,,,-0.05\r\n"
                  "3,1,ソ表,ソ表,,,,,,,,,37.44\r\n");
}

TEST(RankingCsv, WholeTotalsAsThePaneShowsThem) {
    const auto store = handStore({{-1, "Jab", 3700}, {0, "Jab", -1200}});
    const RankingCsv csv(*store);
    std::string out;
    csv.appendRow(out, 7, 1);
    EXPECT_EQ(out, "7,2,Jab Jab,Jab,Jab,,,,,,,,-12\r\n");
}

TEST(RankingCsv, NineMovesFillEveryMoveColumn) {
    std::vector<storefill::HandLine> lines;
    lines.reserve(9);
    for (int k = 0; k < 9; ++k)
        lines.push_back({k - 1, std::string(1, static_cast<char>('a' + k)), int64_t{100} * (k + 1)});
    const auto store = handStore(lines);
    const RankingCsv csv(*store);
    std::string out;
    csv.appendRow(out, 1, 8);
    EXPECT_EQ(out, "1,9,a b c d e f g h i,a,b,c,d,e,f,g,h,i,9\r\n");
    EXPECT_EQ(csv.tsvRow(1, 8), "1\t9\ta b c d e f g h i\ta\tb\tc\td\te\tf\tg\th\ti\t9");
}

TEST(RankingCsv, TextThatASpreadsheetWouldRunIsWrittenAsText) {
    struct Case {
        std::string text;
        std::string cell;
    };
    const Case cases[] = {
        {"=1+1", "'=1+1"}, {"+5", "'+5"},   {"-5", "'-5"},  {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},   {"\rx", "'\rx"}, {"a=b", "a=b"}, {"'x", "'x"},
        {"", ""},          {"5", "5"},      {" =x", " =x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpreadsheetText(c.text), c.cell);
    }
    // In a row: the combo and each move are text; the negative total stays a number.
    const auto store = handStore({{-1, "=HYPERLINK(\"x\")", 500}, {0, "-5", -900}});
    const RankingCsv csv(*store);
    std::string out;
    csv.appendRow(out, 1, 1);
    EXPECT_EQ(out, "1,2,\"'=HYPERLINK(\"\"x\"\") -5\",\"'=HYPERLINK(\"\"x\"\")\",'-5,,,,,,,,-9\r\n");
    EXPECT_EQ(csv.tsvRow(1, 1), "1\t2\t'=HYPERLINK(\"x\") -5\t'=HYPERLINK(\"x\")\t'-5\t\t\t\t\t\t\t\t-9");
}

TEST(RankingCsv, TsvCellsKeepNoTabOrLineBreak) {
    const auto store = handStore({{-1, "a\tb", 100}, {0, "c\r\nd", 200}});
    const RankingCsv csv(*store);
    EXPECT_EQ(csv.tsvRow(3, 1), "3\t2\ta b c  d\ta b\tc  d\t\t\t\t\t\t\t\t2");
}

TEST(RankingCsv, ComboIsThePanesTextDecodedEvenForBrokenBytes) {
    // A name cut inside a double-byte character, a byte that is no character, a lone second byte.
    const auto store =
        handStore({{-1, "\x83", 0}, {0, "\xFF\x5C", 0}, {1, "\x81", 0}, {2, "\x5C\x83\x5C", 0}});
    const RankingCsv csv(*store);
    for (uint32_t line = 0; line < store->size(); ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(csv.comboText(line), ShiftJisToUtf8(reference::ComboText(*store, line).substr(1)));
    }
}

TEST(RankingCsv, WriteSendsEveryRowInPiecesAndStopsAtAFailedWrite) {
    const auto store = storefill::largeRun(60'000);
    std::vector<uint32_t> rows;
    for (uint32_t line = store->size(); line-- > 0;)
        rows.push_back(line);

    std::string expected;
    RankingCsv::appendHeader(expected);
    const RankingCsv csv(*store);
    const TotalRanks ranks(*store);
    for (std::size_t k = 0; k < rows.size(); ++k)
        csv.appendRow(expected, ranks.rankOf(*store, rows[k]), rows[k]);
    ASSERT_GT(expected.size(), std::size_t{2} << 20); // so that it takes several pieces

    std::string written;
    int writes = 0;
    EXPECT_TRUE(WriteRankingCsv(*store, ranks, rows, [&](std::string_view piece) {
        written += piece;
        ++writes;
        return true;
    }));
    EXPECT_EQ(written, expected);
    EXPECT_GE(writes, 2);

    writes = 0;
    EXPECT_FALSE(WriteRankingCsv(*store, ranks, rows, [&](std::string_view) { return ++writes, false; }));
    EXPECT_EQ(writes, 1);
}

TEST(RankingCsv, NoRowsIsTheHeaderAlone) {
    const ComboStore empty;
    std::string written;
    EXPECT_TRUE(WriteRankingCsv(empty, TotalRanks(empty), {},
                                [&](std::string_view piece) { return written += piece, true; }));
    EXPECT_EQ(written, kHeader);
}

// Whatever the order of the rows written, each carries its rank by total, shared by equal totals.
TEST(RankingCsv, RowsCarryTheirRankByTotal) {
    const auto store = handStore({{-1, "a", 500}, {-1, "b", 900}, {-1, "c", 500}, {-1, "d", 100}});
    const std::vector<uint32_t> rows = {3, 0, 1, 2};
    std::string written;
    EXPECT_TRUE(WriteRankingCsv(*store, TotalRanks(*store), rows,
                                [&](std::string_view piece) { return written += piece, true; }));
    EXPECT_EQ(written, std::string(kHeader) + "4,1,d,d,,,,,,,,,1\r\n2,1,a,a,,,,,,,,,5\r\n"
                                              "1,1,b,b,,,,,,,,,9\r\n2,1,c,c,,,,,,,,,5\r\n");
    EXPECT_EQ(
        RankingCsv::tsvHeader(),
        "順位\t段数\tコンボ\t始動技\t１発目\t２発目\t３発目\t４発目\t５発目\t６発目\t７発目\t８発目\t累計");
}

} // namespace
