#include "data/FileRead.h"

#include "data/WidePath.h"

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
    LARGE_INTEGER size{};
    const uint64_t sizeHint = ::GetFileSizeEx(file.get(), &size) != 0 && size.QuadPart > 0
                                  ? static_cast<uint64_t>(size.QuadPart)
                                  : 0;
    return ReadChunksBounded(
        limit, sizeHint, bytes, [&file](char* buffer, std::size_t wanted) -> std::optional<std::size_t> {
            DWORD got = 0;
            if (::ReadFile(file.get(), buffer, static_cast<DWORD>(wanted), &got, nullptr) == 0)
                return std::nullopt;
            return static_cast<std::size_t>(got);
        });
}

OpenFailure WhyCannotOpen(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty())
        return OpenFailure::Missing;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return OpenFailure::Missing;
        if (error == ERROR_FILENAME_EXCED_RANGE)
            return OpenFailure::TooLong;
        return error == ERROR_ACCESS_DENIED ? OpenFailure::Denied : OpenFailure::Other;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return OpenFailure::Folder;
    const FileHandle file = openShared(path, GENERIC_READ);
    if (file.get() == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_ACCESS_DENIED ? OpenFailure::Denied : OpenFailure::Other;
    switch (::GetFileType(file.get())) {
    case FILE_TYPE_PIPE:
        return OpenFailure::Pipe;
    case FILE_TYPE_CHAR:
        return OpenFailure::Device;
    default:
        return OpenFailure::Other;
    }
}

bool FileExists(const std::string& path) {
    return isRegularFile(openShared(path, 0));
}

} // namespace zelkomo
