// An arbitrary file checked as a move table and as a character list: every line the search refuses is
// reported, each problem quotes its line as LoadLines cuts it, and every fix offered reads.

#include "FuzzSupport.h"

#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/TableCheck.h"
#include "search/ComboSearch.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelkomo;

bool searchRefuses(std::string_view line) {
    try {
        MakeWazaTableRec(line);
        return false;
    } catch (const ConversionFailure&) {
        return true;
    }
}

void checkMoveTable(std::string_view bytes, const LineList& lines) {
    const TableCheck check = CheckMoveTable("t.txt", bytes);
    std::size_t next = 0; // index into check.problems
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool reported = next < check.problems.size() && check.problems[next].number == i + 1;
        if (searchRefuses(lines[i]))
            FUZZ_CHECK(reported);
        if (!reported)
            continue;
        const LineProblem& problem = check.problems[next++];
        FUZZ_CHECK(problem.text == lines[i]);
        FUZZ_CHECK(!problem.faults.empty());
        if (!problem.corrected.empty()) {
            FUZZ_CHECK(!searchRefuses(problem.corrected));
            FUZZ_CHECK(CheckMoveTable("t.txt", problem.corrected).problems.empty());
        }
    }
    FUZZ_CHECK(next == check.problems.size());
}

void checkCharacterList(std::string_view bytes, const LineList& lines) {
    // Tables are there for keys of an even length, so that both outcomes come up.
    const TableExists exists = [](std::string_view key) { return key.size() % 2 == 0; };
    const TableCheck check = CheckCharacterList("chr.txt", bytes, exists);
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = CharacterKey(lines[i]);
        const bool reported = next < check.problems.size() && check.problems[next].number == i + 1;
        FUZZ_CHECK(reported == !exists(key));
        if (!reported)
            continue;
        const LineProblem& problem = check.problems[next++];
        FUZZ_CHECK(problem.text == lines[i]);
        FUZZ_CHECK(problem.field == key && problem.lookedFor == key + ".txt");
        FUZZ_CHECK(problem.faults.has(LineFault::MissingTable));
        FUZZ_CHECK(problem.corrected.empty() || exists(CharacterKey(problem.corrected)));
    }
    FUZZ_CHECK(next == check.problems.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const LineList lines = SplitLines(std::string(bytes));
    checkMoveTable(bytes, lines);
    checkCharacterList(bytes, lines);
    return 0;
}
