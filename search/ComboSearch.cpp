#include "search/ComboSearch.h"

#include "data/MoveData.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace zelkomo {

namespace {

int32_t addWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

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
    beginRun(source, sink, prefix);
    if (candidate == 0)
        stepAtMode(position, total);
    else
        candidateChain(position, candidate, total);
}

void ComboSearch::beginRun(PositionSource& source, SearchSink& sink, std::string_view prefix) {
    m_source = &source;
    m_sink = &sink;
    // The candidate table is fixed for the whole walk, so each candidate's text is made once.
    m_candidatePieces.clear();
    for (int k = 0; k < std::min(WazaCount, kWazaTableSize); ++k)
        m_candidatePieces.push_back(makePiece(WazaTable[static_cast<std::size_t>(k)].Name));
    m_line.assign(prefix.begin(), prefix.end());
    m_length = prefix.size();
}

void ComboSearch::stepAtMode(int position, int32_t total) {
    if (m_sink->IsCancelled())
        return;
    const int mode = m_source->Mode(position);
    if (mode == ModeFixed) {
        const std::string line = m_source->FixedMoveLine(position);
        const int32_t damage = MoveDamage(line);
        const int32_t next = addWrapping(total, ScaleDamage(PositionRate[position], damage));
        const MovePiece piece = makePiece(MoveName(line));
        const std::size_t base = m_length;
        emitMove(piece, next);
        if (position < kLastPosition)
            stepAtMode(position + 1, next);
        m_length = base;
    } else if (mode == ModeCandidates && WazaCount >= 1) {
        candidateChain(position, 1, total);
    }
    countStep(position, 0);
}

// The recursive form tries candidate c, then calls itself for c + 1 and counts c only after that call
// returns. So the tries run in table order and their counts follow in reverse, after the last try.
void ComboSearch::candidateChain(int position, int firstCandidate, int32_t total) {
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
        const MovePiece& piece = m_candidatePieces[index];
        const int32_t next = addWrapping(total, ScaleDamage(PositionRate[position], WazaTable[index].Damage));
        const std::size_t base = m_length;
        emitMove(piece, next);
        if (position < kLastPosition)
            stepAtMode(position + 1, next);
        m_length = base;
        if (candidate + 1 > count)
            break;
    }
    for (int candidate = lastStarted; candidate >= firstCandidate; --candidate)
        countStep(position, candidate);
}

void ComboSearch::countStep(int position, int candidate) {
    ProgressCount += 1;
    if (ProgressCount >= kStepsPerReport) {
        m_sink->ReportProgress(position, candidate);
        ProgressCount = 0;
    }
}

/// Writes the prefix, the piece " name  = " and the total as one line; keeps " name" in the prefix.
void ComboSearch::emitMove(const MovePiece& piece, int32_t total) {
    constexpr std::size_t kDigitsRoom = 12;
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
    out = std::to_chars(out + piece.length, out + piece.length + kDigitsRoom, total).ptr;
    m_sink->AppendLine(std::string_view(m_line.data(), static_cast<std::size_t>(out - m_line.data())));
    m_length += piece.nameEnd;
}

} // namespace zelkomo
