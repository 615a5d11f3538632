#include "data/FileRead.h"

#include "data/WidePath.h"

#include <algorithm>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace zelkomo {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

/// Opens path for access (0: only to ask what it is), letting others read, write, rename or delete
/// it meanwhile, so that an editor holding the file open does not keep it from being read.
FileHandle openShared(const std::string& path, DWORD access) {
    const std::wstring wide = WidePath(path);
    if (wide.empty())
        return FileHandle(INVALID_HANDLE_VALUE);
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open at all.
    return FileHandle(
        ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

/// True for a file on a disk: not a directory, a console, a device such as NUL, or a pipe.
bool isRegularFile(const FileHandle& file) {
    if (file.get() == INVALID_HANDLE_VALUE || ::GetFileType(file.get()) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(file.get(), &info) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

ReadResult ReadFileBounded(const std::string& path, std::size_t limit, std::string& bytes) {
    std::string().swap(bytes);
    const FileHandle file = openShared(path, GENERIC_READ);
    if (!isRegularFile(file))
        return ReadResult::CannotOpen;
    // The size is only a hint, as the file may grow while it is read: bytes past limit + 1 are
    // dropped.
    const std::size_t wanted = limit + 1;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) != 0 && size.QuadPart > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(size.QuadPart), wanted));
    char buffer[1 << 16];
    while (bytes.size() < wanted) {
        DWORD got = 0;
        if (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) == 0) {
            std::string().swap(bytes);
            return ReadResult::CannotOpen;
        }
        if (got == 0)
            return ReadResult::Read;
        const std::size_t take = std::min(static_cast<std::size_t>(got), wanted - bytes.size());
        // Grown by doubling, as append would, but never past limit + 1.
        if (bytes.capacity() - bytes.size() < take)
            bytes.reserve(std::min(wanted, std::max(bytes.size() + take, 2 * bytes.capacity())));
        bytes.append(buffer, take);
    }
    std::string().swap(bytes);
    return ReadResult::TooLarge;
}

bool FileExists(const std::string& path) {
    return isRegularFile(openShared(path, 0));
}

} // namespace zelkomo
