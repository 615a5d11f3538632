#include "data/LongPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace zelkomo {

namespace {

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC; // passes through, needs no read right
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

/// The longest path, in bytes, one call takes: PATH_MAX counts the ending NUL.
constexpr std::size_t kLongestPath = PATH_MAX - 1;

/// Runs step(folder, name) on path: for a path one call takes, step(AT_FDCWD, path); for a longer
/// one, on what is left of it in the folder its first parts lead to, each part as long as one call
/// takes. -1 with errno set when a folder on the way cannot be opened or a name alone is too long.
template <typename Step> int onPath(const std::string& path, const Step& step) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return -1;
    }
    if (path.size() <= kLongestPath)
        return step(AT_FDCWD, path.c_str());
    int folder = AT_FDCWD; // an absolute first part ignores it
    std::string_view rest = path;
    while (rest.size() > kLongestPath) {
        const std::size_t separator = rest.rfind('/', kLongestPath - 1);
        if (separator == std::string_view::npos) {
            if (folder != AT_FDCWD)
                ::close(folder);
            errno = ENAMETOOLONG;
            return -1;
        }
        const std::string part(rest.substr(0, separator + 1));
        const int next = ::openat(folder, part.c_str(), kFolderFlags);
        const int openError = errno;
        if (folder != AT_FDCWD)
            ::close(folder);
        if (next < 0) {
            errno = openError;
            return -1;
        }
        folder = next;
        rest.remove_prefix(separator + 1);
        // What follows is relative to the folder: a doubled separator must not make it absolute.
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
    }
    // A path that ends in a separator names the folder it reached.
    const std::string last = rest.empty() ? std::string(".") : std::string(rest);
    const int result = step(folder, last.c_str());
    const int stepError = errno;
    ::close(folder);
    errno = stepError;
    return result;
}

} // namespace

int OpenPath(const std::string& path, int flags) {
    return onPath(
        path, [flags](int folder, const char* name) { return ::openat(folder, name, flags | O_CLOEXEC); });
}

int StatPath(const std::string& path, struct stat& info) {
    return onPath(path, [&info](int folder, const char* name) { return ::fstatat(folder, name, &info, 0); });
}

} // namespace zelkomo
