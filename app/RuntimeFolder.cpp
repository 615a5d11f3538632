#include "app/RuntimeFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

RuntimeFolder::RuntimeFolder() {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set)
        return;
    // The temporary folder as Qt takes it: TMPDIR, else /tmp.
    const char* temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zelkomo-runtime-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return; // Qt then warns and goes without one, as it would have.
    m_path = pattern;
    ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
}

RuntimeFolder::~RuntimeFolder() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    ::unsetenv("XDG_RUNTIME_DIR");
}
