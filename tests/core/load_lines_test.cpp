/*
 * Checks how the bytes of a file are cut into lines, and which paths count as a file. The cutting
 * cases are written to a temporary file and read back through LoadLines. The other tests set a
 * folder beside missing names, since a path that exists need not be a readable file.
 */
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/MoveData.h"

#include "FileOpenCheck.h"
#include "LineStrings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace zelkomo;
using namespace std::literals;

namespace {

using Lines = std::vector<std::string>;

// CR LF is one break, and any other CR or LF is a break of its own. A break ends a line and does
// not open another, so a final one adds no empty line.
TEST(LoadLines, CutsAtEveryKindOfBreak) {
    struct Case {
        std::string_view label;
        std::string_view file;
        Lines lines;
    };
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"last line without a break", "a\r\nb", {"a", "b"}},
        {"empty file", "", {}},
        {"one break", "\r\n", {""}},
        {"empty lines kept", "\r\n\r\na\n\nb\r\r", {"", "", "a", "", "b", ""}},
        {"blanks and Shift-JIS kept", "  \x95\x5C \t\r\n", {"  \x95\x5C \t"}},
        {"NUL ends the text", "a\r\nb\0c\r\nd\r\n"sv, {"a", "b"}},
        {"NUL after a break", "a\r\n\0b"sv, {"a"}},
        {"NUL first", "\0a\r\n"sv, {}},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Strings(LoadLines(dir.write("moves.txt", c.file))), c.lines);
    }
}

TEST(LoadLines, FileThatCannotBeOpenedFailsWithItsFullPath) {
    const TempDir dir;
    std::filesystem::create_directory(dir.path("ryu.txt"));
    // Only ryu.txt exists, as a folder; the other two names are missing.
    for (const std::string& path : {dir.path("chr.txt"), dir.path("ryu.txt"), dir.path("リュウ.txt")}) {
        SCOPED_TRACE(path);
        ExpectFileOpenFailure(path);
    }
}

TEST(FileExists, OnlyForARegularFile) {
    const TempDir dir;
    EXPECT_TRUE(FileExists(dir.write("ryu.txt", "")));
    EXPECT_FALSE(FileExists(dir.path("ken.txt")));
    std::filesystem::create_directory(dir.path("dir.txt"));
    EXPECT_FALSE(FileExists(dir.path("dir.txt")));
}

} // namespace
