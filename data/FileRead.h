#pragma once

#include <string>

namespace zelkomo {

/// Reads the whole regular file at path into bytes, opened read-only. False when it cannot be opened
/// or is not a regular file (a directory, a device or a pipe is never read, so nothing can block).
bool ReadWholeFile(const std::string& path, std::string& bytes);

/// True when a regular file exists at path, following symbolic links (a directory does not count).
bool FileExists(const std::string& path);

} // namespace zelkomo
