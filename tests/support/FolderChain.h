#pragma once

// POSIX only: folders nested deeper than one path the system takes, made and removed through the
// folder above each, which a path of their full length cannot reach.
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

/// A chain of folders made in the folder root (its path with the trailing separator), each named by
/// the next of names; removed with the files the test wrote into the last one.
class FolderChain {
public:
    FolderChain(const std::string& root, const std::vector<std::string>& names) : m_names(names) {
        m_fds.push_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        m_path = root;
        m_path.pop_back();
        for (const std::string& name : names) {
            if (::mkdirat(m_fds.back(), name.c_str(), 0755) != 0)
                break;
            m_fds.push_back(::openat(m_fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            m_path += "/" + name;
        }
    }
    ~FolderChain() {
        for (const std::string& file : m_files)
            ::unlinkat(m_fds.back(), file.c_str(), 0);
        for (std::size_t i = m_fds.size() - 1; i > 0; --i) {
            ::close(m_fds[i]);
            ::unlinkat(m_fds[i - 1], m_names[i - 1].c_str(), AT_REMOVEDIR);
        }
        ::close(m_fds.front());
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    bool complete() const { return m_fds.size() == m_names.size() + 1 && m_fds.back() >= 0; }
    int last() const { return m_fds.back(); }
    /// The last folder's full path, as bytes.
    const std::string& path() const { return m_path; }

    /// Writes bytes to the file name in the last folder, with mode; false when it cannot.
    bool write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
        const int fd = ::openat(last(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        if (fd < 0)
            return false;
        m_files.push_back(name);
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(fd);
        return written;
    }

private:
    std::vector<std::string> m_names;
    std::vector<int> m_fds;
    std::vector<std::string> m_files;
    std::string m_path;
};

/// Names of folders whose chain, made in a folder whose path is base bytes long (without its trailing
/// separator), makes a path of exactly length bytes once tail bytes are added; empty when it cannot.
inline std::vector<std::string> FolderNamesForLength(std::size_t base, std::size_t tail, std::size_t length) {
    std::vector<std::string> names;
    std::size_t reached = base + tail;
    while (reached + 1 < length) {
        // 200 bytes a name, the last one what is left, which is then at least 55 bytes.
        const std::size_t left = length - reached - 1;
        const std::size_t size = left > NAME_MAX ? 200 : left;
        names.emplace_back(size, static_cast<char>('a' + names.size() % 26));
        reached += 1 + size;
    }
    return reached == length ? names : std::vector<std::string>{};
}
