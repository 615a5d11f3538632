#include "data/Failure.h"
#include "data/MoveData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace zelkomo;

namespace {

/// text padded with blanks to width bytes.
std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text);
    padded.resize(std::max(width, padded.size()), ' ');
    return padded;
}

struct MoveLineCase {
    std::string label;
    std::string line;
    std::string name;
    std::optional<int32_t> damage; // nullopt: the damage field fails to convert
    std::string failedField;       // the trimmed field quoted by the failure, in UTF-8
};

TEST(MoveLine, SplitsAtByteColumns32And40) {
    const MoveLineCase cases[] = {
        {"full line", Padded("Jab", 32) + "      12" + "free text", "Jab", 12, ""},
        {"free text right after the field", Padded("Jab", 32) + "      12" + "34", "Jab", 12, ""},
        {"leading blanks in both fields", Padded("  Low Kick", 32) + "  -5    ", "Low Kick", -5, ""},
        {"hexadecimal damage", Padded("Jab", 32) + "$10", "Jab", 16, ""},
        {"Shift-JIS name", Padded("\x83\x57\x83\x83\x83\x75", 32) + "7", "\x83\x57\x83\x83\x83\x75", 7, ""},
        {"damage in byte 33 alone", Padded("Jab", 32) + "5", "Jab", 5, ""},
        {"name filling 32 bytes", std::string(32, 'n') + "9", std::string(32, 'n'), 9, ""},
        {"short line", "Jab", "Jab", std::nullopt, ""},
        {"32 bytes", Padded("Jab", 32), "Jab", std::nullopt, ""},
        {"empty line", "", "", std::nullopt, ""},
        {"blank inside the damage", Padded("Jab", 32) + " 1 2", "Jab", std::nullopt, "1 2"},
        // "ア" (0x83 0x41) across bytes 32 and 33: its lead byte ends the name, its trail byte "A"
        // starts the damage field.
        {"double-byte character across bytes 32/33", std::string(31, 'n') + "\x83\x41" + "     10",
         std::string(31, 'n') + "\x83", std::nullopt, "A     10"},
    };
    for (const MoveLineCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MoveName(c.line), c.name);
        if (c.damage) {
            EXPECT_EQ(MoveDamage(c.line), *c.damage);
            continue;
        }
        try {
            MoveDamage(c.line);
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), "'" + c.failedField + "' は整数ではありません");
        }
    }
}

TEST(MoveLine, FailureNamesTheFileTheLineAndTheMove) {
    struct Case {
        std::string label;
        std::string line;
        LineSite site;
        std::string field;  // the trimmed damage field the message quotes
        std::string placed; // empty: the failure names no line
    };
    const Case cases[] = {
        {"named move",
         Padded("\x97\xa7\x82\xbf\x8e\xe3\x8e\x61\x82\xe8", 32) + "      2O",
         {"kaede.txt", 3},
         "2O",
         "kaede.txt 3 行目 立ち弱斬り の威力 '2O' は整数ではありません"},
        {"empty line", "", {"kaede.txt", 5}, "", "kaede.txt 5 行目の威力 '' は整数ではありません"},
        {"unknown site", Padded("Jab", 32) + "x", {"kaede.txt", 0}, "x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            MoveDamage(c.line, c.site);
            ADD_FAILURE() << "no failure";
        } catch (const MoveLineFailure& failure) {
            // The message stays the conversion's own; where it is comes apart from it.
            EXPECT_EQ(std::string(failure.what()), "'" + c.field + "' は整数ではありません");
            EXPECT_EQ(failure.placedMessage(), c.placed);
            EXPECT_EQ(failure.site().file, c.site.file);
            EXPECT_EQ(failure.site().number, c.site.number);
            EXPECT_EQ(failure.moveName(), MoveName(c.line));
            EXPECT_EQ(failure.field(), MoveField::Damage);
        } catch (const ConversionFailure& failure) {
            EXPECT_TRUE(c.placed.empty()) << "no site in the failure";
            EXPECT_EQ(std::string(failure.what()), "'" + c.field + "' は整数ではありません");
        }
    }
    EXPECT_EQ(MoveDamage(Padded("Jab", 32) + "12", {"kaede.txt", 3}), 12);
}

TEST(CharacterKey, IsTheTrimmedFirst8Bytes) {
    struct Case {
        std::string_view line;
        std::string_view key;
    };
    const Case cases[] = {
        {"ryu     Ryu (free text)", "ryu"},
        {"abcdefghij", "abcdefgh"},
        {"ken", "ken"},
        {" ken  ", "ken"},
        {"", ""},
        {"\x83\x8A\x83\x85\x83\x45  \x83\x8A\x83\x85\x83\x45", "\x83\x8A\x83\x85\x83\x45"},
        // "ア" across bytes 8 and 9 leaves its lead byte at the end of the key.
        {"abcdefg\x83\x41rest", "abcdefg\x83"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "line '" << c.line << "'");
        EXPECT_EQ(CharacterKey(c.line), c.key);
    }
}

} // namespace
