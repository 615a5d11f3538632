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

#ifndef _WIN32
/// The data folders of the XDG base directories, the user's first: dataHome, or home + "/.local/share"
/// when it is unset or empty; then each entry of dataDirs (a ":"-separated list), or /usr/local/share
/// and /usr/share when it is unset or empty. Null stands for a variable that is unset. The bytes
/// are taken as they are, never decoded, so a folder named in Shift-JIS stays that folder. Empty
/// entries are left out.
std::vector<std::string> XdgDataDirectories(const char* dataHome, const char* dataDirs, const char* home);

/// XdgDataDirectories of XDG_DATA_HOME, XDG_DATA_DIRS and HOME in this process's environment.
std::vector<std::string> XdgDataDirectories();
#endif

/// The folders the program looks in after its own: on Windows the user's roaming application data
/// (%APPDATA%, read as the system gives it, in UTF-16), elsewhere XdgDataDirectories().
std::vector<std::string> UserDataDirectories();

} // namespace zelkomo
