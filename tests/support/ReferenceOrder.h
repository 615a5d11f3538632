#pragma once

// The plain form of the ranking's orders, for the tests and the fuzzer: a stable sort of the walk
// order with the comparison written out, and the combos compared by their decoded names.

#include "data/ShiftJis.h"
#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace reference {

/// The names of a line's moves, decoded, first move first.
inline std::vector<std::u16string> NamesOf(const zelkomo::ComboStore& store, uint32_t line) {
    std::array<uint16_t, zelkomo::ComboStore::kMaxDepth> moves{};
    const std::size_t count = store.movesOf(line, moves);
    std::vector<std::u16string> names;
    for (std::size_t k = 0; k < count; ++k)
        names.push_back(zelkomo::ShiftJisToUtf16(store.moveName(moves[k])));
    return names;
}

inline std::vector<uint32_t> PlainOrder(const zelkomo::ComboStore& store, zelkomo::LineOrder order) {
    using zelkomo::OrderKey;
    std::vector<uint32_t> lines(store.size());
    std::iota(lines.begin(), lines.end(), 0u);
    const auto before = [&](uint32_t a, uint32_t b) {
        switch (order.key) {
        case OrderKey::Total:
            return store[a].total() < store[b].total();
        case OrderKey::Moves:
            return store[a].depth < store[b].depth;
        case OrderKey::Combo:
            return NamesOf(store, a) < NamesOf(store, b);
        case OrderKey::Walk:
            break;
        }
        return a < b;
    };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](uint32_t a, uint32_t b) { return order.descending ? before(b, a) : before(a, b); });
    return lines;
}

} // namespace reference
