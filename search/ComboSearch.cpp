#include "search/ComboSearch.h"

#include "data/MoveData.h"
#include "search/ComboStore.h"
#include "search/LineCount.h"

#include <algorithm>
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
    RuleStateOf<Ruled> rules;
    if constexpr (Ruled)
        rules = {&m_startRule, m_limitFieldsAtStart};
    if (candidate == 0)
        stepAtMode<KeepFractions, Stored, Ruled>(position, total, rules);
    else if constexpr (Ruled)
        ruledChain<KeepFractions, Stored>(position, candidate, total, rules);
    else
        candidateChain<KeepFractions, Stored>(position, candidate, total);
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
        m_fixedRules.clear();
        m_compiled = CompiledRules(*m_rules, m_ruleMoves);
        const std::size_t limits = m_compiled.limitCount();
        m_packedLimits = limits <= kPackedLimits;
        // The candidates' rule moves first, then the lists that point to them.
        m_candidateRules.clear();
        m_candidateRules.reserve(m_candidatePieces.size());
        for (std::size_t k = 0; k < m_candidatePieces.size(); ++k) {
            RuleMove& rule = m_candidateRules.emplace_back(makeRuleMove(static_cast<uint16_t>(k)));
            rule.candidate = static_cast<uint8_t>(k + 1);
            rule.storeMove = m_candidateMoves[k];
            rule.piece = &m_candidatePieces[k];
        }
        for (RuleMove& rule : m_candidateRules)
            rule.next = candidatesAfter(rule.id);
        m_startRule = RuleMove();
        for (RuleMove& rule : m_candidateRules) {
            if (m_compiled.starts(rule.id))
                m_startRule.next.push_back(&rule);
        }
        m_limitFieldsAtStart = 0;
        m_limitCounts.assign(limits, 0);
        m_fullLimits = 0;
        for (std::size_t limit = 0; limit < limits; ++limit) {
            if (m_packedLimits)
                m_limitFieldsAtStart |= uint64_t{8U - m_compiled.limitMax(limit)} << (4 * limit);
            m_fullLimits += m_compiled.limitMax(limit) == 0 ? 1 : 0;
        }
    }
}

ComboSearch::RuleMove ComboSearch::makeRuleMove(uint16_t id) const {
    static_assert(kWazaTableSize <= UINT8_MAX, "a candidate's number is kept in a byte");
    RuleMove rule;
    rule.id = id;
    rule.ends = m_compiled.endsCombo(id);
    if (m_packedLimits) {
        for (const uint16_t limit : m_compiled.limitsOf(id)) {
            rule.limitAdd |= uint64_t{1} << (4U * limit);
            rule.limitFull |= uint64_t{8} << (4U * limit);
        }
    }
    return rule;
}

std::vector<const ComboSearch::RuleMove*> ComboSearch::candidatesAfter(uint16_t id) const {
    std::vector<const RuleMove*> next;
    for (const RuleMove& candidate : m_candidateRules) {
        if (m_compiled.follows(id, candidate.id))
            next.push_back(&candidate);
    }
    return next;
}

const ComboSearch::RuleMove& ComboSearch::ruleMoveAt(uint16_t id) const {
    return id < m_candidateRules.size() ? m_candidateRules[id] : m_fixedRules[id - m_candidateRules.size()];
}

void ComboSearch::countLimits(uint16_t move) {
    for (const uint16_t limit : m_compiled.limitsOf(move))
        m_fullLimits += ++m_limitCounts[limit] == m_compiled.limitMax(limit) ? 1 : 0;
}

void ComboSearch::uncountLimits(uint16_t move) {
    for (const uint16_t limit : m_compiled.limitsOf(move))
        m_fullLimits -= m_limitCounts[limit]-- == m_compiled.limitMax(limit) ? 1 : 0;
}

uint16_t ComboSearch::ruleMoveOf(const std::string& name) {
    const auto [at, added] = m_ruleIds.emplace(name, static_cast<uint16_t>(m_ruleMoves.size()));
    if (added) {
        // Made again over one more move: the limits keep their ids, so the counts stay right, and what
        // may follow the moves already made stays as it was.
        m_ruleMoves.push_back(name);
        m_compiled = CompiledRules(*m_rules, m_ruleMoves);
        RuleMove& rule = m_fixedRules.emplace_back(makeRuleMove(at->second));
        rule.next = candidatesAfter(rule.id);
    }
    return at->second;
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
        fixed.rule = m_ruled ? &ruleMoveAt(ruleMoveOf(name)) : nullptr;
        fixed.line = std::move(line);
        fixed.valid = true;
    }
    return fixed;
}

