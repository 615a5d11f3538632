#include "data/NativePath.h"

#include <unicode/unistr.h>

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

} // namespace

std::string DirectoryOf(std::string_view path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string ExecutableDirectory(std::string_view invokedAs) {
    const std::string executable = linkTarget("/proc/self/exe");
    if (!executable.empty() && executable.front() == kPathSeparator)
        return DirectoryOf(executable);
    // A path past PATH_MAX can only have been started relative to the working folder, which the
    // program never changes, so the folder in argv[0] still leads to its files.
    return DirectoryOf(invokedAs);
}

std::string DisplayPath(std::string_view path) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(path.data(), static_cast<int32_t>(path.size())))
        .toUTF8String(text);
    return text;
}

} // namespace zelkomo
