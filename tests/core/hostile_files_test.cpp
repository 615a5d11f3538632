// Files no user meant to write, fed to the readers of the data files: each must give the lines,
// value, rates or failure its bytes make, never a crash or a hang.
#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/Unitini.h"

#include "FileOpenCheck.h"
#include "LineStrings.h"
#include "SavedGlobals.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;
using namespace std::literals;

namespace {

/// What a byte that does not decode becomes in a message or a file name (U+FFFD).
const std::string kUndecodable = "\xEF\xBF\xBD";

/// A case is shown by its label, not its bytes.
template <typename Case>
requires requires(const Case& c) {
    c.label;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.label;
}

/// A test name made of the case's label.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (char c : info.param.label)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

using Lines = std::vector<std::string>;

/// size bytes from a fixed seed, each in lowest..255.
std::string RandomBytes(std::size_t size, unsigned seed, int lowest) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> byte(lowest, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(engine));
    return bytes;
}

/// The lines of text worked out byte by byte (a line ends at CR LF, CR or LF, the text at its first
/// NUL): the expected result for generated files.
Lines ReferenceLines(std::string_view text) {
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

/// True for well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, at most
/// U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char c = byte(i + k);
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

/// A move line: name padded to 32 bytes, damage right-aligned in bytes 33..40, free text after.
std::string MoveLineOf(std::string_view name, std::string_view damage, std::string_view freeText = "") {
    std::string line(name);
    line.resize(kMoveNameBytes, ' ');
    line += std::string(kMoveDamageBytes - damage.size(), ' ');
    line += damage;
    line += freeText;
    return line;
}

/// Line i of a generated move table: "技" and the line number padded to 32 bytes, a damage in bytes
/// 33..40 and "追撃" after it; a different line every time.
std::string TableLine(std::size_t i) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "\x8B\x5A%07zu%23s%8zu  \x92\xC7\x8C\x82",
                                     i % 10'000'000, "", i % 1000);
    return std::string(line, static_cast<std::size_t>(length));
}

/// A move table of lineCount generated lines joined by CR LF.
std::string Table(std::size_t lineCount) {
    std::string text;
    text.reserve(lineCount * (TableLine(0).size() + 2));
    for (std::size_t i = 0; i < lineCount; ++i) {
        text += TableLine(i);
        text += "\r\n";
    }
    return text;
}

// --- Loading files as lines -------------------------------------------------------------------------

constexpr std::size_t kByReference = static_cast<std::size_t>(-1);
constexpr std::size_t kOneMegabyte = 1 << 20;

struct Sample {
    std::ptrdiff_t index; // negative: counted from the end
    std::string line;
};

struct LoadCase {
    std::string label;
    std::function<std::string()> file;
    std::size_t lineCount; // kByReference: the lines must be those of ReferenceLines
    std::vector<Sample> samples;
};

