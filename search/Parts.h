#pragma once

#include <algorithm>
#include <cstddef>
#include <stop_token>
#include <thread>
#include <vector>

namespace zelkomo {

/// Lines a pass goes through between two looks at its stop token: a few milliseconds of work.
inline constexpr std::size_t kStopCheckLines = std::size_t{1} << 20;

/// Whether a pass at line i of those from begin should stop: stop is looked at every kStopCheckLines.
inline bool StopDue(std::size_t i, std::size_t begin, const std::stop_token& stop) {
    return (i - begin) % kStopCheckLines == 0 && stop.stop_requested();
}

/// How many parts a pass over count lines is cut into: one for small stores, where a thread costs
/// more than it saves, else one a core, at most four.
inline unsigned PartsFor(std::size_t count) {
    constexpr std::size_t kLinesPerPart = std::size_t{1} << 18;
    constexpr unsigned kMaxParts = 4;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(
        std::clamp<std::size_t>(count / kLinesPerPart, 1, std::min(cores, kMaxParts)));
}

/// The first line of part `part` when count lines are cut into parts parts.
inline std::size_t PartBegin(std::size_t count, unsigned parts, unsigned part) {
    return count / parts * part + std::min<std::size_t>(part, count % parts);
}

/// Runs work(part, begin, end) for each part of [0, count), the last part on the calling thread and
/// the others on threads of their own, and returns when all are done. work must not throw.
template <typename Work> void RunInParts(std::size_t count, unsigned parts, const Work& work) {
    std::vector<std::jthread> threads;
    threads.reserve(parts - 1);
    for (unsigned part = 0; part + 1 < parts; ++part)
        threads.emplace_back(work, part, PartBegin(count, parts, part), PartBegin(count, parts, part + 1));
    work(parts - 1, PartBegin(count, parts, parts - 1), count);
}

} // namespace zelkomo
