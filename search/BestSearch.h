#pragma once

#include "data/ComboRules.h"
#include "data/CorrectionSettings.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"
#include "search/CompiledRules.h"
#include "search/LineCount.h"
#include "search/PositionSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace zelkomo {

/// What a search starts from: the rows as the walk reads them, the candidate table, the rates and
/// the calculation method.
struct BestInputs {
    std::array<int, kPositionCount> modes{};            ///< as PositionSource::Mode gives them
    std::array<std::string, kPositionCount> fixedMoves; ///< as PositionSource::FixedMoveFields gives them
    std::array<LineSite, kPositionCount> fixedSites;    ///< as PositionSource::FixedMoveSite gives them
    std::vector<WazaTableRec> candidates;               ///< the first kWazaTableSize are taken
    std::array<int32_t, kPositionCount> rates{};
    CalcMethod method = CalcMethod::Truncate;
    /// The rules every line follows, moves known to them by trimmed name; null for none.
    std::shared_ptr<const ComboRules> rules;
};

/// What a line must have to be among the best. A move is its name, the trimmed Shift-JIS bytes, as the
/// store names it: candidates of the same name, and a fixed move of that name, are one move.
struct BestConstraints {
    int minMoves = 1;                  ///< the number of moves in the combo, at least ...
    int maxMoves = kPositionCount;     ///< ... and at most
    std::vector<std::string> required; ///< moves the combo must contain
    std::vector<std::string> excluded; ///< moves the combo must not contain
    int maxRepeats = 0;                ///< the same move at most this many times in a combo; 0 for no limit

    friend bool operator==(const BestConstraints&, const BestConstraints&) = default;
};

enum class BestStatus : uint8_t {
    Found,     ///< the lines are there (none when no line meets the constraints)
    Cancelled, ///< stop was requested; nothing is kept
};

/// The best lines of a set-up.
struct BestLines {
    BestStatus status = BestStatus::Found;
    /// The best lines as its rows, in walk order, with the prefixes they extend as prefix-only lines;
    /// the moves of the set-up in its move table, whether a row holds them or not. Null unless Found.
    std::shared_ptr<ComboStore> store;
    /// The rows, highest total first, lines that tie in walk order.
    std::vector<uint32_t> ranked;
};

/// How far a search has come: first the totals are looked through for the lowest one among the best
/// (phase 1), then the lines that reach it are kept in walk order (phase 2, kept out of wanted).
struct BestProgress {
    int phase = 1;
    uint64_t nodes = 0;     ///< combo prefixes looked at in this phase
    std::size_t kept = 0;   ///< lines kept so far in phase 2
    std::size_t wanted = 0; ///< lines phase 2 keeps in all
};
/// Called on the searching thread now and then (every 65,536 prefixes looked at).
using BestProgressReport = std::function<void(const BestProgress&)>;

/// The best lines of a set-up, by total, without making the others: the lines the walk writes, each
/// byte for byte (combo and total), the highest first and those that tie in walk order, under the
/// constraints given, exact over every line of the set-up. A bound on what the positions still to
/// come can add cuts off every combo prefix whose lines cannot reach the best; the work grows with the
/// lines asked for, not with the lines the set-up makes.
///
/// Made once for a set-up; run may be called any number of times, from any thread, at once.
///
/// Every set-up ranks: a truncated hit adds at most 21,474,836 in magnitude (its product wraps at 32
/// bits before the division by 100), so the nine hits of a line never take its total out of 32 bits.
class BestSearch {
public:
    /// Reads the positions the walk reaches: from the starter up to the first position in none mode,
    /// or in candidate mode with an empty table. Throws ConversionFailure (a MoveLineFailure at its
    /// fixedSites entry, when known) for the first fixed move among them whose damage is not an
    /// integer, as the walk does when it gets there; under rules, only when a combo the rules allow
    /// gets to its position, and the combos end there either way.
    explicit BestSearch(const BestInputs& inputs);

    /// Every line the set-up makes, exactly; under rules, every line that obeys them.
    const LineCount& lineCount() const { return m_lineCount; }

    /// The best count lines under constraints (count at most ComboStore::kDefaultLimit; more are not
    /// taken). stop is checked every few thousand prefixes.
    BestLines run(std::size_t count, const BestConstraints& constraints = {},
                  const std::stop_token& stop = {}, const BestProgressReport& progress = {}) const;

    /// One move a position may take: its base damage and its move (index into moveNames()).
    struct Option {
        int32_t damage = 0;
        uint16_t move = 0;
    };
    /// The moves of the set-up: the candidates in table order, then the fixed moves not among them.
    const std::vector<std::string>& moveNames() const { return m_moveNames; }

private:
    /// Counts the lines under the rules; true when a combo the rules allow fills every position read.
    bool countUnderRules();

    std::vector<std::vector<Option>> m_positions; // the options of each position reached, in walk order
    std::array<int32_t, kPositionCount> m_rates{};
    CalcMethod m_method = CalcMethod::Truncate;
    std::vector<std::string> m_moveNames;
    CompiledRules m_rules; // over m_moveNames
    LineCount m_lineCount;
};

} // namespace zelkomo
