#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace zelkomo {

/// The move tables of a folder as it was listed once: which keys MoveTableExists would find there
/// then, without a look-up on the disk for each key. A character list of a million lines is checked
/// in a moment instead of seconds.
class MoveTableFolder {
public:
    /// Lists dir (a folder path with or without its trailing separator); a folder that cannot be
    /// listed holds no tables.
    explicit MoveTableFolder(const std::string& dir);

    /// True when key's move table, its decoded key and ".txt", is a regular file of the folder
    /// (through a symbolic link too); a key with a separator in it names none. On Windows the names
    /// match in any case, as the system finds files.
    bool holds(std::string_view key) const;
    /// True when key's rules file, its decoded key and ".link.txt", is a regular file of the folder,
    /// found as holds finds a move table.
    bool holdsRules(std::string_view key) const;

private:
    bool holdsFile(std::string_view key, std::string_view suffix) const;

    std::unordered_set<std::string> m_tables; // the names of the regular files ending in ".txt"
};

} // namespace zelkomo
