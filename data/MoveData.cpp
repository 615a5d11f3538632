#include "data/MoveData.h"

#include "data/ByteString.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zelkomo {

namespace {

/// Cuts text into its lines in place: each line's bytes are moved down over the breaks before it,
/// so the lines need no second buffer. False, and text left cut short, once there would be more
/// than lineLimit lines.
bool cutIntoLines(std::string& text, std::size_t lineLimit, LineList& lines) {
    text.resize(std::min(text.size(), text.find('\0')));
    if (text.size() > UINT32_MAX)
        throw std::length_error("text too long for its lines");
    char* const bytes = text.data();
    const std::size_t size = text.size();
    std::vector<uint32_t> starts{0};
    std::size_t kept = 0;
    const auto keep = [&](std::size_t begin, std::size_t end) {
        if (starts.size() > lineLimit)
            return false;
        std::memmove(bytes + kept, bytes + begin, end - begin);
        kept += end - begin;
        starts.push_back(static_cast<uint32_t>(kept));
        return true;
    };
    std::size_t at = 0;
    while (at < size) {
        // memchr finds the breaks fast; a CR between here and the next LF breaks the line first.
        const auto* lf = static_cast<const char*>(std::memchr(bytes + at, '\n', size - at));
        const std::size_t lineFeed = lf ? static_cast<std::size_t>(lf - bytes) : size;
        bool joined = false; // a CR right before the LF makes one break with it
        while (const auto* cr = static_cast<const char*>(std::memchr(bytes + at, '\r', lineFeed - at))) {
            const auto carriageReturn = static_cast<std::size_t>(cr - bytes);
            if (!keep(at, carriageReturn))
                return false;
            at = carriageReturn + 1;
            if (at == lineFeed) {
                joined = true;
                break;
            }
        }
        if (lineFeed < size) {
            if (!joined && !keep(at, lineFeed))
                return false;
            at = lineFeed + 1;
        } else {
            if (at < size && !keep(at, size))
                return false;
            at = size;
        }
    }
    text.resize(kept);
    // A file of many breaks leaves much of its buffer unused.
    if (text.capacity() / 2 > kept)
        text.shrink_to_fit();
    lines = LineList(std::move(text), std::move(starts));
    return true;
}

} // namespace

LineList SplitLines(std::string text) {
    LineList lines;
    cutIntoLines(text, SIZE_MAX, lines);
    return lines;
}

LineList LoadLines(const std::string& path, std::size_t limit, std::size_t lineLimit) {
    std::string bytes;
    switch (ReadFileBounded(path, limit, bytes)) {
    case ReadResult::Read:
        break;
    case ReadResult::CannotOpen:
        throw FileOpenFailure(path);
    case ReadResult::TooLarge:
        throw FileTooLargeFailure(path, limit);
    }
    LineList lines;
    if (!cutIntoLines(bytes, lineLimit, lines))
        throw TooManyLinesFailure(path, lineLimit);
    return lines;
}

std::string CharacterKey(std::string_view line) {
    return Trim(line.substr(0, kCharacterKeyBytes));
}

std::string MoveTablePath(std::string_view key) {
    return JoinPath(ProgramDir, ShiftJisToUtf8(key) + ".txt");
}

bool MoveTableExists(std::string_view key) {
    return ShiftJisToUtf8(key).find_first_of(kPathSeparators) == std::string::npos &&
           FileExists(MoveTablePath(key));
}

std::string MoveName(std::string_view line) {
    return Trim(line.substr(0, kMoveNameBytes));
}

int32_t MoveDamage(std::string_view line) {
    std::string_view field =
        line.size() > kMoveNameBytes ? line.substr(kMoveNameBytes, kMoveDamageBytes) : "";
    return StrToInt(Trim(field));
}

int32_t MoveDamage(std::string_view line, const LineSite& site) {
    try {
        return MoveDamage(line);
    } catch (const ConversionFailure& failure) {
        if (site.number == 0)
            throw;
        throw MoveLineFailure(failure.text(), site, MoveName(line), MoveField::Damage);
    }
}

} // namespace zelkomo
