// Files in folders deeper than one path the system takes (PATH_MAX): the settings file, the
// character list, the move tables and their rules are read there as anywhere, and a settings file
// whose path the system cannot take at all is told apart from a missing one.
#include "data/DataDirectory.h"
#include "data/FileRead.h"
#include "data/MoveData.h"
#include "data/MoveTableFolder.h"
#include "data/Unitini.h"

#include "LineStrings.h"
#include "SavedGlobals.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "FolderChain.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <memory>
#include <string>
#include <vector>

using namespace zelkomo;

namespace {

#ifndef _WIN32

constexpr std::size_t kLongestPath = PATH_MAX - 1; // the longest path one call takes

// A tiny settings file in Shift-JIS: a comment "; 補正値" and two rates that are not the defaults.
const std::string kSettings =
    "; \x95\xE2\x90\xB3\x92\x6C\r\n[hit]\r\ncounter=1.75\r\n[airhit]\r\nhit8=0.33\r\n";
const std::string kIni = "/zelkomo.ini";

/// True when the system alone refuses path as too long, so that only a walk can reach it.
bool systemRefuses(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == ENAMETOOLONG;
}

/// path with every separator doubled, which names the same file.
std::string doubledSeparators(const std::string& path) {
    std::string doubled;
    for (const char byte : path)
        doubled += byte == '/' ? std::string("//") : std::string(1, byte);
    return doubled;
}

#endif

/// Each test in a temporary folder of its own, the program-wide values put back after it.
class LongPaths : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "Windows has no PATH_MAX; windows_files_test.cpp reads paths past its old limit";
#endif
    }
#ifndef _WIN32
    /// A chain of folders in the temporary folder, the last one's path length bytes long once tail
    /// bytes are added.
    std::unique_ptr<FolderChain> chainOf(std::size_t length, std::size_t tail = 0) const {
        return std::make_unique<FolderChain>(m_root.dir(),
                                             FolderNamesForLength(m_root.dir().size() - 1, tail, length));
    }
    const TempDir& root() const {
        return m_root;
    }
#endif

private:
    const SavedGlobals m_saved;
    const TempDir m_root;
};

// The settings file is read at every length of its path, on both sides of the longest path one call
// of the system takes, and past it by several times.
TEST_F(LongPaths, TheSettingsFileIsReadAtAnyLength) {
#ifndef _WIN32
    const std::size_t lengths[] = {kLongestPath - 1, kLongestPath, kLongestPath + 1, kLongestPath + 2,
                                   3 * kLongestPath};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        const std::unique_ptr<FolderChain> chain = chainOf(length, kIni.size());
        ASSERT_TRUE(chain->complete());
        ASSERT_TRUE(chain->write("zelkomo.ini", kSettings));
        IniFileName = chain->path() + kIni;
        ASSERT_EQ(IniFileName.size(), length);
        EXPECT_EQ(systemRefuses(IniFileName), length > kLongestPath);

        CorrectionSettings = CorrectionSettingsRec{};
        EXPECT_EQ(ReadCorrectionSettings(), SettingsFileState::Read);
        EXPECT_EQ(CorrectionSettings.Counter, 175);
        EXPECT_EQ(CorrectionSettings.AirHit[8], 33);
        EXPECT_EQ(CorrectionSettings.Normal, 100); // a key the file lacks keeps its default

        IniFileName = doubledSeparators(IniFileName);
        CorrectionSettings = CorrectionSettingsRec{};
        EXPECT_EQ(ReadCorrectionSettings(), SettingsFileState::Read);
        EXPECT_EQ(CorrectionSettings.Counter, 175);
    }
#endif
}

