#pragma once

#include <string>
#include <string_view>

// Windows only: the conversions between the core's UTF-8 paths and the system's UTF-16 ones.
namespace zelkomo {

/// path as the system's UTF-16 path, which CreateFileW takes at any length: a path longer than the
/// system's old limit of 260 characters is made absolute and given the prefix "\\?\". Empty when
/// path is empty, holds a NUL or is no valid UTF-8, as no file has such a name.
std::wstring WidePath(std::string_view path);

/// A name from the system as UTF-8; empty when it holds an unpaired surrogate, which UTF-8 cannot
/// carry.
std::string Utf8Name(std::wstring_view name);

} // namespace zelkomo
