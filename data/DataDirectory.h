#pragma once

#include <string>
#include <vector>

namespace zelkomo {

/// The folder the program reads its files from: ownDir when it holds a regular file chr.txt (a build
/// tree, a portable folder), else the first "<d>/zelkomo/" holding one for d in dataDirs (the user's
/// data folder, then the system's), else ownDir, so that the start-up error names the program's own
/// folder. Empty and relative entries of dataDirs are skipped. A folder found in dataDirs is returned
/// with its trailing separator; ownDir is returned as given.
std::string ChooseDataDirectory(const std::string& ownDir, const std::vector<std::string>& dataDirs);

} // namespace zelkomo
