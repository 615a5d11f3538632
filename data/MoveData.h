#pragma once

#include "data/Failure.h"
#include "data/LineList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

/// One line of a move table: name in bytes 1..32, base damage in bytes 33..40, free text after.
using MoveLine = std::string;

inline constexpr std::size_t kMoveNameBytes = 32;
inline constexpr std::size_t kMoveDamageBytes = 8;
inline constexpr std::size_t kCharacterKeyBytes = 8;

/// Cuts text into lines: CR LF, lone CR and lone LF are each one break; the text after the last break
/// is a line only if not empty; a NUL byte ends the text.
LineList SplitLines(std::string text);

/// Bytes a character list or a move table may hold.
inline constexpr std::size_t kDataFileLimit = std::size_t(64) << 20;
/// Lines a character list or a move table may hold: what the lists cost grows with their lines, and a
/// file of line breaks alone would make 64 MiB of lines.
inline constexpr std::size_t kDataLineLimit = 1'000'000;

/// The lines of the file at path (read-only, read whole). A file that cannot be opened or is not a
/// regular file throws FileOpenFailure(path); one of more than limit bytes throws
/// FileTooLargeFailure(path, limit); one of more than lineLimit lines throws
/// TooManyLinesFailure(path, lineLimit).
LineList LoadLines(const std::string& path, std::size_t limit = kDataFileLimit,
                   std::size_t lineLimit = kDataLineLimit);

/// Trim of bytes 1..8 of a character line.
std::string CharacterKey(std::string_view line);

/// JoinPath(ProgramDir, key + ".txt"), the key decoded from Shift-JIS to this machine's file names.
std::string MoveTablePath(std::string_view key);

/// True when the move table of key is a regular file in ProgramDir. A key whose file name would
/// reach into another folder (a "/" in it, or a "\" on Windows) names no table there.
bool MoveTableExists(std::string_view key);

/// Trim of bytes 1..32.
std::string MoveName(std::string_view line);

/// StrToInt of Trim(bytes 33..40); an absent or non-integer field throws ConversionFailure.
int32_t MoveDamage(std::string_view line);
/// MoveDamage of the line at site; a field that is not an integer throws MoveLineFailure, which names
/// the site, the move and the field, when the site's number is known (ConversionFailure otherwise).
int32_t MoveDamage(std::string_view line, const LineSite& site);

} // namespace zelkomo
