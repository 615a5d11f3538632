#include "search/ComboSearch.h"

#include "data/MoveData.h"
#include "search/ComboStore.h"
#include "search/LineCount.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace zelkomo {

namespace {

constexpr int kLastPosition = kPositionCount - 1;
constexpr std::string_view kTotalSeparator = "  = ";

} // namespace

ComboSearch::MovePiece ComboSearch::makePiece(std::string_view name) {
    MovePiece piece;
    piece.text.reserve(std::max(kPieceBlock, name.size() + 1 + kTotalSeparator.size()));
    piece.text += ' ';
    piece.text += name;
    piece.nameEnd = piece.text.size();
    piece.text += kTotalSeparator;
    piece.length = piece.text.size();
    if (piece.text.size() < kPieceBlock)
        piece.text.resize(kPieceBlock, ' ');
    return piece;
}

WazaTableRec MakeWazaTableRec(std::string_view moveLine, const LineSite& site) {
    WazaTableRec rec;
    rec.Name = MoveName(moveLine);
    rec.Damage = MoveDamage(moveLine, site);
    return rec;
}

std::array<int32_t, kPositionCount> PositionRatesFor(int hitState, const CorrectionSettingsRec& settings) {
    std::array<int32_t, kPositionCount> rates{};
    rates[0] = hitState == 1 ? settings.Counter : hitState == 2 ? settings.Kouka : settings.Normal;
    for (std::size_t n = 1; n < rates.size(); ++n)
        rates[n] = settings.AirHit[n];
    return rates;
}

uint64_t ExpectedLineCount(const std::array<int, kPositionCount>& modes, int wazaCount) {
    return ExactLineCount(modes, wazaCount).toUint64().value_or(UINT64_MAX);
}

ComboSearch& ProgramSearch() {
    static ComboSearch search;
    return search;
}

void ComboSearch::SearchStep(PositionSource& source, SearchSink& sink, int position, int candidate,
                             int32_t total, std::string_view prefix) {
    beginRun(source, sink, prefix);
    const ExactDamage exactStart{total, 0};
    if (m_keepFractions)
        m_store ? runFrom<true, true>(position, candidate, exactStart)
                : runFrom<true, false>(position, candidate, exactStart);
    else
        m_store ? runFrom<false, true>(position, candidate, total)
                : runFrom<false, false>(position, candidate, total);
}

template <bool KeepFractions, bool Stored>
void ComboSearch::runFrom(int position, int candidate, Total<KeepFractions> total) {
    if (m_ruled)
        walkFrom<KeepFractions, Stored, true>(position, candidate, total);
    else
        walkFrom<KeepFractions, Stored, false>(position, candidate, total);
}

template <bool KeepFractions, bool Stored, bool Ruled>
void ComboSearch::walkFrom(int position, int candidate, Total<KeepFractions> total) {
    if (candidate == 0)
        stepAtMode<KeepFractions, Stored, Ruled>(position, total);
    else
        candidateChain<KeepFractions, Stored, Ruled>(position, candidate, total);
}

void ComboSearch::beginRun(PositionSource& source, SearchSink& sink, std::string_view prefix) {
    m_source = &source;
    m_sink = &sink;
    m_textWanted = sink.WantsText();
    m_keepFractions = Method == CalcMethod::KeepFractions;
    if (m_store)
        m_store->setKeepsFractions(m_keepFractions);
    // The candidate table is fixed for the whole walk, so each candidate's text is made once.
    m_candidatePieces.clear();
    m_candidateMoves.clear();
    for (int k = 0; k < std::min(WazaCount, kWazaTableSize); ++k) {
        const std::string& name = WazaTable[static_cast<std::size_t>(k)].Name;
        m_candidatePieces.push_back(makePiece(name));
        m_candidateMoves.push_back(m_store ? static_cast<uint16_t>(m_store->moveIndex(name)) : 0);
    }
    for (FixedMove& fixed : m_fixedMoves)
        fixed.valid = false;
    m_line.assign(prefix.begin(), prefix.end());
    m_length = prefix.size();
    m_depth = 0;

    m_ruled = m_rules && !m_rules->empty();
    if (m_ruled) {
        m_ruleMoves.clear();
        m_ruleIds.clear();
        for (int k = 0; k < std::min(WazaCount, kWazaTableSize); ++k) {
            const std::string& name = WazaTable[static_cast<std::size_t>(k)].Name;
            m_ruleIds.emplace(name, static_cast<uint16_t>(m_ruleMoves.size()));
            m_ruleMoves.push_back(name);
        }
        m_compiled = CompiledRules(*m_rules, m_ruleMoves);
        m_limitCounts.assign(m_compiled.limitCount(), 0);
        m_ruleDepth = 0;
    }
}

