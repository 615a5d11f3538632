#pragma once

#include "search/Damage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelkomo {

/// One line of a run: the line it extends, the move it adds and the total after it.
struct StoredLine {
    /// The total in whole units and hundredths (0..99, whatever the sign): the line's total when each
    /// hit is truncated, the exact sum when fractions are kept; so both methods sort by it.
    int64_t whole = 0;
    uint32_t parent = 0; ///< index of the line this one extends; kNoParent for a first move
    uint16_t move = 0;   ///< index into the run's move table
    uint8_t depth = 0;   ///< moves in the combo, 1..9
    uint8_t hundredths = 0;

    ExactDamage total() const { return {whole, hundredths}; }
};
static_assert(sizeof(StoredLine) == 16, "a stored line takes 16 bytes");

/// Every line of one run, compact: a line is kept as its parent line, its move and its total, and
/// the moves met in the run are kept once in a small table. Lines are kept in walk order, so a
/// line's index is its place in the walk and its parent always comes before it.
///
/// A store may also hold lines that are only prefixes: lines that other lines extend but that are
/// not rows of their own (a list of the best lines keeps the prefixes its lines need). Orders and
/// filters leave them out; a run of the walk never makes one.
class ComboStore {
public:
    static constexpr uint32_t kNoParent = UINT32_MAX;
    static constexpr std::size_t kDefaultLimit = 50'000'000;
    static constexpr std::size_t kMaxMoves = UINT16_MAX + 1;
    static constexpr std::size_t kMaxDepth = 9;

    ComboStore();

    /// Drops every line and move, and gives their memory back.
    void clear();
    void setLimit(std::size_t lines) { m_limit = lines; }
    std::size_t limit() const { return m_limit; }

    /// Whether the totals are exact hundredths (fractions kept) or whole values x 100.
    void setKeepsFractions(bool keeps) { m_keepsFractions = keeps; }
    bool keepsFractions() const { return m_keepsFractions; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    /// True once the store holds its limit of lines, or its move table is full.
    bool full() const { return m_size >= m_limit || m_movesFull; }

    const StoredLine& operator[](std::size_t index) const {
        return m_chunks[index >> kChunkShift][index & (kChunkLines - 1)];
    }

    /// Adds a line after parent (kNoParent for a first move); false, and nothing added, when full.
    bool append(uint32_t parent, uint16_t move, ExactDamage total);
    /// The same with the total in hundredths.
    bool append(uint32_t parent, uint16_t move, int64_t hundredths) {
        return append(parent, move, AddHundredths({}, hundredths));
    }
    /// Adds a line that is only the prefix of lines added after it, not a row of its own.
    bool appendPrefix(uint32_t parent, uint16_t move, ExactDamage total);

    /// Whether a line is a row, not only a prefix.
    bool isRow(std::size_t index) const {
        const std::size_t word = index / kBitsPerWord;
        return word >= m_prefixBits.size() || (m_prefixBits[word] >> (index % kBitsPerWord) & 1) == 0;
    }
    bool hasPrefixLines() const { return m_prefixLines != 0; }
    /// The lines that are rows.
    std::size_t rowCount() const { return m_size - m_prefixLines; }

    /// The index of a move name (Shift-JIS bytes, trimmed) in the run's table, added when new;
    /// kMaxMoves, and the store full, when the table has no room left.
    std::size_t moveIndex(std::string_view name);
    std::size_t moveCount() const { return m_moveNames.size(); }
    const std::string& moveName(std::size_t move) const { return m_moveNames[move]; }

    /// The moves of a line, first to last; returns how many.
    std::size_t movesOf(std::size_t index, std::array<uint16_t, kMaxDepth>& moves) const;
    /// The total of a line as the results pane shows it: "37", or "37.44" when fractions are kept.
    std::string totalText(std::size_t index) const;

    /// Bytes held for lines and moves.
    std::size_t memoryBytes() const;

private:
    static constexpr std::size_t kChunkShift = 16;
    static constexpr std::size_t kChunkLines = std::size_t{1} << kChunkShift;
    static constexpr std::size_t kBitsPerWord = 64;

    std::vector<std::unique_ptr<StoredLine[]>> m_chunks;
    std::size_t m_size = 0;
    std::size_t m_limit = kDefaultLimit;
    bool m_keepsFractions = false;
    bool m_movesFull = false;
    std::vector<uint64_t> m_prefixBits; // a set bit for each prefix-only line, up to the last one
    std::size_t m_prefixLines = 0;
    std::vector<std::string> m_moveNames;
    std::unordered_map<std::string, uint16_t> m_moveIndex;
};

} // namespace zelkomo
