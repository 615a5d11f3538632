// The best lines of small random set-ups under random constraints, against the walk: every line the
// walk writes, kept when it meets the constraints (checked name by name), sorted stably by total,
// cut at the count asked for. The best list must hold exactly those lines, byte for byte and in that
// order; its store must hold them as rows in walk order, every line of it one the walk wrote; a fixed
// move that fails must fail alike; and the set-up's line count must be the walk's.
//
// Under rules, the lines are those the walk writes under them, which must be the combos of the set-up
// that obey them, written plainly, in walk order.
//
// Input: the method, nine modes, nine rates, up to six candidates (names from a small alphabet, so
// that names repeat and meet the fixed moves'), nine fixed move lines, the constraints, the count and
// up to eight lines of rules over those names and two groups. Past the end of the input every value
// reads as zero: no rules.

#include "FuzzSupport.h"

#include "data/ComboRules.h"
#include "data/Failure.h"
#include "data/MoveData.h"
#include "data/ShiftJis.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "BestReference.h"
#include "ReferenceWalk.h"
#include "RulesReference.h"
#include "StoreText.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelkomo;
using fuzz::ByteReader;

/// Bigger set-ups are skipped: a few thousand lines reach every path of the search.
constexpr uint64_t kLineLimit = 4096;
constexpr const char* kNames[] = {"A", "B", "C", "D", "E", "Z"}; // Z is never a move of the set-up

/// Few small values, so that totals tie; now and then any 32-bit value, so products wrap and hits are
/// huge.
int32_t decodeNumber(ByteReader& reader) {
    return fuzz::decodeNumber(reader, 15);
}

/// A fixed move line as a table holds it, or none chosen, or one whose damage does not convert.
std::string decodeFixedLine(ByteReader& reader) {
    const int kind = reader.byte() % 8;
    if (kind == 0)
        return "";
    if (kind == 1)
        return reference::MoveLine("B", 0).substr(0, kMoveNameBytes) + "x";
    const std::string_view name = kNames[reader.byte() % 5];
    return reference::MoveLine(name, decodeNumber(reader));
}

struct Input {
    BestInputs inputs;
    BestConstraints constraints;
    std::size_t count = 1;
};

Input decodeInput(ByteReader& reader) {
    Input input;
    BestInputs& inputs = input.inputs;
    inputs.method = reader.byte() % 2 == 0 ? CalcMethod::Truncate : CalcMethod::KeepFractions;
    static constexpr int modes[] = {ModeNone, ModeFixed, ModeCandidates, ModeCandidates, -1, 3};
    for (int& mode : inputs.modes)
        mode = modes[reader.byte() % std::size(modes)];
    for (int32_t& rate : inputs.rates)
        rate = decodeNumber(reader);
    for (int k = reader.byte() % 7; k > 0; --k)
        inputs.candidates.push_back({kNames[reader.byte() % 5], decodeNumber(reader)});
    for (std::string& line : inputs.fixedMoves)
        line = decodeFixedLine(reader);

    BestConstraints& c = input.constraints;
    c.minMoves = reader.byte() % 10;
    c.maxMoves = reader.byte() % 11;
    if (c.maxMoves == 0)
        c.maxMoves = kPositionCount;
    for (int k = reader.byte() % 3; k > 0; --k)
        c.required.emplace_back(kNames[reader.byte() % std::size(kNames)]);
    for (int k = reader.byte() % 3; k > 0; --k)
        c.excluded.emplace_back(kNames[reader.byte() % std::size(kNames)]);
    c.maxRepeats = reader.byte() % 4;
    input.count = 1 + reader.byte() % 64;

    // Rules: groups G and H, links, starters and limits over the names, in UTF-8 first.
    static constexpr const char* kRuleNames[] = {"A", "B", "C", "D", "E", "Z", "G", "H"};
    std::string text;
    for (int line = reader.byte() % 9; line > 0; --line) {
        const int kind = reader.byte() % 4;
        const std::string name = kRuleNames[reader.byte() % std::size(kRuleNames)];
        if (kind == 0)
            text += reader.byte() % 2 == 0 ? "グループ G\n" : "グループ H\n";
        else if (kind == 1)
            text += "つながり " + name + "\n";
        else if (kind == 2)
            text += "始動\n";
        else
            text += "上限 " + name + " " + std::to_string(reader.byte() % 4) + "\n";
        if (kind != 3) {
            for (int item = reader.byte() % 4; item > 0; --item)
                text += std::string("  ") + kRuleNames[reader.byte() % std::size(kRuleNames)] + "\n";
        }
    }
    if (!text.empty()) {
        std::vector<std::string> names(std::begin(kNames), std::end(kNames) - 1);
        inputs.rules = std::make_shared<const ComboRules>(ParseComboRules(Utf8ToShiftJis(text), names));
    }
    return input;
}

