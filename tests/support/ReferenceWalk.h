#pragma once

// The combo enumeration written plainly, to hold ComboSearch to: one call per step and per candidate,
// the prefix copied into each call. The core tests, the search benchmark, the fuzzer and the window's
// stress test compare ComboSearch, or the window, with it line for line.

#include "data/ByteString.h"
#include "data/MoveData.h"
#include "search/ComboSearch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

/// Sum wrapped to signed 32 bits.
inline int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

/// rate * damage wrapped to signed 32 bits, then divided by 100 toward zero.
inline int32_t wrappingScale(int32_t rate, int32_t damage) {
    return static_cast<int32_t>(static_cast<uint32_t>(rate) * static_cast<uint32_t>(damage)) / 100;
}

/// A move as a combo line takes it: the name it shows and the base damage.
struct Move {
    std::string name;
    int32_t damage = 0;
};

/// A fixed move line read by the core's field readers: a damage that is no integer throws
/// ConversionFailure.
inline Move coreFixedMove(const std::string& line) {
    return {zelkomo::MoveName(line), zelkomo::MoveDamage(line)};
}

/// A fixed move line as a table holds it: the name padded to bytes 1..32, the damage from byte 33.
inline std::string MoveLine(std::string_view name, int32_t damage) {
    std::string line(name);
    line.resize(zelkomo::kMoveNameBytes, ' ');
    return line + std::to_string(damage);
}

using Rates = std::array<int32_t, zelkomo::kPositionCount>;

class ReferenceWalk {
public:
    /// Reads the move a fixed move line holds; throws when the line has none.
    using FixedMoveReader = std::function<Move(const std::string& line)>;
    /// Told the position and move of every line just before the line is written.
    using MoveObserver = std::function<void(int position, const Move& move)>;

    ReferenceWalk(std::vector<zelkomo::WazaTableRec> candidates, const Rates& rates,
                  zelkomo::PositionSource& source, zelkomo::SearchSink& sink)
        : m_candidates(std::move(candidates)), m_rates(rates), m_source(source), m_sink(sink) {}

    /// Counted steps since the last report: set it before a walk, read it after.
    int progressCount = 0;
    FixedMoveReader readFixedMove = coreFixedMove;
    MoveObserver onMove;

    /// The walk from the starter with nothing before it.
    void run() { step(0, 0, 0, std::string()); }

    /// The walk from (position, candidate) with the total and the prefix so far.
    void step(int p, int c, int32_t total, const std::string& prefix) {
        if (m_sink.IsCancelled())
            return;
        const int count = static_cast<int>(m_candidates.size());
        if (c == 0) {
            const int mode = m_source.Mode(p);
            if (mode == zelkomo::ModeFixed) {
                const Move move = readFixedMove(m_source.FixedMoveLine(p));
                const std::string q = prefix + " " + move.name;
                const int32_t t = write(p, move, q, total);
                if (p < zelkomo::kPositionCount - 1)
                    step(p + 1, 0, t, q);
            } else if (mode == zelkomo::ModeCandidates && count >= 1) {
                step(p, 1, total, prefix);
            }
        } else if (m_source.Mode(p) == zelkomo::ModeCandidates) {
            const zelkomo::WazaTableRec& entry = m_candidates[static_cast<std::size_t>(c - 1)];
            const Move move{zelkomo::Trim(entry.Name), entry.Damage};
            const std::string q = prefix + " " + move.name;
            const int32_t t = write(p, move, q, total);
            if (p < zelkomo::kPositionCount - 1)
                step(p + 1, 0, t, q);
            if (c + 1 <= count)
                step(p, c + 1, total, prefix);
        }
        if (++progressCount >= zelkomo::kStepsPerReport) {
            m_sink.ReportProgress(p, c);
            progressCount = 0;
        }
    }

private:
    /// Writes the line of combo q, which ends in move at position p, and returns its total.
    int32_t write(int p, const Move& move, const std::string& q, int32_t total) {
        const int32_t t =
            wrappingAdd(total, wrappingScale(m_rates[static_cast<std::size_t>(p)], move.damage));
        if (onMove)
            onMove(p, move);
        m_sink.AppendLine(q + "  = " + std::to_string(t));
        return t;
    }

    std::vector<zelkomo::WazaTableRec> m_candidates;
    Rates m_rates;
    zelkomo::PositionSource& m_source;
    zelkomo::SearchSink& m_sink;
};

} // namespace reference
