#include "data/DataDirectory.h"

#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zelkomo {

namespace {

constexpr const char* kCharacterList = "chr.txt";

bool holdsCharacterList(const std::string& dir) {
    return FileExists(JoinPath(dir, kCharacterList));
}

} // namespace

std::string ChooseDataDirectory(const std::string& ownDir, const std::vector<std::string>& dataDirs) {
    if (holdsCharacterList(ownDir))
        return ownDir;
    for (const std::string& dataDir : dataDirs) {
        // A relative entry would depend on the folder the program was started from.
        if (!IsAbsolutePath(dataDir))
            continue;
        std::string candidate = JoinPath(JoinPath(dataDir, "zelkomo"), "");
        if (holdsCharacterList(candidate))
            return candidate;
    }
    return ownDir;
}

#ifndef _WIN32
// Not in the Windows build, which has no XDG folders: its program holds no folder list of Linux.
std::vector<std::string> XdgDataDirectories(const char* dataHome, const char* dataDirs, const char* home) {
    std::vector<std::string> dirs;
    if (dataHome && *dataHome)
        dirs.emplace_back(dataHome);
    else
        dirs.push_back(std::string(home ? home : "") + "/.local/share");
    std::string_view list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!list.empty()) {
        const std::size_t colon = std::min(list.find(':'), list.size());
        if (colon > 0)
            dirs.emplace_back(list.substr(0, colon));
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return dirs;
}

std::vector<std::string> XdgDataDirectories() {
    return XdgDataDirectories(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                              std::getenv("HOME"));
}
#endif

std::vector<std::string> UserDataDirectories() {
#ifdef _WIN32
    return {EnvironmentValue("APPDATA")};
#else
    return XdgDataDirectories();
#endif
}

} // namespace zelkomo
