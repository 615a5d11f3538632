#pragma once

#ifndef _WIN32
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

#ifndef _WIN32
/// How much fn adds to the resident memory at its peak, in KiB; -1 when it could not be measured.
/// fn runs in a child process of its own with the allocator's free memory given back first, so
/// that nothing an earlier run left hides its growth.
template <typename Fn> long PeakGrowthKib(const Fn& fn) {
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return -1;
    }
    if (child == 0) {
        ::close(channel[0]);
        ::malloc_trim(0);
        const long base = StatusKb("VmRSS");
        fn();
        const long grown = StatusKb("VmHWM") - base;
        [[maybe_unused]] const ssize_t written = ::write(channel[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(channel[1]);
    long grown = -1;
    if (::read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return grown;
}
#endif

} // namespace testsupport
