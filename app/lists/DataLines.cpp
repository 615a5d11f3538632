#include "app/lists/DataLines.h"

#include "app/ShiftJisText.h"

#include "data/ByteString.h"
#include "data/MoveData.h"

#include <algorithm>

namespace {

/// "…" is a full-width character in the window's font.
constexpr int kEllipsisColumns = 2;

} // namespace

QString ShownText(std::string_view line) {
    if (line.size() <= kShownBytes)
        return FromShiftJis(line);
    // Walk the characters from the start, so that a trail byte is never taken for a lead byte.
    std::size_t cut = 0;
    while (cut < kShownBytes) {
        const std::size_t next = cut + (zelkomo::IsLeadByte(static_cast<unsigned char>(line[cut])) ? 2 : 1);
        if (next > kShownBytes)
            break;
        cut = next;
    }
    return FromShiftJis(line.substr(0, cut)) + QChar(0x2026);
}

int ShownColumns(std::size_t widestBytes) {
    if (widestBytes <= kShownBytes)
        return static_cast<int>(widestBytes);
    return static_cast<int>(kShownBytes) + kEllipsisColumns;
}

std::shared_ptr<const DataLines> LoadDataLines(const std::string& path, const std::string& name) {
    auto lines = std::make_shared<DataLines>();
    lines->name = name;
    lines->raw = zelkomo::LoadLines(path);
    for (const std::string_view line : lines->raw)
        lines->widestBytes = std::max(lines->widestBytes, line.size());
    return lines;
}