using reference::WalkLine;

/// The walk's lines, or the message of the failure it ends with.
struct Walk {
    std::vector<WalkLine> lines;
    std::map<std::string, ExactDamage> totals; ///< of each line's text
    std::optional<std::string> failure;
};

Walk walkOf(const BestInputs& inputs) {
    Walk walk;
    reference::BestWalk best;
    try {
        best = reference::WalkBest(inputs);
    } catch (const ConversionFailure& failure) {
        walk.failure = failure.what();
        return walk;
    }
    FUZZ_CHECK(best.stored == best.written);
    walk.lines = std::move(best.lines);
    if (inputs.rules) {
        // The walk under rules writes the combos that obey them, as they are made plainly.
        reference::RuledSetup plain;
        plain.modes = inputs.modes;
        plain.fixedLines = inputs.fixedMoves;
        plain.candidates = inputs.candidates;
        plain.rates = inputs.rates;
        // Made plainly, every fixed move is read, also where no combo the rules allow gets to it.
        std::optional<std::vector<reference::ComboLine>> every;
        try {
            every = reference::EveryCombo(plain);
        } catch (const ConversionFailure&) {
        }
        if (every) {
            const std::vector<reference::ComboLine> obeying = reference::Obeying(*every, *inputs.rules);
            FUZZ_CHECK(obeying.size() == walk.lines.size());
            for (std::size_t i = 0; i < obeying.size(); ++i)
                FUZZ_CHECK(obeying[i].text(inputs.method) == walk.lines[i].text);
        }
    }
    for (const WalkLine& line : walk.lines)
        walk.totals.emplace(line.text, line.total);
    return walk;
}

/// The places in the walk of the best count lines under the constraints, best first.
std::vector<std::size_t> expectedBest(const Walk& walk, const BestConstraints& c, std::size_t count) {
    return reference::ExpectedBest(walk.lines, c, count);
}

void checkBest(const Walk& walk, const BestLines& best, std::vector<std::size_t> places) {
    FUZZ_CHECK(best.status == BestStatus::Found);
    FUZZ_CHECK(best.store != nullptr);
    const ComboStore& store = *best.store;
    FUZZ_CHECK(best.ranked.size() == places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (reference::LineText(store, best.ranked[i]) != walk.lines[places[i]].text) {
            std::fprintf(stderr, "row %zu: \"%s\", the walk's \"%s\"\n", i,
                         reference::LineText(store, best.ranked[i]).c_str(),
                         walk.lines[places[i]].text.c_str());
            FUZZ_CHECK(false);
        }
    }
    // The rows in walk order; every line, prefix or row, one the walk wrote, with its total.
    std::sort(places.begin(), places.end());
    std::size_t row = 0;
    for (std::size_t i = 0; i < store.size(); ++i) {
        const std::string text = reference::LineText(store, i);
        const auto found = walk.totals.find(text);
        FUZZ_CHECK(found != walk.totals.end());
        FUZZ_CHECK(found->second == store[i].total());
        if (store.isRow(i)) {
            FUZZ_CHECK(row < places.size() && walk.lines[places[row]].text == text);
            ++row;
        }
    }
    FUZZ_CHECK(row == places.size());
    FUZZ_CHECK(store.rowCount() == places.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ByteReader reader(fuzz::asText(data, size));
    const Input input = decodeInput(reader);
    const BestInputs& inputs = input.inputs;
    const std::optional<uint64_t> lines =
        ExactLineCount(inputs.modes, static_cast<int>(inputs.candidates.size())).toUint64();
    if (!lines || *lines > kLineLimit)
        return -1; // too big a set-up: not added to the corpus

    const Walk walk = walkOf(inputs);
    std::optional<BestSearch> search;
    try {
        search.emplace(inputs);
    } catch (const ConversionFailure& failure) {
        FUZZ_CHECK(walk.failure == std::string(failure.what()));
        return 0;
    }
    FUZZ_CHECK(!walk.failure);
    FUZZ_CHECK(search->lineCount() == LineCount(walk.lines.size()));

    for (const std::size_t count : {input.count, walk.lines.size() + 1}) {
        checkBest(walk, search->run(count, input.constraints), expectedBest(walk, input.constraints, count));
        checkBest(walk, search->run(count), expectedBest(walk, {}, count));
    }
    return 0;
}
