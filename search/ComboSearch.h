#pragma once

#include "data/CorrectionSettings.h"
#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

inline constexpr int kWazaTableSize = 200;
/// A progress report comes at every 51st counted step.
inline constexpr int kStepsPerReport = 51;

/// A candidate move: trimmed name and base damage.
struct WazaTableRec {
    std::string Name;
    int32_t Damage = 0;
};

/// The candidate for a move line: {MoveName, MoveDamage}; throws ConversionFailure for its damage.
WazaTableRec MakeWazaTableRec(std::string_view moveLine);

/// Rates of positions 0..8: the starter by hit state (1 counter, 2 hardened counter, anything else
/// normal), every later position by its air-combo rate.
std::array<int32_t, kPositionCount> PositionRatesFor(int hitState, const CorrectionSettingsRec& settings);

/// Signed 32-bit wrapping scale of a damage: rate * damage / 100, truncating toward zero.
int32_t ScaleDamage(int32_t rate, int32_t damage);

/// The depth-first combo enumeration and the state it keeps between runs.
///
/// Every combo prefix the positions allow yields one line: " name1 name2 ...  = total". The candidate
/// chain of a position runs as a loop, so nesting never exceeds the nine positions, and the prefix is
/// built in one reused buffer; lines, their order, the cancellation check before every try and one
/// counted step per try are those of the plain recursive walk.
class ComboSearch {
public:
    std::array<WazaTableRec, kWazaTableSize> WazaTable;
    int WazaCount = 0;
    std::array<int32_t, kPositionCount> PositionRate{};
    int ProgressCount = 0;
    bool CancelFlag = false;

    /// The walk from (position, candidate) with the total and prefix so far, after setting up the
    /// run's buffers; a run is SearchStep(source, sink, 0, 0, 0, ""). Throws ConversionFailure for a
    /// fixed move whose damage is not an integer; the lines written before stay written.
    void SearchStep(PositionSource& source, SearchSink& sink, int position, int candidate, int32_t total,
                    std::string_view prefix);

private:
    /// " name  = ": what a move adds to a line before its total, padded to a whole block when shorter.
    struct MovePiece {
        std::string text;
        std::size_t length = 0;  // of " name  = "
        std::size_t nameEnd = 0; // of " name", which stays in the prefix
    };
    static constexpr std::size_t kPieceBlock = 48;
    static MovePiece makePiece(std::string_view name);

    /// Binds the source and sink and makes the candidates' pieces and the line buffer for a run.
    void beginRun(PositionSource& source, SearchSink& sink, std::string_view prefix);

    void stepAtMode(int position, int32_t total);
    void candidateChain(int position, int firstCandidate, int32_t total);
    void countStep(int position, int candidate);
    void emitMove(const MovePiece& piece, int32_t total);

    PositionSource* m_source = nullptr;
    SearchSink* m_sink = nullptr;
    // The combo so far is m_line[0, m_length); a move writes " name  = total" after it, hands the
    // line to the sink and keeps " name" for the steps below it, which cut back when they return.
    std::vector<char> m_line;
    std::size_t m_length = 0;
    std::vector<MovePiece> m_candidatePieces; // one per candidate, made once per run
};

/// The search state of the program, alive until it ends.
ComboSearch& ProgramSearch();

} // namespace zelkomo