uint16_t ComboSearch::ruleMoveOf(const std::string& name) {
    const auto [at, added] = m_ruleIds.emplace(name, static_cast<uint16_t>(m_ruleMoves.size()));
    if (added) {
        // Made again over one more move: the limits keep their ids, so the counts stay right.
        m_ruleMoves.push_back(name);
        m_compiled = CompiledRules(*m_rules, m_ruleMoves);
    }
    return at->second;
}

int ComboSearch::nextAllowedCandidate(int candidate, int count) const {
    const uint64_t* row =
        m_ruleDepth == 0 ? m_compiled.startRow() : m_compiled.followRow(m_ruleCombo[m_ruleDepth - 1]);
    auto index = static_cast<std::size_t>(candidate - 1);
    const auto end = static_cast<std::size_t>(count);
    while (index < end) {
        const uint64_t word = row[index >> 6U] >> (index & 63U);
        if (word == 0) {
            index = (index | 63U) + 1;
            continue;
        }
        index += static_cast<std::size_t>(std::countr_zero(word));
        if (index >= end)
            break;
        if (m_compiled.withinLimits(m_limitCounts.data(), static_cast<uint16_t>(index)))
            return static_cast<int>(index) + 1;
        ++index;
    }
    return count + 1;
}

template <bool KeepFractions>
ComboSearch::Total<KeepFractions> ComboSearch::addHit(Total<KeepFractions> total, int position,
                                                      int32_t damage) const {
    const int32_t rate = PositionRate[static_cast<std::size_t>(position)];
    if constexpr (KeepFractions)
        return AddHundredths(total, ExactHundredths(rate, damage));
    else
        return AddWrapping(total, ScaleDamage(rate, damage));
}

/// The fixed move of a position, split and converted once for as long as the same fields come back:
/// the user may pick another one during a progress report.
const ComboSearch::FixedMove& ComboSearch::fixedMoveAt(int position) {
    FixedMove& fixed = m_fixedMoves[static_cast<std::size_t>(position)];
    std::string line = m_source->FixedMoveFields(position);
    if (!fixed.valid || line != fixed.line) {
        fixed.valid = false;
        fixed.damage = MoveDamage(line, m_source->FixedMoveSite(position));
        const std::string name = MoveName(line);
        fixed.piece = makePiece(name);
        fixed.move = m_store ? static_cast<uint16_t>(m_store->moveIndex(name)) : 0;
        fixed.ruleMove = m_ruled ? ruleMoveOf(name) : 0;
        fixed.line = std::move(line);
        fixed.valid = true;
    }
    return fixed;
}

template <bool KeepFractions, bool Stored, bool Ruled>
void ComboSearch::stepAtMode(int position, Total<KeepFractions> total) {
    if (m_sink->IsCancelled())
        return;
    const int mode = m_source->Mode(position);
    if (mode == ModeFixed) {
        const FixedMove& fixed = fixedMoveAt(position);
        bool allowed = true;
        if constexpr (Ruled) {
            allowed = ruleAllows(fixed.ruleMove);
            if (allowed)
                takeRuleMove(fixed.ruleMove);
        }
        if (allowed) {
            const Total<KeepFractions> next = addHit<KeepFractions>(total, position, fixed.damage);
            const std::size_t base = m_length;
            emitMove<KeepFractions, Stored>(fixed.piece, fixed.move, next);
            if (position < kLastPosition && !(Ruled && m_compiled.endsCombo(fixed.ruleMove)))
                stepAtMode<KeepFractions, Stored, Ruled>(position + 1, next);
            m_length = base;
            if constexpr (Stored)
                --m_depth;
            if constexpr (Ruled)
                dropRuleMove();
        }
    } else if (mode == ModeCandidates && WazaCount >= 1) {
        candidateChain<KeepFractions, Stored, Ruled>(position, 1, total);
    }
    countStep(position, 0);
}

