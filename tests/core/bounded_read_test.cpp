// Reads with a size limit, the messages that name a file and its limit, the settings file read once,
// and the program's own folder found by its bytes.
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

#include "LineStrings.h"
#include "SavedGlobals.h"
#include "TempDir.h"

#include "ProfileReference.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zelkomo;
using namespace std::literals;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
#ifndef _WIN32
const char* const kStreamingFile = "/proc/self/pagemap"; // says it holds 0 bytes and streams on
#endif

const std::string kUndecodable = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

struct BoundedCase {
    const char* label;
    std::string file;
    std::size_t limit;
    ReadResult result;
};

TEST(ReadFileBounded, StopsPastTheLimit) {
    const BoundedCase cases[] = {
        {"ten bytes, limit 9", "0123456789", 9, ReadResult::TooLarge},
        {"ten bytes, limit 10", "0123456789", 10, ReadResult::Read},
        {"ten bytes, limit 11", "0123456789", 11, ReadResult::Read},
        {"empty, limit 0", "", 0, ReadResult::Read},
        {"one byte, limit 0", "x", 0, ReadResult::TooLarge},
        {"two buffers and one byte, limit one byte less", std::string(2 * 65536 + 1, 'y'),
         std::size_t{2} * 65536, ReadResult::TooLarge},
    };
    const TempDir dir;
    for (const BoundedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("file.txt", c.file);
        std::string bytes = "stale";
        EXPECT_EQ(ReadFileBounded(path, c.limit, bytes), c.result);
        EXPECT_EQ(bytes, c.result == ReadResult::Read ? c.file : "");
    }
    std::string bytes = "stale";
    EXPECT_EQ(ReadFileBounded(dir.path("missing.txt"), 100, bytes), ReadResult::CannotOpen);
    EXPECT_EQ(ReadFileBounded(dir.dir(), 100, bytes), ReadResult::CannotOpen);
    EXPECT_EQ(bytes, "");
}

// A file that reports no size and never ends, and a sparse one that reports a terabyte: both are
// refused once the limit is passed. An odd limit must not make the last read an odd size, which
// such a file refuses.
TEST(ReadFileBounded, RefusesFilesLargerThanTheyLook) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /proc and no symbolic links without a privilege; "
                    "windows_files_test.cpp reads a sparse file of a terabyte there";
#else
    const TempDir dir;
    const std::string link = dir.path("chr.txt");
    ASSERT_EQ(::symlink(kStreamingFile, link.c_str()), 0);
    const std::string sparse = dir.write("sparse.txt", "head\r\n");
    if (::truncate(sparse.c_str(), static_cast<off_t>(kMiB * kMiB)) != 0)
        GTEST_SKIP() << "no sparse files of a terabyte here";
    for (const std::size_t limit : {std::size_t(1000), kMiB + 1, kDataFileLimit}) {
        SCOPED_TRACE(limit);
        std::string bytes;
        EXPECT_EQ(ReadFileBounded(link, limit, bytes), ReadResult::TooLarge);
        EXPECT_EQ(ReadFileBounded(sparse, limit, bytes), ReadResult::TooLarge);
        EXPECT_TRUE(bytes.empty());
    }
#endif
}

TEST(LoadLines, RefusesAFileOverItsLimitNamingTheFileAndTheLimit) {
    const TempDir dir;
    const std::string path = dir.write("kaede.txt", "line 1\r\nline 2\r\n");
    EXPECT_EQ(Strings(LoadLines(path, 16)), (std::vector<std::string>{"line 1", "line 2"}));
    try {
        LoadLines(path, 15);
        ADD_FAILURE() << "no FileTooLargeFailure";
    } catch (const FileTooLargeFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), "ﾌｧｲﾙ " + path + " は上限の 15 バイトを超えるため開けません");
        EXPECT_EQ(failure.path(), path);
        EXPECT_EQ(failure.limit(), 15u);
    }
    std::filesystem::resize_file(PathOf(path), kDataFileLimit + 1);
    try {
        LoadLines(path);
        ADD_FAILURE() << "no FileTooLargeFailure";
    } catch (const FileTooLargeFailure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "ﾌｧｲﾙ " + path + " は上限の 64 MiB（67,108,864 バイト）を超えるため開けません");
    }
}

