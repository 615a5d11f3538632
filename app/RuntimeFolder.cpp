#include "app/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

/// The folder made, for the handler below, which may only use what a signal handler can.
char g_folder[4096];
struct sigaction g_previousAbort {};

/// A fatal error of Qt, such as a start without a display, aborts the program before any destructor
/// runs: the folder, still empty then, goes first.
void onAbort(int signal) {
    ::rmdir(g_folder);
    ::sigaction(SIGABRT, &g_previousAbort, nullptr);
    ::raise(signal);
}

/// True for what Qt takes as the user's runtime folder: a folder, not a link to one, of the user's
/// own, that no one else may enter (mode 0700).
bool isPrivateFolder(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
}

} // namespace

RuntimeFolder::RuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set && isPrivateFolder(set))
        return;
    // The temporary folder as Qt takes it: TMPDIR, else /tmp.
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zelkomo-runtime-XXXXXX";
    if (pattern.size() >= sizeof g_folder || !::mkdtemp(pattern.data()))
        return; // Qt then warns and goes without one, as it would have.
    m_path = pattern;
    ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    std::memcpy(g_folder, m_path.c_str(), m_path.size() + 1);
    struct sigaction action {};
    action.sa_handler = onAbort;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, &g_previousAbort);
}

RuntimeFolder::~RuntimeFolder() {
    if (m_path.empty())
        return;
    ::sigaction(SIGABRT, &g_previousAbort, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    ::unsetenv("XDG_RUNTIME_DIR");
}
