#pragma once

#include "data/LineList.h"

#include <string>
#include <vector>

/// The lines as strings, to compare with the lines a test expects.
inline std::vector<std::string> Strings(const zelkomo::LineList& lines) {
    return {lines.begin(), lines.end()};
}