std::vector<LoadCase> LoadCases() {
    const std::string megabyteLine = MoveLineOf("long", "7", std::string(kOneMegabyte, 'x'));
    std::string nulInTable = Table(200);
    nulInTable.insert(100 * (TableLine(0).size() + 2) + 5, 1, '\0');
    return {
        {"empty file", [] { return ""s; }, 0, {}},
        {"random bytes without NUL",
         [] { return RandomBytes(std::size_t{64} * 1024, 1, 1); },
         kByReference,
         {}},
        {"random bytes", [] { return RandomBytes(std::size_t{64} * 1024, 2, 0); }, kByReference, {}},
        {"NUL in the middle of a table",
         [=] { return nulInTable; },
         101,
         {{0, TableLine(0)}, {99, TableLine(99)}, {100, TableLine(100).substr(0, 5)}}},
        {"undecodable Shift-JIS kept as read",
         [] { return "\x81\r\nab\x80\xA0\xFD\xFE\xFF\r\n\x81\nx\x81\r\x81\x81\x81\r\nabc\x81"s; },
         6,
         {{0, "\x81"},
          {1, "ab\x80\xA0\xFD\xFE\xFF"},
          {2, "\x81"},
          {3, "x\x81"},
          {4, "\x81\x81\x81"},
          {5, "abc\x81"}}},
        {"line of 1 MB",
         [=] { return "first\r\n" + megabyteLine + "\r\nlast"; },
         3,
         {{0, "first"}, {1, megabyteLine}, {2, "last"}}},
        {"table of 200,000 lines",
         [] { return Table(200'000); },
         200'000,
         {{0, TableLine(0)}, {123'456, TableLine(123'456)}, {-1, TableLine(199'999)}}},
        // 48 MB: as many lines as a table may hold.
        {"table of 1,000,000 lines",
         [] { return Table(kDataLineLimit); },
         kDataLineLimit,
         {{-1, TableLine(kDataLineLimit - 1)}}},
    };
}

class HostileLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(HostileLoad, GivesTheLinesOfTheFile) {
    const LoadCase& c = GetParam();
    const TempDir dir;
    std::string bytes = c.file();
    const std::string path = dir.write("moves.txt", bytes);
    const Lines expected = c.lineCount == kByReference ? ReferenceLines(bytes) : Lines();
    bytes = std::string();

    const Lines lines = Strings(LoadLines(path));
    if (c.lineCount == kByReference) {
        EXPECT_EQ(lines, expected);
    } else {
        ASSERT_EQ(lines.size(), c.lineCount);
    }
    for (const Sample& sample : c.samples) {
        const std::size_t index = sample.index < 0 ? lines.size() - static_cast<std::size_t>(-sample.index)
                                                   : std::size_t(sample.index);
        ASSERT_LT(index, lines.size());
        EXPECT_TRUE(lines[index] == sample.line) << "line " << index << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileLoad, ::testing::ValuesIn(LoadCases()), CaseName<LoadCase>);

// --- Fields of hostile lines ------------------------------------------------------------------------

struct FieldCase {
    std::string label;
    std::string line;
    std::string name;
    std::string damageFailure; // the full message; empty when the damage converts
    int32_t damage;
    std::string key;
    std::string tableFile; // the file name of the key's move table, UTF-8
};

std::string NotAnInteger(std::string_view quoted) {
    return "'" + std::string(quoted) + "' は整数ではありません";
}

std::vector<FieldCase> FieldCases() {
    const std::string bad = kUndecodable;
    return {
        {"empty line", "", "", NotAnInteger(""), 0, "", ".txt"},
        {"lone lead bytes", MoveLineOf("\x81 \x9F", "10"), "\x81 \x9F", "", 10, "\x81 \x9F",
         bad + " " + bad + ".txt"},
        {"undecodable bytes in the damage field", MoveLineOf("abc", "\x80\xA0\xFD\xFE\xFF"), "abc",
         NotAnInteger(bad + bad + bad + bad + bad), 0, "abc", "abc.txt"},
        {"lead byte ends the line", "abc\x81", "abc\x81", NotAnInteger(""), 0, "abc\x81",
         "abc" + bad + ".txt"},
        // The lead byte is byte 40; its trail byte "@" is free text.
        {"lead byte ends the damage field", MoveLineOf("abc", "12\x81", "@rest"), "abc",
         NotAnInteger("12" + bad), 0, "abc", "abc.txt"},
        {"line of 1 MB", MoveLineOf("long", "25", std::string(kOneMegabyte, '\xFF')), "long", "", 25, "long",
         "long.txt"},
    };
}

class HostileFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HostileFields, GiveTheirFieldsAndTablePath) {
    const FieldCase& c = GetParam();
    EXPECT_EQ(MoveName(c.line), c.name);
    if (c.damageFailure.empty()) {
        EXPECT_EQ(MoveDamage(c.line), c.damage);
    } else {
        try {
            MoveDamage(c.line);
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.damageFailure);
            EXPECT_TRUE(IsValidUtf8(failure.what()));
        }
    }
    const std::string key = CharacterKey(c.line);
    EXPECT_EQ(key, c.key);

    const SavedGlobals saved;
    const TempDir dir;
    ProgramDir = dir.dir();
    EXPECT_EQ(MoveTablePath(key), dir.dir() + c.tableFile);
    EXPECT_FALSE(MoveTableExists(key));
    try {
        LoadLines(MoveTablePath(key));
        ADD_FAILURE() << "no FileOpenFailure";
    } catch (const FileOpenFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), "ﾌｧｲﾙ " + dir.dir() + c.tableFile + " は開けません");
        EXPECT_TRUE(IsValidUtf8(failure.what()));
    }
    // The key's table, once there, is found under that name and loads.
    dir.write(c.tableFile, "line\r\n");
    EXPECT_TRUE(MoveTableExists(key));
    EXPECT_EQ(Strings(LoadLines(MoveTablePath(key))), Lines{"line"});
}

INSTANTIATE_TEST_SUITE_P(Lines, HostileFields, ::testing::ValuesIn(FieldCases()), CaseName<FieldCase>);

// Every line of a random file goes through the field readers; whatever fails says so in valid UTF-8.
TEST(HostileFieldsOfRandomLines, FailOnlyWithValidMessages) {
    const std::string bytes = RandomBytes(std::size_t{64} * 1024, 3, 1);
    const Lines lines = ReferenceLines(bytes);
    ASSERT_GT(lines.size(), 100u);
    int failures = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(MoveName(line).size(), kMoveNameBytes);
        EXPECT_LE(CharacterKey(line).size(), kCharacterKeyBytes);
        EXPECT_TRUE(IsValidUtf8(MoveTablePath(CharacterKey(line))));
        try {
            MoveDamage(line);
        } catch (const ConversionFailure& failure) {
            ++failures;
            const std::string message = failure.what();
            EXPECT_TRUE(IsValidUtf8(message)) << message;
            EXPECT_EQ(message.front(), '\'');
            EXPECT_TRUE(message.ends_with("' は整数ではありません")) << message;
        }
    }
    EXPECT_GT(failures, 0);
}

// --- Settings files ---------------------------------------------------------------------------------

using Rates = std::array<int32_t, 14>; // Normal, Counter, Kouka, Half, Bound, WallHit, AirHit[1..8]

const Rates kDefaultRates = {100, 150, 125, 50, 50, 80, 80, 80, 64, 51, 40, 32, 26, 20};

Rates RatesOf(const CorrectionSettingsRec& s) {
    return {s.Normal,    s.Counter,   s.Kouka,     s.Half,      s.Bound,     s.WallHit,   s.AirHit[1],
            s.AirHit[2], s.AirHit[3], s.AirHit[4], s.AirHit[5], s.AirHit[6], s.AirHit[7], s.AirHit[8]};
}

Rates DefaultsWithCounter(int32_t counter) {
    Rates rates = kDefaultRates;
    rates[1] = counter;
    return rates;
}

/// count bytes of the digits 1234567890 over and over.
std::string Digits(std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i)
        digits += static_cast<char>('0' + (i + 1) % 10);
    return digits;
}

