#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zelkomo {

/// The lines of a data file, kept compactly: the bytes of every line one after another in one
/// buffer, and where each line starts, instead of a string each. A file of many short lines then
/// costs little more than its bytes.
class LineList {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(const LineList* lines, std::size_t line) : m_lines(lines), m_line(line) {}
        std::string_view operator*() const { return (*m_lines)[m_line]; }
        Iterator& operator++() {
            ++m_line;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_line;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_line == b.m_line; }

    private:
        const LineList* m_lines = nullptr;
        std::size_t m_line = 0;
    };

    LineList() = default;
    /// bytes holds the lines one after another; starts holds where each begins, then bytes.size().
    LineList(std::string bytes, std::vector<uint32_t> starts);

    std::size_t size() const { return m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t line) const {
        return std::string_view(m_bytes).substr(m_starts[line], m_starts[line + 1] - m_starts[line]);
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    /// Bytes held for the lines and their starts.
    std::size_t memoryBytes() const { return m_bytes.capacity() + m_starts.capacity() * sizeof(uint32_t); }

private:
    std::string m_bytes;
    std::vector<uint32_t> m_starts{0};
};

} // namespace zelkomo
