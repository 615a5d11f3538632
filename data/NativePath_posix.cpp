#include "data/NativePath.h"

#include "data/LongPath.h"

#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace zelkomo {

namespace {

/// The target of a symbolic link, however long; "" when it cannot be read.
std::string linkTarget(const char* link) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link, target.data(), target.size());
        if (length < 0)
            return {};
        // A target that fills the buffer may have been cut: try again with room to spare.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

/// path, relative to the working folder, as a full path, so that messages name the files in full;
/// path as it is when it is absolute or the working folder cannot be told.
std::string fromWorkingFolder(std::string path) {
    if (IsAbsolutePath(path))
        return path;
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).native();
    if (error || !IsAbsolutePath(folder))
        return path;
    std::string_view rest = path;
    while (rest.starts_with("./"))
        rest.remove_prefix(2);
    if (folder.back() != kPathSeparator)
        folder += kPathSeparator;
    return folder.append(rest);
}

} // namespace

std::string ExecutableDirectory(std::string_view invokedAs) {
    const std::string executable = linkTarget("/proc/self/exe");
    if (!executable.empty() && executable.front() == kPathSeparator)
        return DirectoryOf(executable);
    // The kernel gives no path past PATH_MAX. argv[0], relative to the working folder, which the
    // program never changes, then leads to its files, but only when it names the very file that
    // runs: a name alone is one in that folder, and a name a caller made up leads nowhere.
    if (invokedAs.empty())
        return {};
    const std::string named =
        DirectoryOf(invokedAs).empty() ? "./" + std::string(invokedAs) : std::string(invokedAs);
    struct stat running {};
    struct stat found {};
    if (::stat("/proc/self/exe", &running) != 0)
        return DirectoryOf(invokedAs); // no /proc to compare with: argv[0] as it is
    if (StatPath(named, found) != 0 || found.st_dev != running.st_dev || found.st_ino != running.st_ino)
        return {};
    return DirectoryOf(fromWorkingFolder(named));
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string DisplayPath(std::string_view path) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(path.data(), static_cast<int32_t>(path.size())))
        .toUTF8String(text);
    return text;
}

bool IsAbsolutePath(std::string_view path) {
    return !path.empty() && path.front() == kPathSeparator;
}

} // namespace zelkomo
