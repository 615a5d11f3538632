#pragma once

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The lines of a move table: the bytes as read, which the search uses, and the same lines decoded
/// once for display. Shared, unchanged, by every list that shows the table.
struct MoveLines {
    std::vector<std::string> raw;
    std::vector<QString> text;
    /// Bytes of the longest line: its width in half-width columns.
    std::size_t widestBytes = 0;
};

/// LoadLines of path, decoded; throws FileOpenFailure like LoadLines.
std::shared_ptr<const MoveLines> LoadMoveLines(const std::string& path);
