#pragma once

// What the walk's benchmarks share: the set-up they walk, the sink that takes the lines as a results
// pane would, one run of the walk and the statistics added to the repetitions.

#include "search/ComboSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace walkbench {

/// The starter fixed, candidates at positions 1 .. candidatePositions, none beyond.
class FixedStarterPositions : public zelkomo::PositionSource {
public:
    FixedStarterPositions(std::string starterLine, int candidatePositions)
        : m_starter(std::move(starterLine)), m_candidatePositions(candidatePositions) {}
    int Mode(int position) override {
        if (position == 0)
            return zelkomo::ModeFixed;
        return position <= m_candidatePositions ? zelkomo::ModeCandidates : zelkomo::ModeNone;
    }
    std::string FixedMoveLine(int position) override { return position == 0 ? m_starter : std::string(); }

private:
    std::string m_starter;
    int m_candidatePositions;
};

/// Copies every line into one reused buffer, as a results pane would take it, and counts them.
class CopySink : public zelkomo::SearchSink {
public:
    CopySink() { m_buffer.reserve(256); }
    void AppendLine(std::string_view line) override {
        m_buffer.assign(line);
        benchmark::DoNotOptimize(m_buffer.data());
        ++m_lines;
    }
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
    long lines() const { return m_lines; }

private:
    std::string m_buffer;
    long m_lines = 0;
};

/// One run of the walk from the starter, with the progress count as at the start of a search.
inline void RunWalk(zelkomo::ComboSearch& search, zelkomo::PositionSource& source,
                    zelkomo::SearchSink& sink) {
    search.ProgressCount = 0;
    search.SearchStep(source, sink, 0, 0, 0, "");
}

inline double Minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

inline double Maximum(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

} // namespace walkbench