struct SettingsCase {
    std::string label;
    std::function<std::string()> file;
    std::string counter; // what the lookup of hit/counter (default "1.50") gives
    Rates rates;
    std::string failure; // the full message ReadCorrectionSettings fails with; empty: none
};

std::vector<SettingsCase> SettingsCases() {
    // A value of 5,000 bytes whose only digits come after the 2047 that the lookup returns.
    const std::string lateDigits = std::string(2046, 'x') + "1.50" + std::string(5000 - 2050, 'x');
    Rates stopsAtCounter{};
    stopsAtCounter[0] = 100;
    return {
        {"empty file", [] { return ""s; }, "1.50", kDefaultRates, ""},
        {"random bytes", [] { return RandomBytes(std::size_t{64} * 1024, 4, 0); }, "1.50", kDefaultRates, ""},
        // The file is as large as a settings file may be.
        {"line of 1 MB before the section",
         [] {
             const std::string section = "\r\n[hit]\r\ncounter=2.00\r\n";
             return std::string(kIniFileLimit - section.size(), '=') + section;
         },
         "2.00", DefaultsWithCounter(200), ""},
        {"value of 5,000 digits", [] { return "[hit]\r\ncounter=" + Digits(5000) + "\r\n"; }, Digits(2047),
         stopsAtCounter, NotAnInteger(Digits(2047))},
        {"value of 5,000 bytes, digits past the cut",
         [=] { return "[hit]\r\ncounter=" + lateDigits + "\r\n"; }, lateDigits.substr(0, 2047),
         DefaultsWithCounter(1), ""},
        {"undecodable bytes in a value", [] { return "[hit]\r\ncounter=\x80\xA0\xFD\xFE\xFF\r\n"s; },
         "\x80\xA0\xFD\xFE\xFF", DefaultsWithCounter(0), ""},
        {"lead byte at the end of the file", [] { return "[hit]\r\ncounter=2.00\x81"s; }, "2.00\x81",
         DefaultsWithCounter(200), ""},
    };
}

class HostileSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(HostileSettings, GiveTheCounterValueAndTheRates) {
    const SettingsCase& c = GetParam();
    const SavedGlobals saved;
    const TempDir dir;
    IniFileName = dir.write("zelkomo.ini", c.file());
    EXPECT_EQ(ReadIniString("hit", "counter", "1.50"), c.counter);
    CorrectionSettings.Normal = CorrectionSettings.AirHit[8] = 7; // stale values must not survive
    if (c.failure.empty()) {
        ReadCorrectionSettings();
    } else {
        try {
            ReadCorrectionSettings();
            ADD_FAILURE() << "no ConversionFailure";
        } catch (const ConversionFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), c.failure);
        }
    }
    EXPECT_EQ(RatesOf(CorrectionSettings), c.rates);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettings, ::testing::ValuesIn(SettingsCases()),
                         CaseName<SettingsCase>);

// --- Paths that are no readable file ----------------------------------------------------------------

enum class Entry { Missing, Directory, Fifo, DanglingLink, LinkLoop, DeviceLink, Unreadable };

struct PathCase {
    std::string label;
    Entry entry;
    bool fileExists; // what the file-existence test says
};

