#include "data/DataDirectory.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace zelkomo;

namespace {

namespace fs = std::filesystem;

/// A folder layout under a temporary root; every path is relative to the root.
struct Layout {
    std::vector<std::string> files;
    std::vector<std::string> folders = {};
    std::vector<std::pair<std::string, std::string>> links = {}; // link, target
};

void build(const TempDir& root, const Layout& layout) {
    for (const std::string& folder : layout.folders)
        fs::create_directories(PathOf(root.path(folder)));
    for (const std::string& file : layout.files) {
        fs::create_directories(PathOf(root.path(file)).parent_path());
        root.write(file, "kaede   楓\r\n");
    }
    for (const auto& [link, target] : layout.links) {
        fs::create_directories(fs::path(root.path(link)).parent_path());
        fs::create_symlink(root.path(target), root.path(link));
    }
}

struct Case {
    const char* name;
    Layout layout;
    std::string own = "own/";
    std::vector<std::string> dataDirs = {"home", "usr/local/share", "usr/share"};
    std::string chosen;
};

TEST(ChooseDataDirectory, FirstFolderHoldingTheCharacterList) {
    const Case cases[] = {
        {.name = "own folder has it, so does the user's",
         .layout = {{"own/chr.txt", "home/zelkomo/chr.txt"}},
         .chosen = "own/"},
        {.name = "own folder has it, given without separator",
         .layout = {{"own/chr.txt"}},
         .own = "own",
         .chosen = "own"},
        {.name = "only the user's data folder",
         .layout = {{"home/zelkomo/chr.txt"}},
         .chosen = "home/zelkomo/"},
        {.name = "only the last system folder",
         .layout = {{"usr/share/zelkomo/chr.txt"}},
         .chosen = "usr/share/zelkomo/"},
        {.name = "user's before the system's",
         .layout = {{"home/zelkomo/chr.txt", "usr/local/share/zelkomo/chr.txt", "usr/share/zelkomo/chr.txt"}},
         .chosen = "home/zelkomo/"},
        {.name = "first system folder before the next",
         .layout = {{"usr/local/share/zelkomo/chr.txt", "usr/share/zelkomo/chr.txt"}},
         .chosen = "usr/local/share/zelkomo/"},
        {.name = "none has it", .layout = {{"own/zelkomo.ini", "own/kaede.txt"}}, .chosen = "own/"},
        {.name = "none has it, own given without separator", .layout = {}, .own = "own", .chosen = "own"},
        {.name = "no data folders at all",
         .layout = {{"home/zelkomo/chr.txt"}},
         .dataDirs = {},
         .chosen = "own/"},
        {.name = "own chr.txt is a folder",
         .layout = {.files = {"home/zelkomo/chr.txt"}, .folders = {"own/chr.txt"}},
         .chosen = "home/zelkomo/"},
        {.name = "user's chr.txt is a folder",
         .layout = {.files = {"usr/share/zelkomo/chr.txt"}, .folders = {"home/zelkomo/chr.txt"}},
         .chosen = "usr/share/zelkomo/"},
        {.name = "every chr.txt is a folder",
         .layout = {.files = {}, .folders = {"own/chr.txt", "home/zelkomo/chr.txt"}},
         .chosen = "own/"},
        {.name = "chr.txt straight in a data folder does not count",
         .layout = {{"home/chr.txt"}},
         .chosen = "own/"},
        {.name = "a zelkomo folder with other files only",
         .layout = {{"home/zelkomo/zelkomo.ini", "home/zelkomo/kaede.txt", "usr/share/zelkomo/chr.txt"}},
         .chosen = "usr/share/zelkomo/"},
        {.name = "a file named zelkomo instead of a folder",
         .layout = {{"home/zelkomo", "usr/share/zelkomo/chr.txt"}},
         .chosen = "usr/share/zelkomo/"},
        {.name = "data folder given with a separator",
         .layout = {{"home/zelkomo/chr.txt"}},
         .dataDirs = {"home/"},
         .chosen = "home/zelkomo/"},
        {.name = "chr.txt a link to a file",
         .layout = {.files = {"elsewhere/chr.txt"}, .links = {{"home/zelkomo/chr.txt", "elsewhere/chr.txt"}}},
         .chosen = "home/zelkomo/"},
        {.name = "chr.txt a dangling link",
         .layout = {.files = {"usr/share/zelkomo/chr.txt"}, .links = {{"home/zelkomo/chr.txt", "gone.txt"}}},
         .chosen = "usr/share/zelkomo/"},
        {.name = "zelkomo folder a link",
         .layout = {.files = {"elsewhere/chr.txt"},
                    .folders = {"home"},
                    .links = {{"home/zelkomo", "elsewhere"}}},
         .chosen = "home/zelkomo/"},
        {.name = "non-ASCII folder names",
         .layout = {{"データ/zelkomo/chr.txt"}},
         .own = "自分/",
         .dataDirs = {"データ"},
         .chosen = "データ/zelkomo/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        if (!c.layout.links.empty())
            continue; // making symbolic links needs a privilege on Windows
#endif
        const TempDir root;
        build(root, c.layout);
        std::vector<std::string> dataDirs;
        for (const std::string& dir : c.dataDirs)
            dataDirs.push_back(root.dir() + NativeSeparators(dir));
        EXPECT_EQ(ChooseDataDirectory(root.dir() + NativeSeparators(c.own), dataDirs),
                  root.dir() + NativeSeparators(c.chosen));
    }
}

/// Runs the test from inside root, so that a relative data folder would resolve to a folder there.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& dir) : m_saved(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(m_saved); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path m_saved;
};

TEST(ChooseDataDirectory, SkipsEmptyAndRelativeDataFolders) {
    const TempDir root;
    build(root, {{"rel/zelkomo/chr.txt", "zelkomo/chr.txt", "abs/zelkomo/chr.txt"}});
    const WorkingDirectory inRoot(root.dir());
    EXPECT_EQ(ChooseDataDirectory(root.dir() + "own/", {"", "rel", ".", root.dir() + "abs"}),
              root.dir() + NativeSeparators("abs/zelkomo/"));
    EXPECT_EQ(ChooseDataDirectory(root.dir() + "own/", {"rel", "./", ""}), root.dir() + "own/");
}

// The environment's bytes as they are: "データ" in Shift-JIS (83 66 81 5B 83 5E) is no UTF-8, and
// must reach the folder list unchanged on each route.
TEST(XdgDataDirectories, TakeTheEnvironmentsBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no XDG folders: the program finds its data through %APPDATA%";
#else
    const std::string sjis = "/tmp/\x83\x66\x81\x5B\x83\x5E";
    const std::string sjisAmong = "/opt:" + sjis + ":/usr/share";
    struct Case {
        const char* name;
        const char* dataHome;
        const char* dataDirs;
        const char* home;
        std::vector<std::string> dirs;
    };
    const Case cases[] = {
        {"all unset", nullptr, nullptr, nullptr, {"/.local/share", "/usr/local/share", "/usr/share"}},
        {"HOME only",
         nullptr,
         nullptr,
         "/home/kaede",
         {"/home/kaede/.local/share", "/usr/local/share", "/usr/share"}},
        {"empty ones count as unset",
         "",
         "",
         "/home/kaede",
         {"/home/kaede/.local/share", "/usr/local/share", "/usr/share"}},
        {"HOME in Shift-JIS",
         nullptr,
         nullptr,
         sjis.c_str(),
         {sjis + "/.local/share", "/usr/local/share", "/usr/share"}},
        {"XDG_DATA_HOME in Shift-JIS",
         sjis.c_str(),
         nullptr,
         "/home/kaede",
         {sjis, "/usr/local/share", "/usr/share"}},
        {"an XDG_DATA_DIRS entry in Shift-JIS",
         nullptr,
         sjisAmong.c_str(),
         "/h",
         {"/h/.local/share", "/opt", sjis, "/usr/share"}},
        {"empty entries left out", "/d", "::/a::/b:", "/h", {"/d", "/a", "/b"}},
        {"relative entries kept for the choice to skip",
         "rel",
         "also/rel:/abs",
         "/h",
         {"rel", "also/rel", "/abs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XdgDataDirectories(c.dataHome, c.dataDirs, c.home), c.dirs);
    }
#endif
}

#ifndef _WIN32
/// Sets an environment variable for the life of the object, and puts the old value back.
class SavedVariable {
public:
    SavedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~SavedVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A data folder named in Shift-JIS is found by its bytes from the environment on every route, and
// the folder chosen is that folder, byte for byte.
#endif

TEST(XdgDataDirectories, LeadToAFolderNamedInShiftJis) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names folders in UTF-16, not in bytes, and finds its data through %APPDATA%; "
                    "windows_files_test.cpp reads it from a folder of a Japanese name";
#else
    const TempDir root;
    const std::string sjis = root.dir() + "\x83\x66\x81\x5B\x83\x5E"; // データ
    ASSERT_EQ(::mkdir(sjis.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((sjis + "/zelkomo").c_str(), 0755), 0);
    root.write(sjis.substr(root.dir().size()) + "/zelkomo/chr.txt", "kaede   楓\r\n");
    ASSERT_EQ(::mkdir((sjis + "/.local").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(sjis.c_str(), (sjis + "/.local/share").c_str()), 0);
    const std::string own = root.dir() + "own/";
    struct Route {
        const char* variable;
        std::string value;
    };
    const Route routes[] = {
        {"XDG_DATA_HOME", sjis},
        {"XDG_DATA_DIRS", "/nonexistent:" + sjis},
        {"HOME", sjis},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.variable);
        const SavedVariable home("HOME", "/nonexistent");
        const SavedVariable dataHome("XDG_DATA_HOME", "");
        const SavedVariable dataDirs("XDG_DATA_DIRS", "/nonexistent");
        const SavedVariable chosen(route.variable, route.value);
        EXPECT_EQ(ChooseDataDirectory(own, XdgDataDirectories()), std::string(route.variable) == "HOME"
                                                                      ? sjis + "/.local/share/zelkomo/"
                                                                      : sjis + "/zelkomo/");
    }
#endif
}

} // namespace
