// The combo enumeration on small random set-ups, against the plain recursive reference walk: the same
// lines and progress reports in the same order, the same failure, and the counts, totals and prefix
// order that follow from the set-up.
//
// Input: nine modes, nine rates, the candidate table, nine fixed move lines, the progress count at the
// start, the report at which the user cancels (0: never) and up to three changes the user makes to
// the rows during given reports. Past the end of the input every value reads as zero.

#include "FuzzSupport.h"

#include "data/Failure.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include "DamageReference.h"
#include "ReferenceWalk.h"
#include "StoreText.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zelkomo;
using fuzz::ByteReader;

constexpr int kMaxReportNumber = 12;
/// Bigger set-ups are skipped: two thousand lines and reports already reach every path of the walk.
constexpr std::size_t kEventLimit = 2048;

/// During report number `report`, the user sets position's mode to `change`, or clears its fixed
/// move when `change` is kClearFixedMove.
struct RowChange {
    int report = 0;
    int position = 0;
    int change = 0;
};
constexpr int kClearFixedMove = 4;

struct SetUp {
    std::array<int, kPositionCount> modes{};
    std::array<int32_t, kPositionCount> rates{};
    std::vector<WazaTableRec> candidates;
    std::array<std::string, kPositionCount> fixedLines;
    int progressStart = 0;
    int cancelAtReport = 0;
    std::vector<RowChange> changes;
};

int32_t decodeNumber(ByteReader& reader) {
    return fuzz::decodeNumber(reader, 63);
}

/// A move line as a table holds it (name padded to 32 bytes, damage in the next 8), or one that is
/// empty (no move chosen), short, or carries a field that does not convert.
std::string decodeFixedLine(ByteReader& reader) {
    const int kind = reader.byte() % 8;
    if (kind == 0)
        return "";
    if (kind == 1)
        return std::string(reader.bytes(reader.byte() % 48));
    std::string line(reader.bytes(reader.byte() % 12));
    line.resize(kMoveNameBytes, ' ');
    std::string damage =
        kind == 2 ? std::string(reader.bytes(kMoveDamageBytes)) : std::to_string(decodeNumber(reader));
    if (damage.size() < kMoveDamageBytes)
        damage.insert(0, kMoveDamageBytes - damage.size(), ' ');
    line += damage;
    if (kind == 7)
        line += "  " + std::string(reader.bytes(reader.byte() % 16));
    return line;
}

SetUp decodeSetUp(ByteReader& reader) {
    SetUp setUp;
    for (int& mode : setUp.modes)
        mode = reader.byte() % 5 - 1;
    for (int32_t& rate : setUp.rates)
        rate = decodeNumber(reader);
    const uint8_t countSelector = reader.byte();
    const int count = countSelector < 224 ? countSelector % 7 : 7 + reader.byte() % (kWazaTableSize - 6);
    for (int k = 0; k < count; ++k) {
        WazaTableRec rec;
        rec.Name = fuzz::trimmed(reader.bytes(reader.byte() % 12));
        rec.Damage = decodeNumber(reader);
        setUp.candidates.push_back(rec);
    }
    for (std::string& line : setUp.fixedLines)
        line = decodeFixedLine(reader);
    setUp.progressStart = reader.byte() % kStepsPerReport;
    setUp.cancelAtReport = reader.byte() % (kMaxReportNumber + 1);
    for (int k = reader.byte() % 4; k > 0; --k) {
        RowChange change;
        change.report = 1 + reader.byte() % kMaxReportNumber;
        change.position = reader.byte() % kPositionCount;
        change.change = reader.byte() % 6 - 1;
        setUp.changes.push_back(change);
    }
    return setUp;
}

/// The position rows as the user leaves them, changed only during reports.
class ScriptedSource : public PositionSource {
public:
    explicit ScriptedSource(const SetUp& setUp) : m_modes(setUp.modes), m_fixedLines(setUp.fixedLines) {}

    int Mode(int position) override {
        FUZZ_CHECK(position >= 0 && position < kPositionCount);
        return m_modes[static_cast<std::size_t>(position)];
    }
    std::string FixedMoveLine(int position) override {
        FUZZ_CHECK(position >= 0 && position < kPositionCount);
        return m_fixedLines[static_cast<std::size_t>(position)];
    }

    void apply(const RowChange& change) {
        const auto position = static_cast<std::size_t>(change.position);
        if (change.change == kClearFixedMove)
            m_fixedLines[position].clear();
        else
            m_modes[position] = change.change;
    }

private:
    std::array<int, kPositionCount> m_modes;
    std::array<std::string, kPositionCount> m_fixedLines;
};

/// A line written or a progress report, in the order they came.
struct Event {
    bool isLine = false;
    std::string line;
    int position = 0;
    int candidate = 0;
    bool operator==(const Event&) const = default;
};

