#include "data/DataDirectory.h"

#include "data/FileRead.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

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
        if (dataDir.empty() || dataDir.front() != kPathSeparator)
            continue;
        std::string candidate = JoinPath(JoinPath(dataDir, "zelkomo"), "");
        if (holdsCharacterList(candidate))
            return candidate;
    }
    return ownDir;
}

} // namespace zelkomo
