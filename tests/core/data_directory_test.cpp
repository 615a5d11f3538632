#include "data/DataDirectory.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
