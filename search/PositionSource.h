#pragma once

#include <string>

namespace zelkomo {

/// How a position of the combo is filled. Any other value, -1 (nothing selected) included, is ModeNone.
enum PositionMode : int { ModeNone = 0, ModeFixed = 1, ModeCandidates = 2 };

inline constexpr int kPositionCount = 9; // 0 is the starter, 1..8 the hits after it

/// Where the search reads the positions; asked anew at every step, since the user may change the
/// rows while the search reports progress.
class PositionSource {
public:
    virtual ~PositionSource() = default;
    /// Mode of position p (0..8).
    virtual int Mode(int position) = 0;
    /// The full move line fixed at position p, or "" when none is chosen.
    virtual std::string FixedMoveLine(int position) = 0;
};

} // namespace zelkomo