/// Makes path the entry; false when it cannot be made here.
bool MakeEntry(const std::string& path, Entry entry) {
    switch (entry) {
    case Entry::Missing:
        return true;
    case Entry::Directory:
        return std::filesystem::create_directory(PathOf(path));
#ifdef _WIN32
    default:
        return false;
#else
    case Entry::Fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Entry::DanglingLink:
        return ::symlink((path + ".gone").c_str(), path.c_str()) == 0;
    case Entry::LinkLoop:
        return ::symlink(path.c_str(), path.c_str()) == 0;
    case Entry::DeviceLink: // endless, if it were ever read
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case Entry::Unreadable:
        std::ofstream(path) << "[hit]\r\ncounter=2.00\r\n";
        return ::chmod(path.c_str(), 0) == 0;
#endif
    }
    return false;
}

#ifdef _WIN32
/// Why an entry cannot be made on Windows; nullptr when it can.
const char* NotOnWindows(Entry entry) {
    switch (entry) {
    case Entry::Fifo:
        return "Windows has no FIFOs among its files";
    case Entry::DanglingLink:
    case Entry::LinkLoop:
        return "making symbolic links needs a privilege on Windows";
    case Entry::DeviceLink:
        return "Windows has no /dev/zero";
    case Entry::Unreadable:
        return "Windows has no POSIX permissions";
    default:
        return nullptr;
    }
}
#endif

/// Runs body on a thread of its own. Should it block on a FIFO, a writer opens and closes the FIFO
/// to free it, so the test fails instead of hanging.
void WithoutBlocking(const std::string& fifo, const std::function<void()>& body) {
    std::future<void> done = std::async(std::launch::async, body);
    for (int poke = 0; done.wait_for(poke == 0 ? 5s : 100ms) == std::future_status::timeout; ++poke) {
        if (poke == 0)
            ADD_FAILURE() << "blocked on " << fifo;
#ifndef _WIN32
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
#endif
    }
    done.get();
}

class HostilePaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(HostilePaths, AreRefusedWithoutBlocking) {
    const PathCase& c = GetParam();
#ifdef _WIN32
    if (const char* reason = NotOnWindows(c.entry))
        GTEST_SKIP() << reason;
#else
    if (c.entry == Entry::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
#endif
    const SavedGlobals saved;
    const TempDir dir;
    const std::string path = dir.path("entry.txt");
    ASSERT_TRUE(MakeEntry(path, c.entry));
    ProgramDir = dir.dir();
    IniFileName = path;

    WithoutBlocking(path, [&] {
        ExpectFileOpenFailure(path);
        EXPECT_EQ(FileExists(path), c.fileExists);
        EXPECT_EQ(MoveTableExists("entry"), c.fileExists);
        LoadIniFile();
        EXPECT_EQ(ReadIniString("hit", "counter", "1.50"), "1.50");
        CorrectionSettings = CorrectionSettingsRec{};
        ReadCorrectionSettings();
        EXPECT_EQ(RatesOf(CorrectionSettings), kDefaultRates);
    });
}

INSTANTIATE_TEST_SUITE_P(Entries, HostilePaths,
                         ::testing::Values(PathCase{"missing", Entry::Missing, false},
                                           PathCase{"directory", Entry::Directory, false},
                                           PathCase{"fifo", Entry::Fifo, false},
                                           PathCase{"dangling link", Entry::DanglingLink, false},
                                           PathCase{"link loop", Entry::LinkLoop, false},
                                           PathCase{"link to /dev/zero", Entry::DeviceLink, false},
                                           PathCase{"unreadable", Entry::Unreadable, true}),
                         CaseName<PathCase>);

// A key that reaches into a subfolder names no move table, even with a file there.
TEST(HostileKeys, ReachNoTableOutsideTheProgramFolder) {
    const SavedGlobals saved;
    const TempDir dir;
    std::filesystem::create_directory(dir.path("sub"));
    dir.write("sub/abc.txt", "line\r\n");
    ProgramDir = dir.dir();
    std::vector<std::string_view> lines = {"sub/abc 副"sv, "./sub/ab"sv, "/etc/pas"sv};
#ifdef _WIN32
    // Windows takes "\" too: the byte 0x5C alone is that character in Shift-JIS as well.
    lines.insert(lines.end(), {"sub\\abc"sv, ".\\sub\\a"sv, "C:\\Win"sv});
#endif
    for (std::string_view line : lines) {
        SCOPED_TRACE(line);
        const std::string key = CharacterKey(line);
        EXPECT_FALSE(MoveTableExists(key));
    }
    EXPECT_TRUE(FileExists(MoveTablePath("sub/abc"))); // the file is there; the key may not reach it
}

} // namespace
