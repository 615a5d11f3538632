#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelkomo {

/// How a bounded read ended.
enum class ReadResult {
    Read,       ///< the whole file, at most the limit, is in bytes
    CannotOpen, ///< missing, unreadable, or no regular file
    TooLarge,   ///< more than the limit: nothing is kept
};

// Paths are taken as they are, at any length: one past the system's PATH_MAX is opened a part at a
// time (on Windows, with the prefix "\\?\" that lifts the old limit).

/// Reads the regular file at path into bytes, opened read-only. It stops once it holds limit + 1
/// bytes, whatever size the file reports, so a file that streams without end costs no more than
/// that. A directory, a device or a pipe is never read, so nothing can block. bytes is empty unless
/// the result is Read.
ReadResult ReadFileBounded(const std::string& path, std::size_t limit, std::string& bytes);

/// Why a file could not be opened for reading, for the message that says so.
enum class OpenFailure {
    Missing, ///< nothing is there, or a folder on the way is missing
    Folder,  ///< a folder
    Pipe,    ///< a named pipe (FIFO) or a socket
    Device,  ///< a device
    Denied,  ///< the user may not read it
    TooLong, ///< a name on the way is longer than the system takes
    Other,   ///< the system gave another reason
};

/// Why the file at path cannot be read, asked after a read of it ended in CannotOpen.
OpenFailure WhyCannotOpen(const std::string& path);

/// One read of up to size bytes into buffer: the bytes read, 0 at the end, nothing on a failure.
using ChunkRead = std::function<std::optional<std::size_t>(char* buffer, std::size_t size)>;

/// The loop of ReadFileBounded over an open file, shared by the systems: reads through read until
/// the end or limit + 1 bytes, reserving at most sizeHint (what the file says it holds) at first.
ReadResult ReadChunksBounded(std::size_t limit, uint64_t sizeHint, std::string& bytes, const ChunkRead& read);

/// True when a regular file exists at path, following symbolic links (a directory does not count).
bool FileExists(const std::string& path);

} // namespace zelkomo