// The line limit counts lines as the cut makes them: a final break or a CR LF adds none, an empty
// line between two breaks counts.
TEST(LoadLines, RefusesAFileOfMoreLinesThanItsLimitNamingTheFileAndTheLimit) {
    struct Case {
        std::string_view label;
        std::string_view file;
        std::size_t lines; // 0: refused
    };
    const Case cases[] = {
        {"three lines, a final break", "a\r\nb\r\nc\r\n", 3},
        {"three lines, none after the last", "a\rb\nc", 3},
        {"three empty lines", "\n\r\n\r", 3},
        {"four lines", "a\r\nb\r\nc\r\nd", 0},
        {"four empty lines", "\n\n\n\n", 0},
        {"a fourth line after a NUL is not read", "a\nb\nc\n\0d\n"sv, 3},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("kaede.txt", c.file);
        if (c.lines > 0) {
            EXPECT_EQ(LoadLines(path, kDataFileLimit, 3).size(), c.lines);
            continue;
        }
        try {
            LoadLines(path, kDataFileLimit, 3);
            ADD_FAILURE() << "no TooManyLinesFailure";
        } catch (const TooManyLinesFailure& failure) {
            EXPECT_EQ(std::string(failure.what()), "ﾌｧｲﾙ " + path + " は上限の 3 行を超えるため開けません");
            EXPECT_EQ(failure.path(), path);
            EXPECT_EQ(failure.limit(), 3u);
        }
    }
}

// A file within its bytes can still hold tens of millions of lines: it is refused at the limit of
// lines, before they cost memory; one at the limit loads, its lines held in little more than their
// bytes.
TEST(LoadLines, TakesAMillionLinesAndNoMore) {
    const TempDir dir;
    std::string atLimit;
    for (std::size_t i = 0; i < kDataLineLimit; ++i)
        atLimit += i % 2 == 0 ? "a\n" : "\r\n";
    const LineList lines = LoadLines(dir.write("limit.txt", atLimit));
    ASSERT_EQ(lines.size(), kDataLineLimit);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[kDataLineLimit - 2], "a");
    EXPECT_EQ(lines[kDataLineLimit - 1], "");
    // A string a line would take 32 bytes a line whatever its length.
    EXPECT_LT(lines.memoryBytes(), kDataLineLimit * 8);

    std::string oneByteLines;
    for (std::size_t i = 0; i < kDataFileLimit / 2; ++i)
        oneByteLines += "a\n";
    struct Case {
        std::string label;
        std::string file;
    };
    const Case over[] = {
        {"one line more", atLimit + "b"},
        {"64 MiB of line breaks", std::string(kDataFileLimit, '\n')},
        {"64 MiB of one-byte lines", oneByteLines},
    };
    for (const Case& c : over) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.write("over.txt", c.file);
        try {
            LoadLines(path);
            ADD_FAILURE() << "no TooManyLinesFailure";
        } catch (const TooManyLinesFailure& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "ﾌｧｲﾙ " + path + " は上限の 1,000,000 行を超えるため開けません");
        }
    }
}

TEST(Messages, ShowTheLimitAndThePathDecoded) {
    EXPECT_EQ(SizeLimitText(kDataFileLimit), "64 MiB（67,108,864 バイト）");
    EXPECT_EQ(SizeLimitText(kIniFileLimit), "1 MiB（1,048,576 バイト）");
    EXPECT_EQ(SizeLimitText(kMiB + 1), "1,048,577 バイト");
    EXPECT_EQ(SizeLimitText(999), "999 バイト");
    EXPECT_EQ(SizeLimitText(0), "0 バイト");
    EXPECT_EQ(
        SettingsFileIgnoredMessage("/opt/z/zelkomo.ini", kIniFileLimit),
        "設定ファイル /opt/z/zelkomo.ini は上限の 1 MiB（1,048,576 バイト）を超えるため読み込みませんでした。"
        "補正値は既定値を使います");

    // "ゼルコモ" in Shift-JIS: no byte of it forms UTF-8 but "[" (5B) and "R" (52).
    const std::string folder = "/tmp/\x83\x5B\x83\x8B\x83\x52\x83\x82";
    const std::string shown = "/tmp/" + kUndecodable + "[" + kUndecodable + kUndecodable + kUndecodable +
                              "R" + kUndecodable + kUndecodable;
    EXPECT_EQ(DisplayPath(folder), shown);
    const FileOpenFailure open(folder + "/chr.txt");
    EXPECT_EQ(std::string(open.what()), "ﾌｧｲﾙ " + shown + "/chr.txt は開けません");
    EXPECT_EQ(open.path(), folder + "/chr.txt");
    EXPECT_EQ(std::string(FileTooLargeFailure(folder + "/a.txt", 10).what()),
              "ﾌｧｲﾙ " + shown + "/a.txt は上限の 10 バイトを超えるため開けません");
    EXPECT_EQ(
        SettingsFileIgnoredMessage(folder + "/zelkomo.ini", 10),
        "設定ファイル " + shown +
            "/zelkomo.ini は上限の 10 バイトを超えるため読み込みませんでした。補正値は既定値を使います");

    struct Case {
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"/opt/zelkomo/", "/opt/zelkomo/"},
        {"/home/楓/ゼルコモ/", "/home/楓/ゼルコモ/"},
        {"/a\xE3\x81/", "/a" + kUndecodable + "/"},                                   // a sequence cut short
        {"/a\xC0\xAF/", "/a" + kUndecodable + kUndecodable + "/"},                    // an overlong "/"
        {"/a\xED\xA0\x80/", "/a" + kUndecodable + kUndecodable + kUndecodable + "/"}, // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayPath(c.path), c.shown) << c.path;
}

