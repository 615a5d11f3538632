#include "data/Failure.h"

#include "data/NativePath.h"
#include "data/ShiftJis.h"

#include <utility>

namespace zelkomo {

namespace {

/// Decimal digits of value in groups of three: 67,108,864.
std::string groupedDigits(std::size_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace

// Appended rather than added with +: g++ 12 at -O3 warns about a string made by "'" + string, a
// known false alarm (-Wrestrict) that the builds treating warnings as errors would stop at.
ConversionFailure::ConversionFailure(const std::string& text)
    : Failure(std::string("'").append(ShiftJisToUtf8(text)).append("' は整数ではありません")), m_text(text) {}

MoveLineFailure::MoveLineFailure(const std::string& text, LineSite site, std::string moveName,
                                 MoveField field)
    : ConversionFailure(text), m_site(std::move(site)), m_moveName(std::move(moveName)), m_field(field) {}

std::string MoveLineFailure::placedMessage() const {
    std::string placed = m_site.file + " " + std::to_string(m_site.number) + " 行目";
    // A line without a name reads "5 行目の威力", not with a blank where the name would be.
    if (!m_moveName.empty())
        placed.append(" ").append(ShiftJisToUtf8(m_moveName)).append(" ");
    switch (m_field) {
    case MoveField::Damage:
        placed += "の威力";
        break;
    }
    return placed.append(" ").append(what());
}

FileOpenFailure::FileOpenFailure(const std::string& path)
    : Failure("ﾌｧｲﾙ " + DisplayPath(path) + " は開けません"), m_path(path) {}

FileTooLargeFailure::FileTooLargeFailure(const std::string& path, std::size_t limit)
    : Failure("ﾌｧｲﾙ " + DisplayPath(path) + " は上限の " + SizeLimitText(limit) + "を超えるため開けません"),
      m_path(path), m_limit(limit) {}

TooManyLinesFailure::TooManyLinesFailure(const std::string& path, std::size_t limit)
    : Failure("ﾌｧｲﾙ " + DisplayPath(path) + " は上限の " + groupedDigits(limit) +
              " 行を超えるため開けません"),
      m_path(path), m_limit(limit) {}

std::string SizeLimitText(std::size_t limit) {
    constexpr std::size_t kMebibyte = std::size_t(1) << 20;
    std::string bytes = groupedDigits(limit) + " バイト";
    if (limit == 0 || limit % kMebibyte != 0)
        return bytes;
    return std::to_string(limit / kMebibyte) + " MiB（" + bytes + "）";
}

std::string SettingsFileIgnoredMessage(const std::string& path, std::size_t limit) {
    return "設定ファイル " + DisplayPath(path) + " は上限の " + SizeLimitText(limit) +
           "を超えるため読み込みませんでした。補正値は既定値を使います";
}

std::string SettingsPathTooLongMessage(const std::string& path) {
    return "設定ファイル " + DisplayPath(path) +
           " はパスが長すぎるため読み込めませんでした。補正値は既定値を使います";
}

} // namespace zelkomo
