#include "data/NativePath.h"

#include "data/Utf.h"
#include "data/WidePath.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zelkomo {

namespace {

/// The full path of the running program, however long; "" when the system cannot give it.
std::wstring modulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that fills the buffer has been cut: try again with room to spare.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

/// path without the prefix "\\?\" that a program started from a long path may be given, so that
/// messages show the path as the user knows it; the paths made from it get the prefix back when
/// they are opened.
std::wstring withoutLongPathPrefix(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\"))
        return path.substr(4);
    return path;
}

} // namespace

std::string ExecutableDirectory(std::string_view invokedAs) {
    const std::string executable = Utf8Name(withoutLongPathPrefix(modulePath()));
    if (IsAbsolutePath(executable))
        return DirectoryOf(executable);
    return DirectoryOf(invokedAs);
}

std::string EnvironmentValue(const char* name) {
    const std::wstring wideName = WidePath(name);
    if (wideName.empty())
        return {};
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        // The size needed, the NUL included, when the value does not fit; its length when it does.
        const DWORD length =
            ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        if (length < value.size()) {
            value.resize(length);
            return Utf8Name(value);
        }
        value.resize(length);
    }
}

std::string DisplayPath(std::string_view path) {
    return Utf16ToUtf8(Utf8ToUtf16(path));
}

bool IsAbsolutePath(std::string_view path) {
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && IsPathSeparator(path[2]);
    const bool network = path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
    return drive || network;
}

} // namespace zelkomo
