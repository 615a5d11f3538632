#pragma once

#include <string>
#include <string_view>

namespace zelkomo {

/// The profile-string lookup of an INI file: the value of key in section of the file at path, or
/// the default when the file, the section or the key is missing. All names and values are Shift-JIS
/// bytes (a UTF-16LE file is converted). At most kIniValueLimit bytes come back.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue);

/// The lookup works into a 2048-byte buffer, so at most 2047 bytes come back.
inline constexpr std::size_t kIniValueLimit = 2047;

} // namespace zelkomo
