#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

/// The std::filesystem path of UTF-8 text: on Windows, std::filesystem takes a std::string in the
/// system's code page.
inline std::filesystem::path PathOf(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

/// path with each "/" written as this machine's separator, for paths the core joins.
inline std::string NativeSeparators(std::string path) {
    for (char& c : path) {
        if (c == '/')
            c = static_cast<char>(std::filesystem::path::preferred_separator);
    }
    return path;
}

/// A directory of its own under the system's temporary directory, removed with everything in it.
class TempDir {
public:
#ifdef _WIN32
    // Windows has no mkdtemp: a random name is tried until a directory of it can be made.
    TempDir() {
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("zelkomo-test-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                m_path = candidate;
                return;
            }
        }
        throw std::runtime_error("no temporary directory");
    }
#else
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelkomo-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
#endif
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken the permissions away.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory with its trailing separator. Paths are UTF-8 on Windows, as in the core.
    std::string dir() const {
        return m_path.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    }
    std::string path(std::string_view name) const {
        return (m_path / PathOf(name)).string();
    }
    /// Writes bytes to the file name in the directory and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const {
        // Opened by its std::filesystem::path, which Windows takes in UTF-16.
        std::ofstream(m_path / PathOf(name), std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        return path(name);
    }

private:
    std::filesystem::path m_path;
};
