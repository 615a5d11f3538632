#include "data/MoveData.h"

#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

namespace zelkomo {

std::vector<std::string> SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::vector<std::string> LoadLines(const std::string& path, std::size_t limit) {
    std::string bytes;
    switch (ReadFileBounded(path, limit, bytes)) {
    case ReadResult::Read:
        break;
    case ReadResult::CannotOpen:
        throw FileOpenFailure(path);
    case ReadResult::TooLarge:
        throw FileTooLargeFailure(path, limit);
    }
    return SplitLines(bytes);
}

std::string CharacterKey(std::string_view line) {
    return Trim(line.substr(0, kCharacterKeyBytes));
}

std::string MoveTablePath(std::string_view key) {
    return JoinPath(ProgramDir, ShiftJisToUtf8(key) + ".txt");
}

bool MoveTableExists(std::string_view key) {
    return ShiftJisToUtf8(key).find(kPathSeparator) == std::string::npos && FileExists(MoveTablePath(key));
}

std::string MoveName(std::string_view line) {
    return Trim(line.substr(0, kMoveNameBytes));
}

int32_t MoveDamage(std::string_view line) {
    std::string_view field =
        line.size() > kMoveNameBytes ? line.substr(kMoveNameBytes, kMoveDamageBytes) : "";
    return StrToInt(Trim(field));
}

} // namespace zelkomo
