#pragma once

// The best lines of a set-up found the plain way, to hold BestSearch to: every line the real walk
// writes, kept when it meets the constraints (checked name by name), sorted stably by total, cut at
// the count asked for. The core tests and the fuzzer compare BestSearch with it.

#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

/// A line of the walk: its text, its total and its moves' names.
struct WalkLine {
    std::string text;
    zelkomo::ExactDamage total;
    std::vector<std::string> moves;
};

/// The lines of a walk, and how many of them its sink and its store were given; the two counts
/// differ only when the walk is faulty.
struct BestWalk {
    std::vector<WalkLine> lines;
    std::size_t written = 0;
    std::size_t stored = 0;
};

namespace detail {

class InputPositions : public zelkomo::PositionSource {
public:
    explicit InputPositions(const zelkomo::BestInputs& inputs) : m_inputs(inputs) {}
    int Mode(int position) override { return m_inputs.modes.at(static_cast<std::size_t>(position)); }
    std::string FixedMoveLine(int position) override {
        return m_inputs.fixedMoves.at(static_cast<std::size_t>(position));
    }
    zelkomo::LineSite FixedMoveSite(int position) override {
        return m_inputs.fixedSites.at(static_cast<std::size_t>(position));
    }

private:
    const zelkomo::BestInputs& m_inputs;
};

class KeepingSink : public zelkomo::SearchSink {
public:
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
    std::vector<std::string> lines;
};

} // namespace detail

/// Every line the real walk writes for the set-up: the text it hands the sink, the total and moves
/// its store keeps. A fixed move that does not convert throws ConversionFailure, as in the walk.
inline BestWalk WalkBest(const zelkomo::BestInputs& inputs) {
    using zelkomo::ComboStore;
    auto search = std::make_unique<zelkomo::ComboSearch>();
    std::copy(inputs.candidates.begin(), inputs.candidates.end(), search->WazaTable.begin());
    search->WazaCount = static_cast<int>(inputs.candidates.size());
    search->PositionRate = inputs.rates;
    search->Method = inputs.method;
    search->setRules(inputs.rules);
    ComboStore store;
    search->setStore(&store);
    detail::InputPositions positions(inputs);
    detail::KeepingSink sink;
    search->SearchStep(positions, sink, 0, 0, 0, "");
    BestWalk walk;
    walk.written = sink.lines.size();
    walk.stored = store.size();
    for (std::size_t i = 0; i < std::min(walk.written, walk.stored); ++i) {
        WalkLine line{sink.lines[i], store[i].total(), {}};
        std::array<uint16_t, ComboStore::kMaxDepth> moves{};
        const std::size_t depth = store.movesOf(i, moves);
        for (std::size_t k = 0; k < depth; ++k)
            line.moves.push_back(store.moveName(moves[k]));
        walk.lines.push_back(std::move(line));
    }
    return walk;
}

/// The constraints checked on a line's names, one by one.
inline bool Meets(const WalkLine& line, const zelkomo::BestConstraints& c) {
    const auto depth = static_cast<int>(line.moves.size());
    if (depth < c.minMoves || depth > c.maxMoves)
        return false;
    std::map<std::string, int> counts;
    for (const std::string& move : line.moves)
        ++counts[move];
    for (const std::string& move : c.required) {
        if (counts.count(move) == 0)
            return false;
    }
    for (const std::string& move : c.excluded) {
        if (counts.count(move) != 0)
            return false;
    }
    return std::all_of(counts.begin(), counts.end(),
                       [&c](const auto& entry) { return c.maxRepeats == 0 || entry.second <= c.maxRepeats; });
}

/// The walk's lines that meet the constraints, stably sorted by total, highest first, cut at count:
/// their places in the walk.
inline std::vector<std::size_t> ExpectedBest(const std::vector<WalkLine>& walk,
                                             const zelkomo::BestConstraints& c, std::size_t count) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        if (Meets(walk[i], c))
            kept.push_back(i);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [&walk](std::size_t a, std::size_t b) { return walk[a].total > walk[b].total; });
    kept.resize(std::min(count, kept.size()));
    return kept;
}

} // namespace reference
