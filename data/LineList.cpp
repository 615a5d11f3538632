#include "data/LineList.h"

#include <stdexcept>
#include <utility>

namespace zelkomo {

LineList::LineList(std::string bytes, std::vector<uint32_t> starts)
    : m_bytes(std::move(bytes)), m_starts(std::move(starts)) {
    if (m_starts.empty() || m_starts.front() != 0 || m_starts.back() != m_bytes.size())
        throw std::invalid_argument("line starts do not cover the bytes");
}

} // namespace zelkomo
