#pragma once

#include <string>
#include <string_view>

// Paths of this machine are bytes: a folder unpacked from a Windows archive may well have a
// Shift-JIS name. They are kept as bytes all the way to the open and decoded only to be shown.
namespace zelkomo {

/// Separator of this machine's paths.
inline constexpr char kPathSeparator = '/';

/// The directory part of a file path, up to and including its last separator ("" when it has none).
std::string DirectoryOf(std::string_view path);

/// The directory of the running program with its trailing separator, as bytes, from the link
/// /proc/self/exe. When the kernel cannot give that path (it is longer than PATH_MAX), the
/// directory of invokedAs (the program's argv[0]) when it names one; "" when neither does.
std::string ExecutableDirectory(std::string_view invokedAs = {});

/// A path as UTF-8 text for a message: bytes that are no UTF-8 show as U+FFFD.
std::string DisplayPath(std::string_view path);

} // namespace zelkomo