// --- The settings file, read once --------------------------------------------------------------------

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedIniFileName = IniFileName;
        m_savedSettings = CorrectionSettings;
        IniFileName = m_dir.path("zelkomo.ini");
    }
    void TearDown() override {
        IniFileName = m_savedIniFileName;
        CorrectionSettings = m_savedSettings;
    }
    std::string write(std::string_view bytes) { return m_dir.write("zelkomo.ini", bytes); }
    const TempDir& dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::string m_savedIniFileName;
    CorrectionSettingsRec m_savedSettings;
};

TEST_F(SettingsFileTest, AFileOverItsLimitIsIgnored) {
    const std::string section = "[hit]\r\ncounter=2.00\r\n";
    struct Case {
        const char* label;
        std::size_t size; // 0: no file
        SettingsFileState state;
        int32_t counter;
    };
    const Case cases[] = {
        {"no file", 0, SettingsFileState::Unreadable, 150},
        {"at the limit", kIniFileLimit, SettingsFileState::Read, 200},
        {"one byte over", kIniFileLimit + 1, SettingsFileState::TooLarge, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove(IniFileName.c_str());
        if (c.size > 0)
            write(section + std::string(c.size - section.size(), ' '));
        CorrectionSettings.Counter = CorrectionSettings.AirHit[8] = 7;
        EXPECT_EQ(ReadCorrectionSettings(), c.state);
        EXPECT_EQ(CorrectionSettings.Counter, c.counter);
        EXPECT_EQ(CorrectionSettings.AirHit[8], 20);
    }
#ifndef _WIN32 // no /proc on Windows
    ASSERT_EQ(::symlink(kStreamingFile, dir().path("streaming.ini").c_str()), 0);
    IniFileName = dir().path("streaming.ini");
    EXPECT_EQ(ReadCorrectionSettings(), SettingsFileState::TooLarge);
    EXPECT_EQ(CorrectionSettings.Counter, 150);
    EXPECT_EQ(reference::ReadProfileString(IniFileName, "hit", "counter", "1.50"), "1.50");
#endif
}

// The lookups after start-up use the copy read then, not the file as it is now; another file name
// is read anew.
TEST_F(SettingsFileTest, KeysAreLookedUpInTheCopyReadAtStartUp) {
    write("[hit]\r\ncounter=2.00\r\n[airhit]\r\nhit1=0.90\r\n");
    EXPECT_EQ(ReadCorrectionSettings(), SettingsFileState::Read);
    write("[hit]\r\ncounter=3.00\r\n");
    EXPECT_EQ(ReadIniString("hit", "counter", "1.50"), "2.00");
    EXPECT_EQ(ReadIniString("airhit", "hit1", "0.80"), "0.90");
    EXPECT_EQ(ReadIniString("airhit", "hit2", "0.80"), "0.80");
    EXPECT_EQ(reference::ReadProfileString(IniFileName, "hit", "counter", "1.50"), "3.00");

    IniFileName = dir().write("other.ini", "[hit]\r\ncounter=4.00\r\n");
    EXPECT_EQ(ReadIniString("hit", "counter", "1.50"), "4.00");
    EXPECT_EQ(ReadIniString("airhit", "hit1", "0.80"), "0.80");
}

TEST(LookUpProfileString, LooksUpTheTextAsTheFileLookupDoes) {
    const SavedGlobals saved;
    const std::string utf16 = "\xFF\xFE[\0h\0i\0t\0]\0\r\0\n\0c\0=\0B0\x30\0"s; // "[hit]\r\nc=あ0"
    const std::string text = ProfileText(utf16);
    EXPECT_EQ(text, "[hit]\r\nc=\x82\xA0"
                    "0");
    EXPECT_EQ(LookUpProfileString(text, "HIT", " c ", "d"), "\x82\xA0"
                                                            "0");
    EXPECT_EQ(LookUpProfileString("[hit]\r\n;c=1\r\n[hit]\r\nc=2\r\n", "hit", "c", "d  "), "d");
    EXPECT_EQ(ProfileText("\xFF"), "\xFF");
    const TempDir dir;
    const std::string path = dir.write("zelkomo.ini", utf16);
    IniFileName = path;
    ASSERT_EQ(LoadIniFile(), SettingsFileState::Read);
    EXPECT_EQ(ReadIniString("HIT", " c ", "d"), LookUpProfileString(text, "HIT", " c ", "d"));
}

// --- The program's own folder ------------------------------------------------------------------------

#ifndef _WIN32

/// Runs the program at name inside the folder open as dirFd, started as "./name" from that folder
/// with argv[0] invokedAs ("./name" when null); its output.
std::string runFrom(int dirFd, const char* name, const char* invokedAs = nullptr) {
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const std::string program = "./"s + name;
        if (::fchdir(dirFd) == 0)
            ::execl(program.c_str(), invokedAs ? invokedAs : program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

std::string programBytes() {
    std::ifstream file(SHOW_PROGRAM_DIR, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

#endif

TEST(ExecutableDirectory, FindsTheProgramsFolderByItsBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names files in UTF-16, not in bytes, and has no fork; "
                    "windows_files_test.cpp runs the program from folders of Japanese and long names";
#else
    const std::string program = programBytes();
    ASSERT_FALSE(program.empty());
    struct Case {
        const char* label;
        std::vector<std::string> folders;
    };
    // Past PATH_MAX the kernel gives no path: the working folder and argv[0] make it.
    const Case cases[] = {
        {"Shift-JIS name", {"\x83\x5B\x83\x8B\x83\x52\x83\x82"}},
        {"name that is no text at all", {"a\x80\xFF\x01 b"}},
        {"path of over 4,096 bytes", std::vector<std::string>(20, std::string(250, 'd'))},
    };
    const TempDir root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FolderChain chain(root.dir(), c.folders);
        ASSERT_TRUE(chain.complete());
        ASSERT_TRUE(chain.write("show_program_dir", program, 0755));
        ASSERT_TRUE(chain.write("chr.txt", "kaede   \x8A\x9E\r\n", 0644));
        EXPECT_EQ(runFrom(chain.last(), "show_program_dir"), chain.path() + "/\nkaede   \x8A\x9E\n");
    }
#endif
}

// Past PATH_MAX, argv[0] gives the folder only when it names the program that runs: a name alone is
// one in the working folder; a name of another file gives no folder, and no files are read from it.
// The folder found is a full path, as messages name it.
TEST(ExecutableDirectory, PastPathMaxTakesArgv0OnlyWhenItNamesTheProgram) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives the program's path at any length";
#else
    const std::string program = programBytes();
    ASSERT_FALSE(program.empty());
    const TempDir root;
    FolderChain chain(root.dir(), std::vector<std::string>(20, std::string(250, 'd')));
    ASSERT_TRUE(chain.complete());
    ASSERT_TRUE(chain.write("show_program_dir", program, 0755));
    ASSERT_TRUE(chain.write("other", program, 0755)); // the same bytes, another file
    ASSERT_TRUE(chain.write("chr.txt", "kaede   \x8A\x9E\r\n"));
    struct Case {
        const char* invokedAs;
        bool found; // false: no folder, and then no file of the program's folder is read
    };
    const Case cases[] = {
        {"./show_program_dir", true},
        {"show_program_dir", true},
        {"./other", false},
        {"gone/show_program_dir", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invokedAs);
        const std::string output = runFrom(chain.last(), "show_program_dir", c.invokedAs);
        const std::size_t firstLine = output.find('\n');
        EXPECT_EQ(output.substr(0, firstLine), c.found ? chain.path() + "/" : "");
        if (c.found)
            EXPECT_EQ(output.substr(firstLine + 1), "kaede   \x8A\x9E\n");
        else
            EXPECT_EQ(output.find("kaede"), std::string::npos);
    }
#endif
}

// argv[0] counts only when the link cannot be read.
TEST(ExecutableDirectory, IgnoresArgv0WhenTheLinkReads) {
    EXPECT_EQ(DirectoryOf(ExecutableDirectory("ignored/when/the/link/reads")), ExecutableDirectory());
    EXPECT_EQ(ExecutableDirectory().back(), kPathSeparator);
}

} // namespace
