// The combo rules on small random set-ups and random rules files: the walk with rules writes, in both
// methods, exactly the lines of every combo made and then filtered by the plain rules, in walk order;
// the count over states is their number; the compiled rules judge every combo as the plain ones do;
// and any bytes as a rules file read without a fault of their own.
//
// Input: nine modes, nine rates, the method, up to six candidates and nine fixed moves named from a
// few names, then the rules file: records that each make a header, an item, a comment or raw bytes.

#include "FuzzSupport.h"

#include "data/ComboRules.h"
#include "search/ComboSearch.h"
#include "search/CompiledRules.h"
#include "search/LineCount.h"

#include "RulesReference.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelkomo;
using fuzz::ByteReader;

/// Bigger set-ups are skipped: a few thousand lines reach every path of the walk and the count.
constexpr uint64_t kLineLimit = 4096;

// Move names, and group names that are sometimes also move names.
const char* const kNames[] = {"A", "B", "C", "D", "E", "G1", "G2", "A B"};
constexpr std::size_t kNameCount = std::size(kNames);
constexpr std::size_t kMoveNames = 5;

std::string name(ByteReader& reader) {
    return kNames[reader.byte() % kNameCount];
}

/// A rules file: headers (in Shift-JIS), items, comments and now and then raw bytes.
std::string decodeRules(ByteReader& reader) {
    static const char* const kBlanks[] = {" ", "\t", "\x81\x40", "  "};
    std::string text;
    for (int records = reader.byte() % 24; records > 0; --records) {
        const uint8_t kind = reader.byte();
        const std::string blank = kBlanks[reader.byte() % 4];
        switch (kind % 9) {
        case 0:
            text += "\x83\x4F\x83\x8B\x81\x5B\x83\x76" + blank + name(reader); // グループ
            break;
        case 1:
            text += "\x82\xC2\x82\xC8\x82\xAA\x82\xE8" + blank + name(reader); // つながり
            break;
        case 2:
            text += "\x8E\x6E\x93\xAE"; // 始動
            break;
        case 3:
            text += "\x8F\xE3\x8C\xC0"; // 上限
            text += blank;
            text += name(reader);
            text += blank;
            text += std::to_string(reader.byte() % 12 - 1);
            break;
        case 4:
        case 5:
        case 6:
            text += blank + name(reader);
            break;
        case 7:
            text += "; " + name(reader);
            break;
        default:
            text += std::string(reader.bytes(reader.byte() % 8));
            break;
        }
        static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
        text += kBreaks[reader.byte() % 3];
    }
    return text;
}

class Positions : public PositionSource {
public:
    explicit Positions(const reference::RuledSetup& setup) : m_setup(setup) {}
    int Mode(int position) override { return m_setup.modes[static_cast<std::size_t>(position)]; }
    std::string FixedMoveLine(int position) override {
        return m_setup.fixedLines[static_cast<std::size_t>(position)];
    }

private:
    const reference::RuledSetup& m_setup;
};

class Sink : public SearchSink {
public:
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    void ReportProgress(int position, int) override {
        FUZZ_CHECK(position >= 0 && position < kPositionCount);
    }
    bool IsCancelled() override { return false; }
    std::vector<std::string> lines;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ByteReader reader(fuzz::asText(data, size));
    reference::RuledSetup setup;
    for (int& mode : setup.modes)
        mode = reader.byte() % 4;
    for (int32_t& rate : setup.rates)
        rate = fuzz::decodeNumber(reader, 63);
    const CalcMethod method = reader.byte() % 2 == 0 ? CalcMethod::Truncate : CalcMethod::KeepFractions;
    for (int k = reader.byte() % 7; k > 0; --k)
        setup.candidates.push_back({kNames[reader.byte() % kMoveNames], fuzz::decodeNumber(reader, 63)});
    std::array<std::string, kPositionCount> fixedNames;
    for (std::size_t p = 0; p < kPositionCount; ++p) {
        fixedNames[p] = kNames[reader.byte() % kMoveNames];
        setup.fixedLines[p] = reference::MoveLine(fixedNames[p], fuzz::decodeNumber(reader, 63));
    }
    const std::string rulesFile = reader.byte() % 8 == 0 ? std::string(reader.rest()) : decodeRules(reader);

    const std::vector<std::string> moveNames(kNames, kNames + kMoveNames);
    auto rules = std::make_shared<const ComboRules>(ParseComboRules(rulesFile, moveNames));
    for (std::size_t i = 1; i < rules->problems.size(); ++i)
        FUZZ_CHECK(rules->problems[i - 1].number <= rules->problems[i].number);
    for (const LineProblem& problem : rules->problems)
        FUZZ_CHECK(problem.number >= 1 && !problem.faults.empty());

    const std::optional<uint64_t> every =
        ExactLineCount(setup.modes, static_cast<int>(setup.candidates.size())).toUint64();
    if (!every || *every > kLineLimit)
        return 0;
    const std::vector<reference::ComboLine> all = reference::EveryCombo(setup);
    FUZZ_CHECK(all.size() == *every);
    const std::vector<reference::ComboLine> kept = reference::Obeying(all, *rules);

    auto search = std::make_unique<ComboSearch>();
    for (std::size_t k = 0; k < setup.candidates.size(); ++k)
        search->WazaTable[k] = setup.candidates[k];
    search->WazaCount = static_cast<int>(setup.candidates.size());
    search->PositionRate = setup.rates;
    search->Method = method;
    search->setRules(rules);
    Positions positions(setup);
    Sink sink;
    search->SearchStep(positions, sink, 0, 0, 0, "");
    FUZZ_CHECK(sink.lines.size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        FUZZ_CHECK(sink.lines[i] == kept[i].text(method));

    std::vector<std::string> candidateNames;
    for (const WazaTableRec& candidate : setup.candidates)
        candidateNames.push_back(candidate.Name);
    FUZZ_CHECK(RuledLineCount(setup.modes, candidateNames, fixedNames, rules.get()) ==
               LineCount(kept.size()));
    FUZZ_CHECK(reference::ToLineCount(reference::PlainRuledCount(setup.modes, candidateNames, fixedNames,
                                                                 *rules)) == LineCount(kept.size()));

    // The compiled rules over the moves in an order of their own judge every combo as the plain ones.
    const std::vector<std::string> order(kNames, kNames + kNameCount);
    const CompiledRules compiled(*rules, order);
    const reference::PlainRules plain(*rules);
    for (const reference::ComboLine& line : all) {
        std::vector<uint16_t> ids;
        for (const std::string& move : line.moves)
            ids.push_back(static_cast<uint16_t>(compiled.idOf(move)));
        FUZZ_CHECK(compiled.obeys(ids) == plain.obeys(line.moves));
    }
    return 0;
}