struct EventLimitReached {};

/// Records what a run writes, cancels at the chosen report and makes the row changes of each report.
class RecordingSink : public SearchSink {
public:
    RecordingSink(const SetUp& setUp, ScriptedSource& source, std::size_t limit)
        : m_setUp(setUp), m_source(source), m_limit(limit) {}

    void AppendLine(std::string_view line) override {
        FUZZ_CHECK(!m_cancelled); // no line once the user has cancelled
        record({true, std::string(line), 0, 0});
    }
    void ReportProgress(int position, int candidate) override {
        FUZZ_CHECK(position >= 0 && position < kPositionCount);
        FUZZ_CHECK(candidate >= 0 && candidate <= static_cast<int>(m_setUp.candidates.size()));
        record({false, "", position, candidate});
        ++m_reports;
        if (m_reports == m_setUp.cancelAtReport)
            m_cancelled = true;
        for (const RowChange& change : m_setUp.changes) {
            if (change.report == m_reports) {
                m_source.apply(change);
                m_rowsChanged = true;
            }
        }
    }
    bool IsCancelled() override { return m_cancelled; }

    const std::vector<Event>& events() const { return m_events; }
    bool cancelled() const { return m_cancelled; }
    bool rowsChanged() const { return m_rowsChanged; }
    int reports() const { return m_reports; }

private:
    void record(Event event) {
        if (m_events.size() >= m_limit)
            throw EventLimitReached{};
        m_events.push_back(std::move(event));
    }

    const SetUp& m_setUp;
    ScriptedSource& m_source;
    std::size_t m_limit;
    std::vector<Event> m_events;
    int m_reports = 0;
    bool m_cancelled = false;
    bool m_rowsChanged = false;
};

/// One hit of a combo line: its base damage and the length of its name.
struct Hit {
    int32_t damage = 0;
    std::size_t nameBytes = 0;
};

/// The failure a run ends with: the trimmed damage field that does not convert.
struct ExpectedFailure {
    std::string field;
};

/// A fixed move line read column by column (the name in bytes 1..32, the damage in 33..40), without
/// the core's readers.
reference::Move readFixedMove(const std::string& line) {
    const std::string field = fuzz::trimmed(fuzz::column(line, 32, 8));
    const std::optional<int32_t> damage = fuzz::expectedInteger(field);
    if (!damage)
        throw ExpectedFailure{field};
    return {fuzz::trimmed(fuzz::column(line, 0, 32)), *damage};
}

/// The reference walk of a set-up, keeping the hits of every line it writes.
class RecordedWalk {
public:
    RecordedWalk(const SetUp& setUp, PositionSource& source, SearchSink& sink)
        : m_walk(setUp.candidates, setUp.rates, source, sink) {
        m_walk.progressCount = setUp.progressStart;
        m_walk.readFixedMove = readFixedMove;
        // The walk is depth-first from the starter, so a line at position p extends the latest line
        // at p - 1: its hits are those of the path so far, cut to p, and its own.
        m_walk.onMove = [this](int position, const reference::Move& move) {
            const auto depth = static_cast<std::size_t>(position);
            FUZZ_CHECK(m_path.size() >= depth);
            m_path.resize(depth);
            m_path.push_back({move.damage, move.name.size()});
            lineHits.push_back(m_path);
        };
    }

    RecordedWalk(const RecordedWalk&) = delete;
    RecordedWalk& operator=(const RecordedWalk&) = delete;

    void run() { m_walk.run(); }
    int progressCount() const { return m_walk.progressCount; }

    /// The hits of every line written, in order.
    std::vector<std::vector<Hit>> lineHits;

private:
    reference::ReferenceWalk m_walk;
    std::vector<Hit> m_path;
};

/// How a run ended.
struct RunResult {
    std::vector<Event> events;
    std::optional<std::string> failedField;
    std::string failureMessage;
    int progressCount = 0;
    bool cancelled = false;
    bool rowsChanged = false;
};

void printEvent(const char* who, const Event& event) {
    if (event.isLine)
        std::fprintf(stderr, "  %s line \"%s\"\n", who, event.line.c_str());
    else
        std::fprintf(stderr, "  %s report (%d, %d)\n", who, event.position, event.candidate);
}

void checkSameEvents(const std::vector<Event>& expected, const std::vector<Event>& actual) {
    const std::size_t common = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!(expected[i] == actual[i])) {
            std::fprintf(stderr, "event %zu differs:\n", i);
            printEvent("expected", expected[i]);
            printEvent("actual  ", actual[i]);
            break;
        }
    }
    if (expected.size() != actual.size())
        std::fprintf(stderr, "expected %zu events, got %zu\n", expected.size(), actual.size());
    FUZZ_CHECK(expected == actual);
}

