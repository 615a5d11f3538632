// Holds the file named by its first argument open, with the access and share mode given as numbers
// in the next two, until its standard input closes, as an editor holds a file it has open. It
// writes "held" to its standard output once it has the file, "refused" when it could not open it.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 4)
        return 2;
    const auto access = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 0));
    const auto share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 0));
    const HANDLE file =
        ::CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::fputs(file == INVALID_HANDLE_VALUE ? "refused\n" : "held\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return 0;
}
