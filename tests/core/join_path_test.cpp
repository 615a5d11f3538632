#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

#include "SavedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace zelkomo;

namespace {

TEST(JoinPath, AddsOneSeparatorUnlessDirEndsWithOne) {
    struct Case {
        std::string_view dir;
        std::string_view joined;
    };
    const Case cases[] = {
        {"/opt/zelkomo/", "/opt/zelkomo/chr.txt"},
        {"/opt/zelkomo", "/opt/zelkomo/chr.txt"},
        {"/", "/chr.txt"},
        {"rel", "rel/chr.txt"},
        // "表" ends in the byte 0x5C: a whole character, not a separator of any kind.
        {"/d/\x95\x5C", "/d/\x95\x5C/chr.txt"},
        {"/d/\x95\x5C/", "/d/\x95\x5C/chr.txt"},
        // The paths of this machine are UTF-8: "チ" (E3 83 81) before the separator hides nothing.
        {"/opt/チ/", "/opt/チ/chr.txt"},
        // The pairs are counted from the start: "\x81\x81" is one character, the "/" after it is its own.
        {"/d\x81\x81/", "/d\x81\x81/chr.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dir '" << c.dir << "'");
        EXPECT_EQ(JoinPath(c.dir, "chr.txt"), c.joined);
    }
}

TEST(DirectoryOf, CutsAfterTheLastSeparatorOfAPathOfThisMachine) {
    EXPECT_EQ(DirectoryOf("/opt/zelkomo/zelkomo"), "/opt/zelkomo/");
    EXPECT_EQ(DirectoryOf("zelkomo"), "");
    // Names here are UTF-8: the last byte of "チ" (E3 83 81) is no lead byte that could hide the "/".
    EXPECT_EQ(DirectoryOf("/opt/チ/zelkomo"), "/opt/チ/");
}

class MoveTablePathTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramDir = "/opt/zelkomo/"; }

private:
    const SavedGlobals m_saved;
};

TEST_F(MoveTablePathTest, NamesTheKeyFileInProgramDir) {
    EXPECT_EQ(MoveTablePath("ryu"), "/opt/zelkomo/ryu.txt");
}

TEST_F(MoveTablePathTest, DecodesAShiftJisKeyToAFileName) {
    // "リュウ" in Shift-JIS.
    EXPECT_EQ(MoveTablePath("\x83\x8A\x83\x85\x83\x45"), "/opt/zelkomo/リュウ.txt");
}

} // namespace
