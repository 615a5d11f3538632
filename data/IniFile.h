#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelkomo {

/// The text the lookup reads from a settings file's bytes: a UTF-16LE file converted to Shift-JIS,
/// any other kept as it is.
std::string ProfileText(std::string fileBytes);

/// The profile-string lookup of an INI file's text (see ProfileText): the value of key in section,
/// or the default when the section or the key is missing. All names and values are Shift-JIS bytes.
/// At most kIniValueLimit bytes come back.
std::string LookUpProfileString(std::string_view text, std::string_view section, std::string_view key,
                                std::string_view defaultValue);

/// The lookup works into a 2048-byte buffer, so at most 2047 bytes come back.
inline constexpr std::size_t kIniValueLimit = 2047;

/// Bytes a settings file may hold.
inline constexpr std::size_t kIniFileLimit = std::size_t(1) << 20;

} // namespace zelkomo
