#include "data/MoveTableFolder.h"

#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#ifdef _WIN32
#include "data/WidePath.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include "data/LongPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <memory>
#include <utility>

namespace zelkomo {

namespace {

#ifdef _WIN32
/// A file name as the system compares names: Windows folders find a file by any case of its name.
std::string comparedName(std::string_view name) {
    std::wstring wide = WidePath(name);
    if (wide.empty())
        return {};
    ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8Name(wide);
}

struct SearchCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
};
#else
std::string comparedName(std::string_view name) {
    return std::string(name);
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
#endif

} // namespace

#ifdef _WIN32
MoveTableFolder::MoveTableFolder(const std::string& dir) {
    WIN32_FIND_DATAW entry;
    const HANDLE first = ::FindFirstFileExW(WidePath(JoinPath(dir, "*")).c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE)
        return;
    const std::unique_ptr<void, SearchCloser> search(first);
    do {
        const std::string name = Utf8Name(entry.cFileName);
        std::string compared = comparedName(name);
        // A directory of that name is no table; a link is followed.
        if (!compared.ends_with(".TXT") || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || FileExists(JoinPath(dir, name)))
            m_tables.insert(std::move(compared));
    } while (::FindNextFileW(search.get(), &entry));
}
#else
MoveTableFolder::MoveTableFolder(const std::string& dir) {
    // Opened by the core's own open, which reaches a folder past PATH_MAX too.
    const int fd = OpenPath(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    const std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(fd));
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        // A directory or a socket of that name is no table; a link is followed.
        if (name.ends_with(".txt") &&
            (entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)) {
            if (entry->d_type == DT_REG || FileExists(JoinPath(dir, name)))
                m_tables.emplace(name);
        }
    }
}
#endif

bool MoveTableFolder::holds(std::string_view key) const {
    return holdsFile(key, ".txt");
}

bool MoveTableFolder::holdsRules(std::string_view key) const {
    return holdsFile(key, ".link.txt");
}

bool MoveTableFolder::holdsFile(std::string_view key, std::string_view suffix) const {
    const std::string name = ShiftJisToUtf8(key) + std::string(suffix);
    return name.find_first_of(kPathSeparators) == std::string::npos &&
           m_tables.count(comparedName(name)) != 0;
}

} // namespace zelkomo
