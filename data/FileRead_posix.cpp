#include "data/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkomo {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

ReadResult ReadFileBounded(const std::string& path, std::size_t limit, std::string& bytes) {
    std::string().swap(bytes);
    if (path.empty() || path.find('\0') != std::string::npos)
        return ReadResult::CannotOpen;
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below like any non-file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return ReadResult::CannotOpen;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::CannotOpen;
    // The size is only a hint: a file under /proc says 0 and streams on, another may grow. Reads
    // are of whole buffers, since some such files refuse others; bytes past limit + 1 are dropped.
    const std::size_t wanted = limit + 1;
    if (info.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), wanted));
    char buffer[1 << 16];
    while (bytes.size() < wanted) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0)
            return ReadResult::Read;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::string().swap(bytes);
            return ReadResult::CannotOpen;
        }
        const std::size_t take = std::min(static_cast<std::size_t>(got), wanted - bytes.size());
        // Grown by doubling, as append would, but never past limit + 1.
        if (bytes.capacity() - bytes.size() < take)
            bytes.reserve(std::min(wanted, std::max(bytes.size() + take, 2 * bytes.capacity())));
        bytes.append(buffer, take);
    }
    std::string().swap(bytes);
    return ReadResult::TooLarge;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

} // namespace zelkomo