/// Lines and counted steps of a run from position 0 with the rows unchanged, without failure or
/// cancellation: n candidates on k positions in a row give n + n^2 + ... + n^k lines per prefix.
struct Expectation {
    uint64_t lines = 0;
    uint64_t steps = 0;
};

Expectation expectedCounts(const SetUp& setUp) {
    static constexpr uint64_t kSaturation = uint64_t{1} << 40; // far above any run carried out
    const auto capped = [](uint64_t value) { return std::min(value, kSaturation); };
    const uint64_t count = setUp.candidates.size();
    Expectation after; // the positions after the current one
    for (int position = kPositionCount - 1; position >= 0; --position) {
        Expectation here;
        const int mode = setUp.modes[static_cast<std::size_t>(position)];
        if (mode == ModeFixed) {
            here = {capped(1 + after.lines), capped(1 + after.steps)};
        } else if (mode == ModeCandidates && count >= 1) {
            here = {capped(count * (1 + after.lines)), capped(1 + count * (1 + after.steps))};
        } else {
            here = {0, 1};
        }
        after = here;
    }
    return after;
}

/// Each line: its hits sit at positions 0, 1, 2, ...; its total is the wrapping sum of the hits scaled
/// one by one; its prefix is that of the latest line one hit shorter, already written, plus one name.
void checkLines(const SetUp& setUp, const RunResult& run, const std::vector<std::vector<Hit>>& lineHits) {
    std::array<std::string, kPositionCount + 1> prefixAtDepth{};
    std::array<int32_t, kPositionCount + 1> totalAtDepth{};
    std::array<bool, kPositionCount + 1> seenAtDepth{};
    seenAtDepth[0] = true;
    std::size_t lineIndex = 0;
    for (const Event& event : run.events) {
        if (!event.isLine)
            continue;
        FUZZ_CHECK(lineIndex < lineHits.size());
        const std::vector<Hit>& hits = lineHits[lineIndex++];
        const std::size_t depth = hits.size();
        FUZZ_CHECK(depth >= 1 && depth <= kPositionCount);

        const std::size_t separator = event.line.rfind("  = ");
        FUZZ_CHECK(separator != std::string::npos);
        const std::string prefix = event.line.substr(0, separator);
        const std::string totalText = event.line.substr(separator + 4);

        int32_t sum = 0;
        for (std::size_t k = 0; k < depth; ++k) {
            const int32_t rate = setUp.rates[k];
            const int32_t scaled = ScaleDamage(rate, hits[k].damage);
            FUZZ_CHECK(scaled == reference::wrappingScale(rate, hits[k].damage));
            sum = reference::wrappingAdd(sum, scaled);
        }
        FUZZ_CHECK(fuzz::expectedInteger(totalText) == sum);
        FUZZ_CHECK(totalText == std::to_string(sum));

        const std::size_t lastName = hits.back().nameBytes + 1;
        FUZZ_CHECK(prefix.size() >= lastName && prefix[prefix.size() - lastName] == ' ');
        FUZZ_CHECK(seenAtDepth[depth - 1]);
        FUZZ_CHECK(prefix.substr(0, prefix.size() - lastName) == prefixAtDepth[depth - 1]);
        const int32_t lastScaled = ScaleDamage(setUp.rates[depth - 1], hits.back().damage);
        FUZZ_CHECK(sum == reference::wrappingAdd(totalAtDepth[depth - 1], lastScaled));
        prefixAtDepth[depth] = prefix;
        totalAtDepth[depth] = sum;
        seenAtDepth[depth] = true;
    }
    FUZZ_CHECK(lineIndex == lineHits.size());
}

/// The exact sum of rate x damage over the hits, with two decimals.
std::string exactTotalText(const SetUp& setUp, const std::vector<Hit>& hits) {
    reference::ComboTotal total;
    for (std::size_t k = 0; k < hits.size(); ++k)
        total = reference::AddHit(total, setUp.rates[k], hits[k].damage);
    return reference::TotalText(total, CalcMethod::KeepFractions);
}

/// A search over the set-up's candidates, rates and starting progress count.
std::unique_ptr<ComboSearch> searchOf(const SetUp& setUp) {
    auto search = std::make_unique<ComboSearch>();
    std::copy(setUp.candidates.begin(), setUp.candidates.end(), search->WazaTable.begin());
    search->WazaCount = static_cast<int>(setUp.candidates.size());
    search->PositionRate = setUp.rates;
    search->ProgressCount = setUp.progressStart;
    return search;
}

