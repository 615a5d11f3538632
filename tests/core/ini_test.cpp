/*
 * Checks the settings lookup, from the raw bytes of a settings file up to the rates the program
 * works with. Table cases are written to a temporary file, loaded through the global IniFileName
 * and compared with one looked-up value. The later tests run ReadCorrectionSettings and compare
 * the global CorrectionSettings, flattened to an array of 14 rates. Both paths change program-wide
 * values, so the tests hold a SavedGlobals object, and the file name has to be set before the load
 * or read that uses it.
 */
#include "data/Failure.h"
#include "data/IniFile.h"
#include "data/Unitini.h"

#include "SavedGlobals.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;
using namespace std::literals;

namespace {

/// A UTF-16LE file with its FF FE mark.
std::string Utf16LeFile(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        // The low byte goes first: あ (U+3042) is written as 42 30. An ASCII unit gets a zero high
        // byte, which std::string stores like any other byte.
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// One file and one lookup in it. The fields own their bytes, as some texts are joined at run time
// and views of them would dangle; std::string also carries the NUL bytes some files hold. A
// default that differs from the expected value tells a key found empty from a key not found:
// "counter=" with the default 1.50 expects an empty string.
struct IniCase {
    std::string label;
    std::string file;
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

std::vector<IniCase> ProfileStringCases() {
    // A value is returned up to 2047 bytes, so these lengths lie around that limit. The quoted
    // case shows the order of steps: cutting first would leave the opening quote and 2046 x, while
    // removing the quotes first leaves 2047 x.
    const std::string x2046(2046, 'x'), x2047(2047, 'x'), x2048(2048, 'x');
    return {
        {"empty file", "", "hit", "counter", "1.50", "1.50"},
        {"missing section", "[other]\r\ncounter=2.00\r\n", "hit", "counter", "1.50", "1.50"},
        {"missing key", "[hit]\r\nnormal=1.00\r\n", "hit", "counter", "1.50", "1.50"},
        {"found", "[hit]\r\nnormal=1.00\r\ncounter=2.00\r\n", "hit", "counter", "1.50", "2.00"},
        {"empty value", "[hit]\r\ncounter=\r\n", "hit", "counter", "1.50", ""},
        {"blank value", "[hit]\r\ncounter =  \t\r\n", "hit", "counter", "1.50", ""},
        {"names in the file in any case", "[HiT]\r\nCOUNTER=2.00\r\n", "hit", "counter", "", "2.00"},
        {"requested names in any case", "[hit]\r\ncounter=2.00\r\n", "HIT", "Counter", "", "2.00"},
        {"blanks around names and values", " \t[ hit ]\t \r\n \t counter \t=\t 2.00 \x1A\v\f \r\n", "hit",
         "counter", "", "2.00"},
        {"requested names stripped", "[hit]\r\ncounter=2.00\r\n", " hit\t", " counter ", "", "2.00"},
        {"other control bytes stay",
         "[hit]\r\ncounter=\x01"
         "2\x01\r\n",
         "hit", "counter", "",
         "\x01"
         "2\x01"},
        {"full-width blank stays",
         "[hit]\r\ncounter=\x81\x40"
         "2\x81\x40\r\n",
         "hit", "counter", "",
         "\x81\x40"
         "2\x81\x40"},
        {"double quotes", "[hit]\r\ncounter=\"2.00\"\r\n", "hit", "counter", "", "2.00"},
        {"single quotes", "[hit]\r\ncounter='2.00'\r\n", "hit", "counter", "", "2.00"},
        {"quotes inside a stripped value", "[hit]\r\ncounter= \" 2 \" \r\n", "hit", "counter", "", " 2 "},
        {"only the outer quotes", "[hit]\r\ncounter=\"a\"b\"\r\n", "hit", "counter", "", "a\"b"},
        {"two quotes", "[hit]\r\ncounter=\"\"\r\n", "hit", "counter", "d", ""},
        {"one quote", "[hit]\r\ncounter=\"\r\n", "hit", "counter", "", "\""},
        {"unmatched quotes", "[hit]\r\ncounter=\"2.00'\r\n", "hit", "counter", "", "\"2.00'"},
        {"opening quote only", "[hit]\r\ncounter=\"2.00\r\n", "hit", "counter", "", "\"2.00"},
        {"comment line", "[hit]\r\n;counter=9\r\ncounter=2.00\r\n", "hit", "counter", "", "2.00"},
        {"comment never matches", "[hit]\r\n;counter=9\r\n", "hit", ";counter", "d", "d"},
        {"# is not special", "[hit]\r\n#counter=9\r\n", "hit", "#counter", "d", "9"},
        {"no inline comment", "[hit]\r\ncounter=1.00 ; x\r\n", "hit", "counter", "", "1.00 ; x"},
        {"lines before the first section", "counter=9\r\n[hit]\r\nnormal=1\r\n", "hit", "counter", "d", "d"},
        {"first section of a name only", "[hit]\r\nnormal=1\r\n[other]\r\n[HIT]\r\ncounter=2\r\n", "hit",
         "counter", "d", "d"},
        {"first key wins", "[hit]\r\ncounter=1\r\nCOUNTER=2\r\n", "hit", "counter", "", "1"},
        {"line without = skipped", "[hit]\r\ncounter\r\ncounter=3\r\n", "hit", "counter", "", "3"},
        {"value holding =", "[hit]\r\ncounter=a=b\r\n", "hit", "counter", "", "a=b"},
        {"rest of a header ignored", "[hit] counter=9\r\ncounter=2\r\n", "hit", "counter", "", "2"},
        {"header up to the last ]", "[a]b] c\r\ncounter=2\r\n", "a]b", "counter", "", "2"},
        {"[ without ] is no header", "[hit]\r\n[nope\r\ncounter=2\r\n", "hit", "counter", "", "2"},
        {"[ without ] is a key line", "[hit]\r\n[counter=2\r\n", "hit", "[counter", "", "2"},
        {"lone CR and LF, runs of breaks", "\n\n[hit]\r\r\n\n\ncounter=2\r", "hit", "counter", "", "2"},
        {"UTF-8 mark belongs to the first line", "\xEF\xBB\xBF[hit]\r\ncounter=2\r\n", "hit", "counter", "d",
         "d"},
        {"UTF-16LE", Utf16LeFile(u"[hit]\r\ncounter=あ２\r\n"), "hit", "counter", "", "\x82\xA0\x82\x51"},
        {"2046 bytes", "[hit]\r\ncounter=" + x2046 + "\r\n", "hit", "counter", "", x2046},
        {"2047 bytes", "[hit]\r\ncounter=" + x2047 + "\r\n", "hit", "counter", "", x2047},
        {"2048 bytes", "[hit]\r\ncounter=" + x2048 + "\r\n", "hit", "counter", "", x2047},
        {"cut after quote removal", "[hit]\r\ncounter=\"" + x2048 + "\"\r\n", "hit", "counter", "", x2047},
        {"NUL ends a value", "[hit]\r\ncounter=ab\0cd\r\nnormal=1\r\n"s, "hit", "counter", "", "ab"},
        {"NUL does not end the file", "[hit]\r\ncounter=ab\0cd\r\nnormal=1\r\n"s, "hit", "normal", "", "1"},
        {"default loses trailing blanks", "", "hit", "counter", "  1.50   ", "  1.50"},
        {"default loses its quotes", "", "hit", "counter", "\"1.50\"  ", "1.50"},
        {"default with unmatched quotes", "", "hit", "counter", "'1.50\"", "'1.50\""},
        {"default cut", "", "hit", "counter", x2048, x2047},
        // Shift-JIS characters whose trail byte is "]" (0x81 0x5D) or an ASCII letter (0x83 0x41 "ア").
        {"trail ] after a header", "[a]\x81\x5D\r\ncounter=2\r\n", "a", "counter", "d", "2"},
        {"trail ] closes no header", "[hit]\r\n[\x81\x5D\r\ncounter=2\r\n", "hit", "counter", "d", "2"},
        {"trail ] inside a name", "[\x81\x5D]\r\ncounter=2\r\n", "\x81\x5D", "counter", "d", "2"},
        {"trail [ inside a name", "[\x81\x5B]\r\ncounter=2\r\n", "\x81\x5B", "counter", "d", "2"},
        {"trail letter found", "[hit]\r\n\x83\x41=2\r\n", "hit", "\x83\x41", "d", "2"},
        {"trail letter keeps its case", "[hit]\r\n\x83\x41=2\r\n", "hit", "\x83\x61", "d", "d"},
    };
}

/// The settings lookup of the program over the file at path, read as start-up reads it.
std::string lookUpIn(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view defaultValue) {
    // ReadIniString takes no path, so the file has to be named and loaded before it, in this
    // order; LoadIniFile gets its path from the global.
    IniFileName = path;
    LoadIniFile();
    return ReadIniString(section, key, defaultValue);
}

TEST(ReadIniString, LooksUpTheKeyInItsSection) {
    const SavedGlobals saved;
    const TempDir dir;
    for (const IniCase& c : ProfileStringCases()) {
        SCOPED_TRACE(c.label);
        // The cases share one file name, so each round replaces the content of the round before.
        const std::string path = dir.write("zelkomo.ini", c.file);
        EXPECT_EQ(lookUpIn(path, c.section, c.key, c.defaultValue), c.expected);
    }
}

TEST(ReadIniString, MissingFileOrDirectoryGivesTheDefault) {
    const SavedGlobals saved;
    const TempDir dir;
    // The default is cleaned up even when there is no file: its trailing blank goes.
    EXPECT_EQ(lookUpIn(dir.path("missing.ini"), "hit", "counter", "1.50 "), "1.50");
    // A folder of that name exists but cannot be read as a file, so the default applies, still
    // stripped of its quotes.
    std::filesystem::create_directory(dir.path("zelkomo.ini"));
    EXPECT_EQ(lookUpIn(dir.path("zelkomo.ini"), "hit", "counter", "'1.50'"), "1.50");
}

using Rates = std::array<int32_t, 14>;

// AirHit[n] lands at index n + 5, so hit3 is at 8 and hit8 at 13. AirHit[0] is left out of the
// comparison.
Rates RatesOf(const CorrectionSettingsRec& s) {
    return {s.Normal,    s.Counter,   s.Kouka,     s.Half,      s.Bound,     s.WallHit,   s.AirHit[1],
            s.AirHit[2], s.AirHit[3], s.AirHit[4], s.AirHit[5], s.AirHit[6], s.AirHit[7], s.AirHit[8]};
}

// Same order as RatesOf. Counter, at index 1, is 150, which is what the text 1.50 reads as.
const Rates kDefaultRates = {100, 150, 125, 50, 50, 80, 80, 80, 64, 51, 40, 32, 26, 20};

class CorrectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the name is set here. No file exists until a test calls writeIni, which therefore
        // has to come before the read.
        IniFileName = m_dir.path("zelkomo.ini");
        // Stale values must not survive a read.
        CorrectionSettings.Normal = CorrectionSettings.Bound = CorrectionSettings.AirHit[8] = 7;
    }
    void writeIni(std::string_view bytes) { m_dir.write("zelkomo.ini", bytes); }

private:
    // Built before SetUp runs, so it holds the globals as they were before the path and the stale
    // rates were set.
    const SavedGlobals m_saved;
    TempDir m_dir;
};

TEST_F(CorrectionSettingsTest, NoFileGivesTheDefaults) {
    ReadCorrectionSettings();
    EXPECT_EQ(RatesOf(CorrectionSettings), kDefaultRates);
}

TEST_F(CorrectionSettingsTest, ValuesAreReadByTheirDigits) {
    writeIni("[hit]\r\n"
             "normal=1,25\r\n"
             "counter=2.00\r\n"
             "half=\r\n"
             "[airhit]\r\n"
             "hit3=0.5\r\n"
             "hit8=\r\n");
    ReadCorrectionSettings();
    Rates expected = kDefaultRates;
    expected[0] = 125; // 1,25
    expected[1] = 200; // 2.00
    // An empty value counts as found, so the default of 50 is not used, and text without digits
    // reads as 0.
    expected[3] = 0;   // present but empty
    // The point is dropped, not applied: 0.5 gives the digits 05, so the rate is 5 and not 50.
    expected[8] = 5;   // 0.5
    expected[13] = 0;
    EXPECT_EQ(RatesOf(CorrectionSettings), expected);
}

// A value that does not fit stops the reads. Rates ahead of it in RatesOf order are already set;
// the failing one and those after it are 0. In the first case Normal is 110, Bound fails and
// hit1=0.90 is not reached, so AirHit[1] is 0 and not 90.
TEST_F(CorrectionSettingsTest, AValueOutOfRangeEndsTheReads) {
    struct Case {
        std::string_view file;
        // Quotes the digits that were converted, not the text in the file: 21474836.48 becomes
        // 2147483648, one above the int32_t maximum.
        std::string_view message;
        Rates rates;
    };
    const Case cases[] = {
        {"[hit]\r\nnormal=1.10\r\nbound=99999999999\r\n[airhit]\r\nhit1=0.90\r\n",
         "'99999999999' は整数ではありません",
         {110, 150, 125, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"[airhit]\r\nhit8=21474836.48\r\n",
         "'2147483648' は整数ではありません",
         {100, 150, 125, 50, 50, 80, 80, 80, 64, 51, 40, 32, 26, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeIni(c.file);
        // SetUp runs once for the whole test, and the first case leaves both fields at 0. Planting
        // 7 again makes the second case prove that the read itself puts 0 in AirHit[8].
        CorrectionSettings.Bound = CorrectionSettings.AirHit[8] = 7;
        try {
            ReadCorrectionSettings();
            // Records the failure without leaving the test, so the rates below are still compared.
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.message);
        }
        EXPECT_EQ(RatesOf(CorrectionSettings), c.rates);
    }
}

} // namespace
