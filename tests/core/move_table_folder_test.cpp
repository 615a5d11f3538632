#include "data/ComboRules.h"
#include "data/MoveData.h"
#include "data/MoveTableFolder.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include "SavedGlobals.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace zelkomo;

namespace {

// The folder's listing answers as a look-up of each table would.
TEST(MoveTableFolder, HoldsTheRulesFilesRulesFileExistsFinds) {
    const SavedGlobals saved;
    const TempDir dir;
    dir.write("kaede.txt", "x");
    dir.write("kaede.link.txt", "x");
    dir.write("椿.link.txt", "x");
    dir.write("Upper.LINK.TXT", "x");
    dir.write("only.txt", "x");
    std::filesystem::create_directory(dir.path("folder.link.txt"));
    const MoveTableFolder folder(dir.dir());
    ProgramDir = dir.dir();
    const std::string keys[] = {"kaede",  Utf8ToShiftJis("椿"), "Upper", "upper", "only", "folder",
                                "absent", "kaede.link"};
    int held = 0;
    for (const std::string& key : keys) {
        SCOPED_TRACE(ShiftJisToUtf8(key));
        EXPECT_EQ(folder.holdsRules(key), RulesFileExists(key));
        held += folder.holdsRules(key) ? 1 : 0;
    }
#ifdef _WIN32
    EXPECT_EQ(held, 4); // kaede, 椿, and Upper and upper, which find Upper.LINK.TXT there
#else
    EXPECT_EQ(held, 2); // kaede and 椿
#endif
    // A rules file is no move table of its own key.
    EXPECT_FALSE(folder.holds("only.link"));
    EXPECT_EQ(RulesFilePath("kaede"), dir.dir() + "kaede.link.txt");
}

TEST(MoveTableFolder, HoldsTheKeysMoveTableExistsFinds) {
    const SavedGlobals saved;
    const TempDir dir;
    namespace fs = std::filesystem;
    dir.write("kaede.txt", "x");
    dir.write("椿.txt", "x"); // the decoded key names the file
    dir.write(".txt", "x");   // the table of an empty key
    dir.write("noext", "x");
    dir.write("Upper.TXT", "x");
    fs::create_directory(dir.path("folder.txt"));
#ifndef _WIN32 // symbolic links need a privilege there
    fs::create_symlink(dir.path("kaede.txt"), dir.path("link.txt"));
    fs::create_symlink(dir.path("none"), dir.path("dangling.txt"));
    fs::create_symlink(dir.path("folder.txt"), dir.path("dirlink.txt"));
#endif
    fs::create_directory(dir.path("sub"));
    dir.write("sub/inner.txt", "x");

    const MoveTableFolder folder(dir.dir());
    ProgramDir = dir.dir();
    const std::string keys[] = {
        "kaede", Utf8ToShiftJis("椿"), "",        "noext",     "Upper", "upper",  "folder",
        "link",  "dangling",           "dirlink", "sub/inner", "inner", "absent", "kaede\x83"};
    int held = 0;
    for (const std::string& key : keys) {
        SCOPED_TRACE(ShiftJisToUtf8(key));
        EXPECT_EQ(folder.holds(key), MoveTableExists(key));
        held += folder.holds(key) ? 1 : 0;
    }
#ifdef _WIN32
    EXPECT_EQ(held, 5); // kaede, 椿, the empty key, and Upper and upper, which find Upper.TXT there
#else
    EXPECT_EQ(held, 4); // kaede, 椿, the empty key and the link
#endif

    EXPECT_FALSE(MoveTableFolder(dir.path("missing")).holds("kaede"));
    // Without its trailing separator the folder lists the same.
    const std::string withSeparator = dir.dir();
    const MoveTableFolder unseparated(withSeparator.substr(0, withSeparator.size() - 1));
    EXPECT_TRUE(unseparated.holds("kaede"));
#ifndef _WIN32
    EXPECT_TRUE(unseparated.holds("link"));
#endif
}

} // namespace
