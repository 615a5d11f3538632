#pragma once

// The profile-string lookup of one file as a whole, read anew at every call, for the tests and the
// fuzzer: the file as it is now, where the program looks up in the copy it read at start-up.

#include "data/FileRead.h"
#include "data/IniFile.h"

#include <string>
#include <string_view>
#include <utility>

namespace reference {

/// The value of key in section of the file at path, or the default when the file, the section or the
/// key is missing; a file over kIniFileLimit counts as missing.
inline std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                                     std::string_view defaultValue) {
    std::string bytes;
    if (zelkomo::ReadFileBounded(path, zelkomo::kIniFileLimit, bytes) != zelkomo::ReadResult::Read)
        bytes.clear();
    return zelkomo::LookUpProfileString(zelkomo::ProfileText(std::move(bytes)), section, key, defaultValue);
}

} // namespace reference
