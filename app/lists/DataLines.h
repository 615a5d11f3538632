#pragma once

#include "data/LineList.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

/// The lines of a data file (a move table or the character list), the bytes as read, which the
/// search uses. Shared, unchanged, by every list that shows them.
struct DataLines {
    zelkomo::LineList raw;
    /// Bytes of the longest line: its width in half-width columns.
    std::size_t widestBytes = 0;
    /// The file's name as a message names it, UTF-8; empty when none was given.
    std::string name;
};

/// Bytes of a line that a list or the character box shows at most. Text, painting and popups then
/// cost the same whatever the length of the line; the whole line stays in memory for the search.
inline constexpr std::size_t kShownBytes = 256;

/// The first kShownBytes bytes of line at most, cut between two characters, decoded, with "…"
/// after them when the line goes on.
QString ShownText(std::string_view line);

/// Half-width columns of the widest shown text of lines whose longest has widestBytes bytes.
int ShownColumns(std::size_t widestBytes);

/// LoadLines of path, the file known by name; throws like LoadLines.
std::shared_ptr<const DataLines> LoadDataLines(const std::string& path, const std::string& name = {});