template <bool KeepFractions, bool Stored, bool Ruled>
void ComboSearch::stepAtMode(int position, Total<KeepFractions> total, RuleStateOf<Ruled> rules) {
    if (m_sink->IsCancelled())
        return;
    const int mode = m_source->Mode(position);
    if (mode == ModeFixed) {
        const FixedMove& fixed = fixedMoveAt(position);
        const Total<KeepFractions> next = addHit<KeepFractions>(total, position, fixed.damage);
        if constexpr (Ruled) {
            if (ruleAllows(rules, *fixed.rule))
                takeMove<KeepFractions, Stored, true>(position, fixed.piece, fixed.move, next,
                                                      after(rules, *fixed.rule));
        } else {
            takeMove<KeepFractions, Stored, false>(position, fixed.piece, fixed.move, next, rules);
        }
    } else if (mode == ModeCandidates && WazaCount >= 1) {
        if constexpr (Ruled)
            ruledChain<KeepFractions, Stored>(position, 1, total, rules);
        else
            candidateChain<KeepFractions, Stored>(position, 1, total);
    }
    countStep(position, 0);
}

/// Writes the line of the move just added to the combo and walks on below it, unless the rules end the
/// combo with it; then takes the move off the line again.
template <bool KeepFractions, bool Stored, bool Ruled>
void ComboSearch::takeMove(int position, const MovePiece& piece, uint16_t move, Total<KeepFractions> total,
                           RuleStateOf<Ruled> after) {
    const std::size_t base = m_length;
    emitMove<KeepFractions, Stored>(piece, move, total);
    if constexpr (Ruled) {
        if (position < kLastPosition && !after.last->ends) {
            if (!m_packedLimits)
                countLimits(after.last->id);
            stepAtMode<KeepFractions, Stored, true>(position + 1, total, after);
            if (!m_packedLimits)
                uncountLimits(after.last->id);
        }
    } else if (position < kLastPosition) {
        stepAtMode<KeepFractions, Stored, false>(position + 1, total, after);
    }
    m_length = base;
    if constexpr (Stored)
        --m_depth;
}

// The recursive form tries candidate c, then calls itself for c + 1 and counts c only after that call
// returns. So the tries run in table order and their counts follow in reverse, after the last try.
template <bool KeepFractions, bool Stored>
void ComboSearch::candidateChain(int position, int firstCandidate, Total<KeepFractions> total) {
    const int count = static_cast<int>(m_candidatePieces.size());
    int lastStarted = firstCandidate - 1;
    for (int candidate = firstCandidate;; ++candidate) {
        if (m_sink->IsCancelled())
            break;
        lastStarted = candidate;
        // The user may have changed the mode during a progress report: the chain ends here.
        if (m_source->Mode(position) != ModeCandidates || candidate > count)
            break;
        const std::size_t index = static_cast<std::size_t>(candidate - 1);
        takeMove<KeepFractions, Stored, false>(
            position, m_candidatePieces[index], m_candidateMoves[index],
            addHit<KeepFractions>(total, position, WazaTable[index].Damage), NoRuleState{});
        if (candidate + 1 > count)
            break;
    }
    for (int candidate = lastStarted; candidate >= firstCandidate; --candidate)
        countStep(position, candidate);
}

// The chain of candidateChain over only the candidates the rules let the combo take here: those that
// may follow its last move (or start it), less those of a full limit.
template <bool KeepFractions, bool Stored>
void ComboSearch::ruledChain(int position, int firstCandidate, Total<KeepFractions> total, RuleState rules) {
    const std::vector<const RuleMove*>* allowed = &rules.last->next;
    if (anyLimitFull(rules)) {
        std::vector<const RuleMove*>& within = m_withinLimits[static_cast<std::size_t>(position)];
        within.clear();
        for (const RuleMove* candidate : *allowed) {
            if (withinLimits(rules, *candidate))
                within.push_back(candidate);
        }
        allowed = &within;
    }
    const RuleMove* const* const begin = allowed->data();
    const RuleMove* const* const end = begin + allowed->size();
    const RuleMove* const* const first =
        firstCandidate <= 1 ? begin : std::partition_point(begin, end, [&](const RuleMove* candidate) {
            return candidate->candidate < firstCandidate;
        });
    const RuleMove* const* next = first; // past the last try started
    while (next != end) {
        if (m_sink->IsCancelled())
            break;
        const RuleMove& rule = **next;
        ++next;
        if (m_source->Mode(position) != ModeCandidates)
            break;
        const int32_t damage = WazaTable[std::size_t{rule.candidate} - 1].Damage;
        takeMove<KeepFractions, Stored, true>(position, *rule.piece, rule.storeMove,
                                              addHit<KeepFractions>(total, position, damage),
                                              after(rules, rule));
    }
    for (const RuleMove* const* tried = next; tried != first; --tried)
        countStep(position, tried[-1]->candidate);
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
