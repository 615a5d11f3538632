/*
 * Stores the lines of a run as a tree of parent links in fixed-size chunks, with move names held
 * once in a side table. A caller gets a move's number from moveIndex, then appends lines that
 * refer to it and to an earlier line. Reading a combo back follows the parent links from its last
 * move to its first.
 */
#include "search/ComboStore.h"

#include <charconv>
#include <cstdlib>

namespace zelkomo {

ComboStore::ComboStore() = default;

// The line limit and the fractions setting survive, so the next run inherits them.
void ComboStore::clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_size = 0;
    m_movesFull = false;
    m_prefixBits.clear();
    m_prefixBits.shrink_to_fit();
    m_prefixLines = 0;
    m_moveNames.clear();
    m_moveIndex.clear();
}

bool ComboStore::append(uint32_t parent, uint16_t move, ExactDamage total) {
    if (full())
        return false;
    const std::size_t chunk = m_size >> kChunkShift;
    if (chunk == m_chunks.size()) {
        // Chunks are never moved, so the store grows without copying and holds only what it uses.
        m_chunks.push_back(std::make_unique_for_overwrite<StoredLine[]>(kChunkLines));
    }
    // With 65536 lines to a chunk, index 65537 is slot 1 of chunk 1.
    StoredLine& line = m_chunks[chunk][m_size & (kChunkLines - 1)];
    line.whole = total.whole;
    line.parent = parent;
    line.move = move;
    // Reads the parent's depth, so the parent must already be stored.
    line.depth = parent == kNoParent ? 1 : static_cast<uint8_t>((*this)[parent].depth + 1);
    line.hundredths = static_cast<uint8_t>(total.hundredths);
    ++m_size;
    return true;
}

bool ComboStore::appendPrefix(uint32_t parent, uint16_t move, ExactDamage total) {
    // Taken before append, which advances m_size.
    const std::size_t index = m_size;
    if (!append(parent, move, total))
        return false;
    const std::size_t word = index / kBitsPerWord;
    // The bitmap reaches only the last prefix line, and isRow takes anything beyond it as a row.
    // Index 130 sets bit 2 of word 2.
    if (word >= m_prefixBits.size())
        m_prefixBits.resize(word + 1, 0);
    m_prefixBits[word] |= uint64_t{1} << (index % kBitsPerWord);
    ++m_prefixLines;
    return true;
}

std::size_t ComboStore::moveIndex(std::string_view name) {
    // Looked up before the room check, so known names still resolve once the table is full.
    const auto found = m_moveIndex.find(std::string(name));
    if (found != m_moveIndex.end())
        return found->second;
    if (m_moveNames.size() >= kMaxMoves) {
        m_movesFull = true;
        return kMaxMoves;
    }
    const auto index = static_cast<uint16_t>(m_moveNames.size());
    m_moveNames.emplace_back(name);
    m_moveIndex.emplace(m_moveNames.back(), index);
    return index;
}

std::size_t ComboStore::movesOf(std::size_t index, std::array<uint16_t, kMaxDepth>& moves) const {
    const std::size_t depth = std::min<std::size_t>((*this)[index].depth, kMaxDepth);
    std::size_t at = index;
    // Fills from the back, and stops by depth, so a first move's kNoParent is never used as an
    // index.
    for (std::size_t k = depth; k > 0; --k) {
        const StoredLine& line = (*this)[at];
        moves[k - 1] = line.move;
        at = line.parent;
    }
    return depth;
}

std::string ComboStore::totalText(std::size_t index) const {
    const StoredLine& line = (*this)[index];
    char text[kTotalTextRoom];
    char* end = m_keepsFractions ? WriteExactText(text, line.total())
                                 : std::to_chars(text, text + sizeof text, line.whole).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::size_t ComboStore::memoryBytes() const {
    // The last chunk counts whole, however few lines it holds.
    std::size_t bytes =
        m_chunks.size() * kChunkLines * sizeof(StoredLine) + m_prefixBits.capacity() * sizeof(uint64_t);
    for (const std::string& name : m_moveNames)
        bytes += name.capacity() + sizeof(std::string);
    return bytes;
}

} // namespace zelkomo
