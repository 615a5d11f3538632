#include "search/ComboSearch.h"

#include "data/MoveData.h"

#include <algorithm>
#include <charconv>

namespace zelkomo {

namespace {

int32_t addWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int kLastPosition = kPositionCount - 1;

} // namespace

int32_t ScaleDamage(int32_t rate, int32_t damage) {
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(rate) * static_cast<uint32_t>(damage));
    return product / 100;
}

WazaTableRec MakeWazaTableRec(std::string_view moveLine) {
    WazaTableRec rec;
    rec.Name = MoveName(moveLine);
    rec.Damage = MoveDamage(moveLine);
    return rec;
}

std::array<int32_t, kPositionCount> PositionRatesFor(int hitState, const CorrectionSettingsRec& settings) {
    std::array<int32_t, kPositionCount> rates{};
    rates[0] = hitState == 1 ? settings.Counter : hitState == 2 ? settings.Kouka : settings.Normal;
    for (std::size_t n = 1; n < rates.size(); ++n)
        rates[n] = settings.AirHit[n];
    return rates;
}

ComboSearch& ProgramSearch() {
    static ComboSearch search;
    return search;
}

void ComboSearch::SearchStep(PositionSource& source, SearchSink& sink, int position, int candidate,
                             int32_t total, std::string_view prefix) {
    m_source = &source;
    m_sink = &sink;
    m_prefix.assign(prefix);
    if (candidate == 0)
        stepAtMode(position, total);
    else
        candidateChain(position, candidate, total);
}

void ComboSearch::stepAtMode(int position, int32_t total) {
    if (m_sink->IsCancelled())
        return;
    const int mode = m_source->Mode(position);
    if (mode == ModeFixed) {
        const std::string line = m_source->FixedMoveLine(position);
        const int32_t damage = MoveDamage(line);
        const int32_t next = addWrapping(total, ScaleDamage(PositionRate[position], damage));
        const std::size_t base = m_prefix.size();
        emitMove(MoveName(line), next);
        if (position < kLastPosition)
            stepAtMode(position + 1, next);
        m_prefix.resize(base);
    } else if (mode == ModeCandidates && WazaCount >= 1) {
        candidateChain(position, 1, total);
    }
    countStep(position, 0);
}

// The recursive form tries candidate c, then calls itself for c + 1 and counts c only after that call
// returns. So the tries run in table order and their counts follow in reverse, after the last try.
void ComboSearch::candidateChain(int position, int firstCandidate, int32_t total) {
    const int count = std::min(WazaCount, kWazaTableSize);
    int lastStarted = firstCandidate - 1;
    for (int candidate = firstCandidate;; ++candidate) {
        if (m_sink->IsCancelled())
            break;
        lastStarted = candidate;
        // The user may have changed the mode during a progress report: the chain ends here.
        if (m_source->Mode(position) != ModeCandidates || candidate > kWazaTableSize)
            break;
        const WazaTableRec& entry = WazaTable[static_cast<std::size_t>(candidate - 1)];
        const int32_t next = addWrapping(total, ScaleDamage(PositionRate[position], entry.Damage));
        const std::size_t base = m_prefix.size();
        emitMove(entry.Name, next);
        if (position < kLastPosition)
            stepAtMode(position + 1, next);
        m_prefix.resize(base);
        if (candidate + 1 > count)
            break;
    }
    for (int candidate = lastStarted; candidate >= firstCandidate; --candidate)
        countStep(position, candidate);
}

void ComboSearch::countStep(int position, int candidate) {
    ProgressCount += 1;
    if (ProgressCount > kProgressInterval) {
        m_sink->ReportProgress(position, candidate);
        ProgressCount = 0;
    }
}

/// Appends " name" to the prefix (it stays there for the steps below) and writes the line with the total.
void ComboSearch::emitMove(std::string_view name, int32_t total) {
    m_prefix += ' ';
    m_prefix += name;
    const std::size_t cut = m_prefix.size();
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, total).ptr;
    m_prefix += "  = ";
    m_prefix.append(digits, end);
    m_sink->AppendLine(m_prefix);
    m_prefix.resize(cut);
}

} // namespace zelkomo
