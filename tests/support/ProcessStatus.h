#pragma once

#include <fstream>
#include <string>

namespace testsupport {

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it is missing.
inline long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

} // namespace testsupport
