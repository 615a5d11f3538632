#include "app/lists/LineSearch.h"

#include "app/ShiftJisText.h"

#include "data/ByteString.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <string>

namespace {

/// The first UTF-16 unit each code decodes to: a byte on its own, a lead byte at the end of a line,
/// and a lead byte with any byte after it.
class FirstCharacters {
public:
    FirstCharacters() {
        for (int byte = 0; byte < 256; ++byte)
            m_single[static_cast<std::size_t>(byte)] = firstUnit(std::string(1, static_cast<char>(byte)));
        for (std::size_t lead = 0; lead < 256; ++lead) {
            if (!zelkomo::IsLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (std::size_t trail = 0; trail < 256; ++trail)
                m_pairs[slot(lead, trail)] = firstUnit({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }

    /// The first character of line as the lists show it; line is not empty.
    char16_t of(std::string_view line) const {
        const auto lead = static_cast<unsigned char>(line[0]);
        if (!zelkomo::IsLeadByte(lead) || line.size() < 2)
            return m_single[lead];
        return m_pairs[slot(lead, static_cast<unsigned char>(line[1]))];
    }

private:
    static char16_t firstUnit(const std::string& bytes) {
        const QString text = FromShiftJis(bytes);
        return text.isEmpty() ? u'\0' : text.front().unicode();
    }
    /// Lead bytes run 0x81..0x9F and 0xE0..0xFC: 60 of them.
    static std::size_t slot(std::size_t lead, std::size_t trail) {
        return ((lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 0x1F) << 8) | trail;
    }

    std::array<char16_t, 256> m_single{};
    std::array<char16_t, std::size_t{60} * 256> m_pairs{};
};

const FirstCharacters& firstCharacters() {
    static const FirstCharacters table;
    return table;
}

char16_t folded(char16_t unit, Qt::CaseSensitivity cs) {
    return cs == Qt::CaseSensitive ? unit : QChar(unit).toCaseFolded().unicode();
}

} // namespace

bool LineStartsWith(std::string_view line, const QString& text, Qt::CaseSensitivity cs) {
    if (text.isEmpty())
        return true;
    if (line.empty() || folded(firstCharacters().of(line), cs) != folded(text.front().unicode(), cs))
        return false;
    if (text.size() == 1)
        return true;
    // A character takes at most two bytes: the first characters of text lie within twice as many.
    const std::size_t bytes = std::min(line.size(), static_cast<std::size_t>(2 * text.size()));
    return QStringView(FromShiftJis(line.substr(0, bytes))).startsWith(text, cs);
}
