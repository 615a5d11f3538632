#pragma once

#include "search/ComboStore.h"

#include <cstdint>
#include <stop_token>
#include <vector>

namespace zelkomo {

/// Every line of the store in the order of its moves' names, compared name by name from the first
/// move, a combo before the longer combos it begins; lines of the same text keep their walk order.
/// Empty once stop is requested.
std::vector<uint32_t> OrderByComboText(const ComboStore& store, bool descending, const std::stop_token& stop);

} // namespace zelkomo