// From a folder of 4,090 bytes, whose own path the system takes but not the paths of its files, every
// file the program reads is found and read.
TEST_F(LongPaths, TheDataFilesOfADeepFolderAreRead) {
#ifndef _WIN32
    const std::unique_ptr<FolderChain> chain = chainOf(4090);
    ASSERT_TRUE(chain->complete());
    const std::string kaede = "kaede   \x95\x96"; // "kaede   楓"
    const std::string table = "\x91\xAB\x95\xA5\x82\xA2       20\r\n";
    ASSERT_TRUE(chain->write("chr.txt", kaede + "\r\n"));
    ASSERT_TRUE(chain->write("kaede.txt", table));
    ASSERT_TRUE(chain->write("kaede.link.txt", "x"));
    ASSERT_EQ(::symlinkat("kaede.txt", chain->last(), "linked.txt"), 0);
    const std::string dir = chain->path() + "/";
    for (const char* file : {"chr.txt", "kaede.txt", "kaede.link.txt", "linked.txt"})
        ASSERT_TRUE(systemRefuses(dir + file)) << file;

    EXPECT_EQ(ChooseDataDirectory(dir, {}), dir);
    ProgramDir = dir;
    EXPECT_EQ(Strings(LoadLines(dir + "chr.txt")), std::vector<std::string>{kaede});
    EXPECT_TRUE(MoveTableExists("kaede"));
    EXPECT_TRUE(MoveTableExists("linked"));
    EXPECT_FALSE(MoveTableExists("absent"));
    EXPECT_EQ(Strings(LoadLines(MoveTablePath("kaede"))),
              std::vector<std::string>{table.substr(0, table.size() - 2)});
    EXPECT_TRUE(RulesFileExists("kaede"));
    const MoveTableFolder folder(dir);
    for (const char* key : {"kaede", "linked"})
        EXPECT_TRUE(folder.holds(key)) << key;
    EXPECT_FALSE(folder.holds("absent"));
    EXPECT_TRUE(folder.holdsRules("kaede"));

    EXPECT_EQ(WhyCannotOpen(dir), OpenFailure::Folder);
    EXPECT_EQ(WhyCannotOpen(dir + "absent.txt"), OpenFailure::Missing);
    ::unlinkat(chain->last(), "linked.txt", 0);
#endif
}

// A settings file that cannot be read keeps every default; one whose path the system cannot take
// even a part at a time says so, apart from a missing one.
TEST_F(LongPaths, ASettingsFileThatCannotBeReadSaysWhy) {
#ifndef _WIN32
    const std::unique_ptr<FolderChain> chain = chainOf(4085);
    ASSERT_TRUE(chain->complete());
    ASSERT_TRUE(chain->write("unreadable.ini", kSettings, 0));
    const std::string deep = chain->path() + "/";
    const std::string nameTooLong(NAME_MAX + 1, 'n');
    struct Case {
        const char* label;
        std::string path;
        SettingsFileState state;
        OpenFailure why;
    };
    const Case cases[] = {
        {"a name too long in a short path", root().dir() + nameTooLong + kIni, SettingsFileState::PathTooLong,
         OpenFailure::TooLong},
        {"a name too long past PATH_MAX", deep + nameTooLong + kIni, SettingsFileState::PathTooLong,
         OpenFailure::TooLong},
        {"missing past PATH_MAX", deep + "zelkomo.ini", SettingsFileState::Unreadable, OpenFailure::Missing},
        {"a folder missing on the way",
         root().dir() + "gone" + deep.substr(root().dir().size() - 1) + "zelkomo.ini",
         SettingsFileState::Unreadable, OpenFailure::Missing},
        {"no right to read it", deep + "unreadable.ini", SettingsFileState::Unreadable, OpenFailure::Denied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.why == OpenFailure::Denied && ::geteuid() == 0)
            continue; // root reads any file
        IniFileName = c.path;
        CorrectionSettings = CorrectionSettingsRec{};
        EXPECT_EQ(ReadCorrectionSettings(), c.state);
        EXPECT_EQ(CorrectionSettings.Counter, 150);
        EXPECT_EQ(CorrectionSettings.AirHit[8], 20);
        EXPECT_EQ(WhyCannotOpen(c.path), c.why);
    }
#endif
}

} // namespace
