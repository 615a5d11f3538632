#pragma once

#include "data/ComboRules.h"
#include "data/CorrectionSettings.h"
#include "search/CompiledRules.h"
#include "search/Damage.h"
#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <array>
#include <cstdint>
#include <deque>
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
    /// What the rules say of a move of the walk, made once a run for each, with what a chain needs of
    /// a candidate to try it.
    struct RuleMove {
        uint16_t id = 0;                  // in m_compiled
        bool ends = false;                // nothing at all may follow it
        uint8_t candidate = 0;            // a candidate's number, 1-based; 0 for a fixed move
        uint16_t storeMove = 0;           // a candidate's move in the store
        const MovePiece* piece = nullptr; // a candidate's
        // With packed limits: one in the field of each limit the move counts toward, and the top bit of
        // those fields, set when the limit is full.
        uint64_t limitAdd = 0;
        uint64_t limitFull = 0;
        std::vector<const RuleMove*> next; // the candidates that may follow it, in table order
    };
    /// The fixed move last read at a position, kept while the same line comes back.
    struct FixedMove {
        std::string line;
        int32_t damage = 0;
        MovePiece piece;
        uint16_t move = 0;
        const RuleMove* rule = nullptr; // what the rules say of it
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
    /// The combo so far as the rules see it: its last move (m_startRule before the first) and, with
    /// packed limits, how many moves of each limit it holds.
    struct RuleState {
        const RuleMove* last = nullptr;
        uint64_t limitFields = 0;
    };
    struct NoRuleState {};
    // Likewise a walk without a store does no work for one, and a walk without rules none for them: its
    // rules state is empty and takes no register.
    template <bool Ruled> using RuleStateOf = std::conditional_t<Ruled, RuleState, NoRuleState>;
    template <bool KeepFractions, bool Stored, bool Ruled>
    void stepAtMode(int position, Total<KeepFractions> total, RuleStateOf<Ruled> rules);
    template <bool KeepFractions, bool Stored>
    void candidateChain(int position, int firstCandidate, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored>
    void ruledChain(int position, int firstCandidate, Total<KeepFractions> total, RuleState rules);
    // Inlined into each chain, as the walk's innermost step.
    template <bool KeepFractions, bool Stored, bool Ruled>
    [[gnu::always_inline]] inline void takeMove(int position, const MovePiece& piece, uint16_t move,
                                                Total<KeepFractions> total, RuleStateOf<Ruled> after);
    template <bool KeepFractions, bool Stored>
    void emitMove(const MovePiece& piece, uint16_t move, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored, bool Ruled>
    void walkFrom(int position, int candidate, Total<KeepFractions> total);
    template <bool KeepFractions, bool Stored>
    void runFrom(int position, int candidate, Total<KeepFractions> total);
    void countStep(int position, int candidate);

    /// Limits are packed as fields of 4 bits, 16 to a word. A limit of at most max moves starts at
    /// 8 - max and takes one for each of its moves in the combo, so it is full when its top bit is set.
    static constexpr std::size_t kPackedLimits = 16;
    static constexpr uint64_t kLimitTopBits = 0x8888888888888888U;
    static_assert(kPositionCount - 1 <= 8, "a limit of less than nine moves fits a field");

    /// Whether the rules let the combo so far take the move next.
    bool ruleAllows(const RuleState& rules, const RuleMove& rule) const {
        const bool linked = rules.last == &m_startRule ? m_compiled.starts(rule.id)
                                                       : m_compiled.follows(rules.last->id, rule.id);
        return linked && withinLimits(rules, rule);
    }
    bool withinLimits(const RuleState& rules, const RuleMove& rule) const {
        return m_packedLimits ? (rules.limitFields & rule.limitFull) == 0
                              : m_compiled.withinLimits(m_limitCounts.data(), rule.id);
    }
    bool anyLimitFull(const RuleState& rules) const {
        return m_packedLimits ? (rules.limitFields & kLimitTopBits) != 0 : m_fullLimits != 0;
    }
    /// The rules state after the combo takes the move.
    static RuleState after(const RuleState& rules, const RuleMove& rule) {
        return {&rule, rules.limitFields + rule.limitAdd};
    }
    /// Counts the limits of a move while the walk is below it, when they are not packed.
    void countLimits(uint16_t move);
    void uncountLimits(uint16_t move);
    /// The state kept for a rule move made from the rules' move id, with the candidates that may
    /// follow it.
    RuleMove makeRuleMove(uint16_t id) const;
    std::vector<const RuleMove*> candidatesAfter(uint16_t id) const;
    const RuleMove& ruleMoveAt(uint16_t id) const;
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
    // With at most 16 limits they are packed in the rules state, starting at m_limitFieldsAtStart;
    // with more they are counted in m_limitCounts while the walk is below a move, m_fullLimits of them
    // full.
    bool m_packedLimits = true;
    uint64_t m_limitFieldsAtStart = 0;
    std::vector<uint8_t> m_limitCounts;
    int m_fullLimits = 0;
    // A chain walks the list of what may follow the combo's last move and tries no other move. The
    // candidates' rule moves are made at the run's start; those of fixed moves not among them as they
    // are read, in a deque, so that the ones being walked stay where they are. m_startRule's list is
    // what may start a combo.
    RuleMove m_startRule;
    std::vector<RuleMove> m_candidateRules;
    std::deque<RuleMove> m_fixedRules;
    // The candidates of a position's list that no full limit holds back, while some limit is full.
    std::array<std::vector<const RuleMove*>, kPositionCount> m_withinLimits;
};

/// The search state of the program, alive until it ends.
ComboSearch& ProgramSearch();

} // namespace zelkomo
