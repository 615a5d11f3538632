#pragma once

#include "data/ComboRules.h"
#include "data/CorrectionSettings.h"
#include "search/CompiledRules.h"
#include "search/Damage.h"
#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zelkomo {

class ComboStore;

inline constexpr int kWazaTableSize = 200;
/// A progress report comes at every 51st counted step.
inline constexpr int kStepsPerReport = 51;

/// A candidate move: trimmed name and base damage.
struct WazaTableRec {
    std::string Name;
    int32_t Damage = 0;
};

/// The candidate for a move line: {MoveName, MoveDamage}; throws ConversionFailure for its damage, a
/// MoveLineFailure that names the line when its site is known.
WazaTableRec MakeWazaTableRec(std::string_view moveLine, const LineSite& site = {});

/// Rates of positions 0..8: the starter by hit state (1 counter, 2 hardened counter, anything else
/// normal), every later position by its air-combo rate.
std::array<int32_t, kPositionCount> PositionRatesFor(int hitState, const CorrectionSettingsRec& settings);

/// The lines a run makes when the modes stay as given: from the starter on, a fixed position adds
/// one move to every combo so far, a candidate position wazaCount moves, and any other mode (or an
/// empty candidate table) ends the combos. Saturates at UINT64_MAX.
uint64_t ExpectedLineCount(const std::array<int, kPositionCount>& modes, int wazaCount);

/// The depth-first combo enumeration and the state it keeps between runs.
///
/// Every combo prefix the positions allow yields one line: " name1 name2 ...  = total". The candidate
/// chain of a position runs as a loop, so nesting never exceeds the nine positions, and the prefix is
/// built in one reused buffer; lines, their order, the cancellation check before every try and one
/// counted step per try are those of the plain recursive walk. With a store set, every line also goes
/// into it as its parent line, move and total.
///
/// With rules set, the walk writes a line for every prefix that obeys them and goes no deeper under one
/// that breaks them; a move the rules refuse is not tried: it is not checked for cancellation, counted
/// as a step or read further than its fixed line. Without rules, or with rules that hold none, the walk
/// is the one above.
class ComboSearch {
public:
    std::array<WazaTableRec, kWazaTableSize> WazaTable;
    int WazaCount = 0;
    std::array<int32_t, kPositionCount> PositionRate{};
    int ProgressCount = 0;
    /// How each hit is added; taken when a run starts.
    CalcMethod Method = CalcMethod::Truncate;

    /// The walk from (position, candidate) with the total and prefix so far, after setting up the
    /// run's buffers; a run is SearchStep(source, sink, 0, 0, 0, ""). Throws ConversionFailure for a
    /// fixed move whose damage is not an integer (a MoveLineFailure at the source's FixedMoveSite when
    /// it gives one); the lines written before stay written.
    void SearchStep(PositionSource& source, SearchSink& sink, int position, int candidate, int32_t total,
                    std::string_view prefix);

    /// Where the next runs also keep their lines (nullptr: nowhere); the store is not cleared here.
    void setStore(ComboStore* store) { m_store = store; }
    /// The rules the next runs follow; nullptr for none. Moves are known to them by trimmed name. With
    /// rules, a run starts with the combo's first move: the prefix given holds no move of theirs.
    void setRules(std::shared_ptr<const ComboRules> rules) { m_rules = std::move(rules); }
    const std::shared_ptr<const ComboRules>& rules() const { return m_rules; }

private:
    /// " name  = ": what a move adds to a line before its total, padded to a whole block when shorter.
    struct MovePiece {
        std::string text;
        std::size_t length = 0;  // of " name  = "
        std::size_t nameEnd = 0; // of " name", which stays in the prefix
    };
    /// The fixed move last read at a position, kept while the same line comes back.
    struct FixedMove {
        std::string line;
        int32_t damage = 0;
        MovePiece piece;
        uint16_t move = 0;
        uint16_t ruleMove = 0; // its id in m_compiled
        bool valid = false;
    };
    /// A piece is copied as one block of this many bytes, a copy of fixed size that the compiler makes
    /// with a few moves instead of a call. 48 holds " name  = " for a name of up to 43 bytes, so the
    /// piece of every move-table name (32 bytes at most) fits.
    static constexpr std::size_t kPieceBlock = 48;
    static MovePiece makePiece(std::string_view name);

