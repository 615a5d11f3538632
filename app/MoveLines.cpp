#include "MoveLines.h"

#include "data/MoveData.h"
#include "data/ShiftJis.h"

#include <algorithm>

QString FromShiftJis(std::string_view bytes) {
    const std::u16string wide = zelkomo::ShiftJisToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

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
