// An arbitrary file checked as a move table and as a character list: every line the search refuses is
// reported, each problem quotes its line as LoadLines cuts it, and every fix offered reads. A NUL byte
// that begins a line is reported on a line of no text, one past those read.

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

/// The problem of the line a NUL byte begins, one past the lines read, when it is the one left.
bool isNulLineAfter(const TableCheck& check, std::size_t next, const LineList& lines) {
    return next + 1 == check.problems.size() && check.problems[next].number == lines.size() + 1 &&
           check.problems[next].text.empty() && check.problems[next].faults.has(LineFault::NulByte);
}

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
            FUZZ_CHECK(CheckMoveTable("t.txt", problem.corrected).clean());
        }
    }
    FUZZ_CHECK(next == check.problems.size() || isNulLineAfter(check, next, lines));
}

void checkCharacterList(std::string_view bytes, const LineList& lines) {
    // Tables are there for keys of an even length, so that both outcomes come up.
    const TableExists exists = [](std::string_view key) { return key.size() % 2 == 0; };
    const TableCheck check = CheckCharacterList("chr.txt", bytes, exists);
    std::size_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string key = CharacterKey(lines[i]);
        const bool reported = next < check.problems.size() && check.problems[next].number == i + 1;
        // The line that holds a NUL byte is reported with its table there too.
        FUZZ_CHECK(reported == !exists(key) ||
                   (reported && check.problems[next].faults.has(LineFault::NulByte)));
        if (!reported)
            continue;
        const LineProblem& problem = check.problems[next++];
        FUZZ_CHECK(problem.text == lines[i]);
        FUZZ_CHECK(problem.field == key && problem.lookedFor == key + ".txt");
        FUZZ_CHECK(problem.faults.has(LineFault::MissingTable) == !exists(key));
        FUZZ_CHECK(problem.corrected.empty() || exists(CharacterKey(problem.corrected)));
    }
    FUZZ_CHECK(next == check.problems.size() || isNulLineAfter(check, next, lines));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const LineList lines = SplitLines(std::string(bytes));
    checkMoveTable(bytes, lines);
    checkCharacterList(bytes, lines);
    return 0;
}
