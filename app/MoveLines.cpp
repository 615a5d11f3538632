#include "MoveLines.h"

#include "ShiftJisText.h"

#include "data/MoveData.h"

#include <algorithm>

std::shared_ptr<const MoveLines> LoadMoveLines(const std::string& path) {
    auto lines = std::make_shared<MoveLines>();
    lines->raw = zelkomo::LoadLines(path);
    lines->text.reserve(lines->raw.size());
    for (const std::string& line : lines->raw) {
        lines->text.push_back(FromShiftJis(line));
        lines->widestBytes = std::max(lines->widestBytes, line.size());
    }
    return lines;
}
