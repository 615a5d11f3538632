#pragma once

#include <string>

#include <sys/stat.h>

// POSIX only: the system calls on a path, at any length. The kernel takes at most PATH_MAX bytes
// of path in one call, but a folder can lie deeper than that; such a path is reached a part at a
// time, each part opened in the folder the one before it led to.
namespace zelkomo {

/// open(2) of path with flags (O_CLOEXEC is added): a descriptor, or -1 with errno set.
int OpenPath(const std::string& path, int flags);

/// stat(2) of path, following symbolic links: 0, or -1 with errno set.
int StatPath(const std::string& path, struct stat& info);

} // namespace zelkomo
