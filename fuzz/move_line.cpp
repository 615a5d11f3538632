// An arbitrary line split as a move line and as a character line.

#include "FuzzSupport.h"

#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace zelkomo;

// Ends in a slash because checkCharacterLine puts the decoded key straight after it: key "AB" must
// give "/zelkomo/AB.txt".
constexpr std::string_view kProgramDir = "/zelkomo/";

void checkMoveLine(std::string_view line) {
    const std::string name = MoveName(line);
    FUZZ_CHECK(name.size() <= kMoveNameBytes);
    FUZZ_CHECK(name == fuzz::trimmed(fuzz::column(line, 0, 32)));

    const std::string field = fuzz::trimmed(fuzz::column(line, 32, 8));
    const std::optional<int32_t> expected = fuzz::expectedInteger(field);
    try {
        const int32_t damage = MoveDamage(line);
        // An empty optional never equals a number, so this also fails when MoveDamage accepts a
        // field that expectedInteger rejects.
        FUZZ_CHECK(expected == damage);
        // Built inside the try on purpose: if this threw after MoveDamage had succeeded, the
        // handler's check that no value was expected would fail.
        const WazaTableRec rec = MakeWazaTableRec(line);
        FUZZ_CHECK(rec.Name == name && rec.Damage == damage);
    } catch (const ConversionFailure& failure) {
        FUZZ_CHECK(!expected.has_value());
        FUZZ_CHECK(failure.text() == field);
    }
}

void checkCharacterLine(std::string_view line) {
    const std::string key = CharacterKey(line);
    FUZZ_CHECK(key.size() <= kCharacterKeyBytes);
    FUZZ_CHECK(key == fuzz::trimmed(fuzz::column(line, 0, 8)));

    // The move table's file name: the key decoded for this machine, in the program directory.
    const std::string decoded = ShiftJisToUtf8(key);
    // The key is cut by bytes from arbitrary input, so it may end on a lone lead byte; the decoded
    // name must be valid UTF-8 even then.
    FUZZ_CHECK(fuzz::isValidUtf8(decoded));
    FUZZ_CHECK(MoveTablePath(key) == std::string(kProgramDir) + decoded + ".txt");
}

} // namespace

// libFuzzer calls this once before the first input, so ProgramDir is set before checkCharacterLine
// compares a path.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ProgramDir = kProgramDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view line = fuzz::asText(data, size);
    checkMoveLine(line);
    checkCharacterLine(line);
    return 0;
}
