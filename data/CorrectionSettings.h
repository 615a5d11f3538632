#pragma once

#include <array>
#include <cstdint>

namespace zelkomo {

/// The damage correction rates, in hundredths (100 means x1.00).
struct CorrectionSettingsRec {
    int32_t Normal = 0;
    int32_t Counter = 0;
    int32_t Kouka = 0;
    int32_t Half = 0;
    int32_t Bound = 0;
    int32_t WallHit = 0;
    std::array<int32_t, 9> AirHit{}; // [1..8]; [0] unused
};

} // namespace zelkomo