    /// Binds the source and sink and makes the candidates' pieces and the line buffer for a run.
    void beginRun(PositionSource& source, SearchSink& sink, std::string_view prefix);
    const FixedMove& fixedMoveAt(int position);
    // The walk is made once for each method, so the truncating walk does no work for the other: its
    // totals are 32-bit and wrap, those that keep fractions are exact.
    template <bool KeepFractions> using Total = std::conditional_t<KeepFractions, ExactDamage, int32_t>;
    template <bool KeepFractions>
    Total<KeepFractions> addHit(Total<KeepFractions> total, int position, int32_t damage) const;
    // Likewise a walk without a store does no work for one.
    // And a walk without rules does no work for them.
    template <bool KeepFractions, bool Stored, bool Ruled>
    void stepAtMode(int position, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored, bool Ruled>
    void candidateChain(int position, int firstCandidate, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored>
    void emitMove(const MovePiece& piece, uint16_t move, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored, bool Ruled>
    void walkFrom(int position, int candidate, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored>
    void runFrom(int position, int candidate, Total<KeepFractions> total);
    void countStep(int position, int candidate);

    /// Whether the rules let the combo so far take move next.
    bool ruleAllows(uint16_t move) const {
        const bool linked = m_ruleDepth == 0 ? m_compiled.starts(move)
                                             : m_compiled.follows(m_ruleCombo[m_ruleDepth - 1], move);
        return linked && m_compiled.withinLimits(m_limitCounts.data(), move);
    }
    /// The first candidate from candidate on (1-based) that the rules let the combo take, or count + 1.
    int nextAllowedCandidate(int candidate, int count) const;
    void takeRuleMove(uint16_t move) {
        m_compiled.countMove(m_limitCounts.data(), move);
        m_ruleCombo[m_ruleDepth++] = move;
    }
    void dropRuleMove() { m_compiled.uncountMove(m_limitCounts.data(), m_ruleCombo[--m_ruleDepth]); }
    /// The rules' id of a fixed move's name; a name not among theirs yet is added.
    uint16_t ruleMoveOf(const std::string& name);

    PositionSource* m_source = nullptr;
    SearchSink* m_sink = nullptr;
    ComboStore* m_store = nullptr;
    bool m_textWanted = true; // the sink's WantsText(), asked at the start and at each report
    bool m_keepFractions = false;
    // The combo so far is m_line[0, m_length); a move writes " name  = total" after it, hands the
    // line to the sink and keeps " name" for the steps below it, which cut back when they return.
    std::vector<char> m_line;
    std::size_t m_length = 0;
    std::vector<MovePiece> m_candidatePieces; // one per candidate, made once per run
    std::vector<uint16_t> m_candidateMoves;   // the store's move of each candidate
    std::array<FixedMove, kPositionCount> m_fixedMoves;
    // The store's index of the line at each depth of the combo so far.
    std::array<uint32_t, kPositionCount + 1> m_path{};
    std::size_t m_depth = 0;

    std::shared_ptr<const ComboRules> m_rules;
    bool m_ruled = false; // this run follows rules
    // The rules over the run's moves: the candidates in table order, then the fixed moves as read.
    CompiledRules m_compiled;
    std::vector<std::string> m_ruleMoves;
    std::unordered_map<std::string, uint16_t> m_ruleIds;
    std::array<uint16_t, kPositionCount> m_ruleCombo{}; // the rules' ids of the combo's moves so far
    std::size_t m_ruleDepth = 0;
    std::vector<uint8_t> m_limitCounts; // moves of each limit in the combo so far
    // The candidates each position tried, counted as steps after the last, as the walk without rules.
    std::array<std::vector<uint8_t>, kPositionCount> m_tried;
};

/// The search state of the program, alive until it ends.
ComboSearch& ProgramSearch();

} // namespace zelkomo
