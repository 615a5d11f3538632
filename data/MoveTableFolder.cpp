#include "data/MoveTableFolder.h"

#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include <dirent.h>

#include <memory>

namespace zelkomo {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

} // namespace

MoveTableFolder::MoveTableFolder(const std::string& dir) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(dir.c_str()));
    if (!folder)
        return;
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

bool MoveTableFolder::holds(std::string_view key) const {
    const std::string name = ShiftJisToUtf8(key) + ".txt";
    return name.find(kPathSeparator) == std::string::npos && m_tables.count(name) != 0;
}

} // namespace zelkomo
