#pragma once

#include "data/MoveData.h"

#include <algorithm>
#include <string>

namespace zelkomo {

/// How a position of the combo is filled. Any other value, -1 (nothing selected) included, is ModeNone.
enum PositionMode : int { ModeNone = 0, ModeFixed = 1, ModeCandidates = 2 };

inline constexpr int kPositionCount = 9; // 0 is the starter, 1..8 the hits after it

/// The captions of the positions, UTF-8: the window's rows, a set-up's messages, the ranking's columns.
inline constexpr const char* kPositionCaptions[kPositionCount] = {
    "始動技", "１発目", "２発目", "３発目", "４発目", "５発目", "６発目", "７発目", "８発目",
};

/// Where the search reads the positions; asked anew at every step, since the user may change the
/// rows while the search reports progress.
class PositionSource {
public:
    virtual ~PositionSource() = default;
    /// Mode of position p (0..8).
    virtual int Mode(int position) = 0;
    /// The full move line fixed at position p, or "" when none is chosen.
    virtual std::string FixedMoveLine(int position) = 0;
    /// The part of that line the search reads, its name and damage fields (bytes 1..40), so that the
    /// rest of a long line costs nothing at each step. Cut from FixedMoveLine unless a source can
    /// give it without the rest.
    virtual std::string FixedMoveFields(int position) {
        std::string line = FixedMoveLine(position);
        line.resize(std::min(line.size(), kMoveNameBytes + kMoveDamageBytes));
        return line;
    }
    /// Where the line fixed at position p is, for a failure to name; by default nowhere known. Asked
    /// only when the line is read anew.
    virtual LineSite FixedMoveSite(int /*position*/) { return {}; }
};

} // namespace zelkomo