/// The store of a run holds one line for each line written, reading exactly as it.
void checkStore(const ComboStore& store, const std::vector<Event>& events) {
    std::size_t index = 0;
    for (const Event& event : events) {
        if (!event.isLine)
            continue;
        FUZZ_CHECK(index < store.size());
        FUZZ_CHECK(reference::LineText(store, index) == event.line);
        ++index;
    }
    FUZZ_CHECK(index == store.size());
}

/// A run that keeps fractions writes the same combos, each with the exact total of its hits.
void checkFractions(const SetUp& setUp, const std::vector<Event>& truncated, const std::vector<Event>& exact,
                    const std::vector<std::vector<Hit>>& lineHits) {
    FUZZ_CHECK(truncated.size() == exact.size());
    std::size_t lineIndex = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) {
        FUZZ_CHECK(truncated[i].isLine == exact[i].isLine);
        if (!exact[i].isLine) {
            FUZZ_CHECK(truncated[i] == exact[i]);
            continue;
        }
        const std::string& line = exact[i].line;
        const std::size_t separator = line.rfind("  = ");
        FUZZ_CHECK(separator != std::string::npos);
        FUZZ_CHECK(line.substr(0, separator) == truncated[i].line.substr(0, truncated[i].line.rfind("  = ")));
        FUZZ_CHECK(lineIndex < lineHits.size());
        FUZZ_CHECK(line.substr(separator + 4) == exactTotalText(setUp, lineHits[lineIndex++]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ByteReader reader(fuzz::asText(data, size));
    const SetUp setUp = decodeSetUp(reader);

    RunResult expected;
    std::vector<std::vector<Hit>> lineHits;
    {
        ScriptedSource source(setUp);
        RecordingSink sink(setUp, source, kEventLimit);
        RecordedWalk walk(setUp, source, sink);
        try {
            walk.run();
        } catch (const ExpectedFailure& failure) {
            expected.failedField = failure.field;
            expected.failureMessage = ConversionFailure(failure.field).what();
        } catch (const EventLimitReached&) {
            return -1; // too big a set-up: not added to the corpus
        }
        expected.events = sink.events();
        expected.progressCount = walk.progressCount();
        expected.cancelled = sink.cancelled();
        expected.rowsChanged = sink.rowsChanged();
        lineHits = std::move(walk.lineHits);
    }

    RunResult actual;
    ComboStore store;
    {
        ScriptedSource source(setUp);
        RecordingSink sink(setUp, source, expected.events.size());
        const std::unique_ptr<ComboSearch> search = searchOf(setUp);
        search->setStore(&store);
        try {
            search->SearchStep(source, sink, 0, 0, 0, "");
        } catch (const ConversionFailure& failure) {
            actual.failedField = failure.text();
            actual.failureMessage = failure.what();
        } catch (const EventLimitReached&) {
            std::fprintf(stderr, "the search wrote more than the %zu events expected\n",
                         expected.events.size());
            checkSameEvents(expected.events, sink.events());
            FUZZ_CHECK(false);
        }
        actual.events = sink.events();
        actual.progressCount = search->ProgressCount;
        actual.cancelled = sink.cancelled();
        actual.rowsChanged = sink.rowsChanged();
    }

    checkSameEvents(expected.events, actual.events);
    checkStore(store, actual.events);
    {
        // The same set-up with fractions kept: the same events but for the totals.
        ScriptedSource source(setUp);
        RecordingSink sink(setUp, source, expected.events.size());
        const std::unique_ptr<ComboSearch> search = searchOf(setUp);
        search->Method = CalcMethod::KeepFractions;
        ComboStore exactStore;
        search->setStore(&exactStore);
        try {
            search->SearchStep(source, sink, 0, 0, 0, "");
        } catch (const ConversionFailure& failure) {
            FUZZ_CHECK(actual.failedField == failure.text());
        }
        checkFractions(setUp, actual.events, sink.events(), lineHits);
        checkStore(exactStore, sink.events());
    }
    FUZZ_CHECK(expected.failedField == actual.failedField);
    FUZZ_CHECK(expected.failureMessage == actual.failureMessage);
    FUZZ_CHECK(expected.progressCount == actual.progressCount);
    checkLines(setUp, actual, lineHits);

    if (!actual.failedField && !actual.cancelled && !actual.rowsChanged) {
        const Expectation counts = expectedCounts(setUp);
        const auto lines = static_cast<uint64_t>(std::count_if(actual.events.begin(), actual.events.end(),
                                                               [](const Event& e) { return e.isLine; }));
        FUZZ_CHECK(lines == counts.lines);
        const uint64_t counted = static_cast<uint64_t>(setUp.progressStart) + counts.steps;
        const uint64_t period = kStepsPerReport;
        FUZZ_CHECK(actual.events.size() - lines == counted / period);
        FUZZ_CHECK(static_cast<uint64_t>(actual.progressCount) == counted % period);
    }
    return 0;
}