// The recursive form tries candidate c, then calls itself for c + 1 and counts c only after that call
// returns. So the tries run in table order and their counts follow in reverse, after the last try.
template <bool KeepFractions, bool Stored, bool Ruled>
void ComboSearch::candidateChain(int position, int firstCandidate, Total<KeepFractions> total) {
    const int count = static_cast<int>(m_candidatePieces.size());
    int lastStarted = firstCandidate - 1;
    std::vector<uint8_t>& tried = m_tried[static_cast<std::size_t>(position)];
    if constexpr (Ruled)
        tried.clear();
    for (int candidate = firstCandidate;; ++candidate) {
        if constexpr (Ruled) {
            candidate = nextAllowedCandidate(candidate, count);
            if (candidate > count)
                break;
        }
        if (m_sink->IsCancelled())
            break;
        lastStarted = candidate;
        if constexpr (Ruled)
            tried.push_back(static_cast<uint8_t>(candidate));
        // The user may have changed the mode during a progress report: the chain ends here.
        if (m_source->Mode(position) != ModeCandidates || candidate > count)
            break;
        const std::size_t index = static_cast<std::size_t>(candidate - 1);
        const Total<KeepFractions> next = addHit<KeepFractions>(total, position, WazaTable[index].Damage);
        const std::size_t base = m_length;
        if constexpr (Ruled)
            takeRuleMove(static_cast<uint16_t>(index));
        emitMove<KeepFractions, Stored>(m_candidatePieces[index], m_candidateMoves[index], next);
        // A move nothing may follow ends the combo: the next position is not stepped to.
        if (position < kLastPosition && !(Ruled && m_compiled.endsCombo(static_cast<uint16_t>(index))))
            stepAtMode<KeepFractions, Stored, Ruled>(position + 1, next);
        m_length = base;
        if constexpr (Stored)
            --m_depth;
        if constexpr (Ruled)
            dropRuleMove();
        if (candidate + 1 > count)
            break;
    }
    if constexpr (Ruled) {
        for (std::size_t i = tried.size(); i > 0; --i)
            countStep(position, tried[i - 1]);
    } else {
        for (int candidate = lastStarted; candidate >= firstCandidate; --candidate)
            countStep(position, candidate);
    }
}

void ComboSearch::countStep(int position, int candidate) {
    ProgressCount += 1;
    if (ProgressCount >= kStepsPerReport) {
        m_sink->ReportProgress(position, candidate);
        m_textWanted = m_sink->WantsText();
        ProgressCount = 0;
    }
}

/// Keeps the line in the store, writes the prefix, the piece " name  = " and the total as one line
/// when lines are wanted, and keeps " name" in the prefix. A line the full store has no room for is
/// not written either: the run stops at the next step, like a cancellation.
template <bool KeepFractions, bool Stored>
void ComboSearch::emitMove(const MovePiece& piece, uint16_t move, Total<KeepFractions> total) {
    bool kept = true;
    if constexpr (Stored) {
        const uint32_t parent = m_depth == 0 ? ComboStore::kNoParent : m_path[m_depth - 1];
        const std::size_t index = m_store->size();
        ExactDamage stored;
        if constexpr (KeepFractions)
            stored = total;
        else
            stored = {total, 0};
        kept = m_store->append(parent, move, stored);
        if (kept)
            m_path[m_depth] = static_cast<uint32_t>(index);
        ++m_depth;
    }
    constexpr std::size_t kDigitsRoom = kTotalTextRoom;
    const std::size_t needed = m_length + piece.text.size() + kDigitsRoom;
    if (m_line.size() < needed)
        m_line.resize(std::max(needed, 2 * m_line.size()));
    char* out = m_line.data() + m_length;
    // Most pieces fit one fixed-size block, copied with a few moves instead of a call; the padding
    // lands where the total and the next moves are written, or past the line.
    if (piece.text.size() == kPieceBlock)
        std::memcpy(out, piece.text.data(), kPieceBlock);
    else
        std::memcpy(out, piece.text.data(), piece.length);
    m_length += piece.nameEnd;
    if (!m_textWanted || !kept)
        return;
    out += piece.length;
    if constexpr (KeepFractions)
        out = WriteExactText(out, total);
    else
        out = std::to_chars(out, out + kDigitsRoom, total).ptr;
    m_sink->AppendLine(std::string_view(m_line.data(), static_cast<std::size_t>(out - m_line.data())));
}

} // namespace zelkomo
