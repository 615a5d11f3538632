#include "data/WidePath.h"

#include <climits>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zelkomo {

namespace {

/// The longest path every call takes as it is; CreateDirectoryW's limit is 12 below MAX_PATH.
constexpr std::size_t kPlainPathLimit = MAX_PATH - 12;

bool startsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::wstring WidePath(std::string_view path) {
    if (path.empty() || path.size() > INT_MAX || path.find('\0') != std::string_view::npos)
        return {};
    const int size = static_cast<int>(path.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), length);
    if (wide.size() < kPlainPathLimit || startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\"))
        return wide;
    // The prefix turns off the system's reading of "/", "." and "..", so the full path is made first.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed)
        return wide;
    full.resize(written);
    if (startsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string Utf8Name(std::wstring_view name) {
    if (name.empty() || name.size() > INT_MAX)
        return {};
    const int size = static_cast<int>(name.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name.data(), size, utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

} // namespace zelkomo
