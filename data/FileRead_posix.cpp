#include "data/FileRead.h"

#include "data/LongPath.h"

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
    // O_NONBLOCK keeps a named pipe from blocking the open; it is refused below like any non-file.
    FileDescriptor file(OpenPath(path, O_RDONLY | O_NONBLOCK));
    if (file.get() < 0)
        return ReadResult::CannotOpen;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadResult::CannotOpen;
    return ReadChunksBounded(limit, info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0, bytes,
                             [&file](char* buffer, std::size_t size) -> std::optional<std::size_t> {
                                 for (;;) {
                                     const ssize_t got = ::read(file.get(), buffer, size);
                                     if (got >= 0)
                                         return static_cast<std::size_t>(got);
                                     if (errno != EINTR)
                                         return std::nullopt;
                                 }
                             });
}

OpenFailure WhyCannotOpen(const std::string& path) {
    struct stat info {};
    if (StatPath(path, info) != 0) {
        if (errno == EACCES)
            return OpenFailure::Denied;
        if (errno == ENAMETOOLONG)
            return OpenFailure::TooLong;
        return errno == ENOENT || errno == ENOTDIR ? OpenFailure::Missing : OpenFailure::Other;
    }
    if (S_ISDIR(info.st_mode))
        return OpenFailure::Folder;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return OpenFailure::Pipe;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return OpenFailure::Device;
    const FileDescriptor file(OpenPath(path, O_RDONLY | O_NONBLOCK));
    if (file.get() >= 0)
        return OpenFailure::Other;
    return errno == EACCES ? OpenFailure::Denied : OpenFailure::Other;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return StatPath(path, info) == 0 && S_ISREG(info.st_mode);
}

} // namespace zelkomo
