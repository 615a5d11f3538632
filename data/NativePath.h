#pragma once

#include <string>
#include <string_view>

// Paths of this machine are bytes: a folder unpacked from a Windows archive may well have a
// Shift-JIS name. They are kept as bytes all the way to the open and decoded only to be shown. On
// Windows, where names are UTF-16, paths are their UTF-8 form, converted at each call to the system.
namespace zelkomo {

#ifdef _WIN32
/// Separator of this machine's paths, the one JoinPath adds.
inline constexpr char kPathSeparator = '\\';
/// Every byte that separates folders in this machine's paths: Windows takes "/" as well.
inline constexpr std::string_view kPathSeparators = "\\/";
#else
/// Separator of this machine's paths, the one JoinPath adds.
inline constexpr char kPathSeparator = '/';
/// Every byte that separates folders in this machine's paths.
inline constexpr std::string_view kPathSeparators = "/";
#endif

constexpr bool IsPathSeparator(char byte) {
    return kPathSeparators.find(byte) != std::string_view::npos;
}

/// The directory part of a file path, up to and including its last separator ("" when it has none).
std::string DirectoryOf(std::string_view path);

/// The directory of the running program with its trailing separator, as bytes, from the link
/// /proc/self/exe (on Windows, from GetModuleFileNameW). When the system cannot give that path (it is
/// longer than PATH_MAX), the directory of invokedAs (the program's argv[0], in the working folder for
/// a name alone) when it names the running program, made a full path; "" when neither does.
std::string ExecutableDirectory(std::string_view invokedAs = {});

/// The value of the environment variable name as the path bytes of this machine: on Windows read as
/// UTF-16 and given as UTF-8 ("" when it cannot be), elsewhere as it is. "" when it is not set.
std::string EnvironmentValue(const char* name);

/// A path as UTF-8 text for a message: bytes that are no UTF-8 show as U+FFFD.
std::string DisplayPath(std::string_view path);

/// True for a path that does not depend on the working folder: one starting with "/"; on Windows a
/// drive's "X:\..." or "X:/...", or a network or device path starting with two separators.
bool IsAbsolutePath(std::string_view path);

} // namespace zelkomo
