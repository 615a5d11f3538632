#pragma once

// The lines of a store as the results pane shows them, made from the store's moves and totals, for
// the tests and the fuzzer to hold a store to the lines a run wrote.

#include "search/ComboStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace reference {

/// The combo of a line, " name1 name2", Shift-JIS bytes.
inline std::string ComboText(const zelkomo::ComboStore& store, std::size_t line) {
    std::array<uint16_t, zelkomo::ComboStore::kMaxDepth> moves{};
    const std::size_t count = store.movesOf(line, moves);
    std::string text;
    for (std::size_t k = 0; k < count; ++k)
        text += " " + store.moveName(moves[k]);
    return text;
}

/// The whole line: its combo, "  = " and its total.
inline std::string LineText(const zelkomo::ComboStore& store, std::size_t line) {
    return ComboText(store, line) + "  = " + store.totalText(line);
}

} // namespace reference
