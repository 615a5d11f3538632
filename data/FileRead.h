#pragma once

#include <cstddef>
#include <string>

namespace zelkomo {

/// How a bounded read ended.
enum class ReadResult {
    Read,       ///< the whole file, at most the limit, is in bytes
    CannotOpen, ///< missing, unreadable, or no regular file
    TooLarge,   ///< more than the limit: nothing is kept
};

/// Reads the regular file at path into bytes, opened read-only. It stops once it holds limit + 1
/// bytes, whatever size the file reports, so a file that streams without end costs no more than
/// that. A directory, a device or a pipe is never read, so nothing can block. bytes is empty unless
/// the result is Read.
ReadResult ReadFileBounded(const std::string& path, std::size_t limit, std::string& bytes);

/// True when a regular file exists at path, following symbolic links (a directory does not count).
bool FileExists(const std::string& path);

} // namespace zelkomo
