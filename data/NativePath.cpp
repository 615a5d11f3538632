#include "data/NativePath.h"

namespace zelkomo {

std::string DirectoryOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

} // namespace zelkomo
