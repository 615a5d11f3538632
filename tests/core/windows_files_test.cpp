// What only Windows has: files held open by another program, Japanese names in UTF-16, paths past
// the old limit of 260 characters, device names, and its forms of absolute paths.
#ifdef _WIN32

#include "data/DataDirectory.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/MoveData.h"
#include "data/NativePath.h"
#include "data/Unitini.h"

#include "FileOpenCheck.h"
#include "LineStrings.h"
#include "SavedGlobals.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winioctl.h>

using namespace zelkomo;
using namespace std::literals;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = std::size_t(1) << 20;

std::wstring Wide(const std::string& utf8) {
    return PathOf(utf8).wstring();
}

/// A program started with its standard input and output on pipes, ended by closing its input.
class Child {
public:
    explicit Child(const std::wstring& commandLine) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        if (!::CreatePipe(&childInput, &m_input, &inherit, 0) ||
            !::CreatePipe(&m_output, &childOutput, &inherit, 0))
            return;
        ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring line = commandLine;
        // Started from the temporary folder, so that its own folder can only come from the system.
        const std::wstring workingDir = fs::temp_directory_path().wstring();
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, workingDir.c_str(),
                             &startup, &process)) {
            m_process = process.hProcess;
            ::CloseHandle(process.hThread);
        }
        ::CloseHandle(childInput);
        ::CloseHandle(childOutput);
    }
    ~Child() {
        closeInput();
        if (m_process) {
            ::WaitForSingleObject(m_process, 10'000);
            ::CloseHandle(m_process);
        }
        if (m_output)
            ::CloseHandle(m_output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_process != nullptr; }
    void closeInput() {
        if (m_input)
            ::CloseHandle(m_input);
        m_input = nullptr;
    }
    /// Its output up to the first line break, or to its end.
    std::string readLine() { return read(true); }
    std::string readAll() { return read(false); }

private:
    std::string read(bool oneLine) {
        std::string text;
        char c = 0;
        DWORD got = 0;
        while (m_output && ::ReadFile(m_output, &c, 1, &got, nullptr) && got == 1) {
            if (c == '\r')
                continue; // the C runtime writes its text output with CR LF
            if (oneLine && c == '\n')
                break;
            text += c;
        }
        return text;
    }

    HANDLE m_input = nullptr;
    HANDLE m_output = nullptr;
    HANDLE m_process = nullptr;
};

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

/// The path of a program built beside core_test.
std::string BesideTheTest(const char* name) {
    return JoinPath(ExecutableDirectory(), name);
}

// An editor may hold a file open for writing, or even with leave to delete it, while the user loads
// it: the read must share all of that. Only a program that shares nothing keeps it from being read,
// and then the file is still there, to be named in the failure.
TEST(WindowsFiles, ReadsAFileHeldOpenByAnotherProgram) {
    struct Case {
        const char* label;
        DWORD access;
        DWORD share;
        ReadResult result;
    };
    const Case cases[] = {
        {"held for writing, sharing reading", GENERIC_WRITE, FILE_SHARE_READ, ReadResult::Read},
        {"held for writing, sharing reading and writing", GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE, ReadResult::Read},
        {"held with leave to delete", GENERIC_READ | DELETE,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, ReadResult::Read},
        {"held sharing nothing", GENERIC_READ, 0, ReadResult::CannotOpen},
    };
    const TempDir dir;
    const std::string path = dir.write("kaede.txt", "kaede   \x95\x96\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Child holder(Quoted(Wide(BesideTheTest(HOLD_FILE))) + L" " + Quoted(Wide(path)) + L" " +
                     std::to_wstring(c.access) + L" " + std::to_wstring(c.share));
        ASSERT_TRUE(holder.started());
        ASSERT_EQ(holder.readLine(), "held");
        std::string bytes;
        EXPECT_EQ(ReadFileBounded(path, 100, bytes), c.result);
        EXPECT_TRUE(FileExists(path));
        if (c.result == ReadResult::Read)
            EXPECT_EQ(Strings(LoadLines(path)), std::vector<std::string>{"kaede   \x95\x96"});
        else
            ExpectFileOpenFailure(path);
    }
}

// Names are UTF-16 on Windows: the core's UTF-8 paths must reach the same files, and a Shift-JIS key
// the table of its decoded name.
TEST(WindowsFiles, ReadsJapaneseNames) {
    const SavedGlobals saved;
    const TempDir root;
    fs::create_directories(PathOf(root.path("データ/楓")));
    const std::string dir = JoinPath(root.path("データ/楓"), "");
    ProgramDir = dir;
    const std::string table = JoinPath(dir, "楓.txt");
    root.write("データ/楓/楓.txt", "技\r\n");
    EXPECT_TRUE(fs::exists(PathOf(table)));
    EXPECT_EQ(MoveTablePath("\x95\x96"), table);
    EXPECT_TRUE(MoveTableExists("\x95\x96"));
    EXPECT_EQ(Strings(LoadLines(MoveTablePath("\x95\x96"))), std::vector<std::string>{"技"});
    EXPECT_FALSE(MoveTableExists("\x8C\xA0\x91\xBE")); // 権太
    ExpectFileOpenFailure(JoinPath(dir, "権太.txt"));
    EXPECT_EQ(DisplayPath(table), table);
}

/// A chain of folders under root whose full path is longer than count characters, made through the
/// system's long path prefix, which std::filesystem does not take; removed with the one file the
/// test writes in it.
class LongFolder {
public:
    LongFolder(const TempDir& root, std::size_t count) {
        std::string path = root.dir();
        path.pop_back();
        while (path.size() <= count) {
            path += "\\" + std::string(60, 'd') + "楓";
            if (!::CreateDirectoryW(longForm(path).c_str(), nullptr))
                return;
            m_levels.push_back(path);
        }
        m_path = path + "\\";
    }
    ~LongFolder() {
        ::DeleteFileW(longForm(m_path + kFile).c_str());
        for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level)
            ::RemoveDirectoryW(longForm(*level).c_str());
    }
    LongFolder(const LongFolder&) = delete;
    LongFolder& operator=(const LongFolder&) = delete;

    /// The deepest folder with its separator; empty when the chain could not be made.
    const std::string& path() const { return m_path; }
    /// Writes bytes to the file kFile in the deepest folder; its path.
    std::string write(const std::string& bytes) const {
        const std::string file = m_path + kFile;
        const HANDLE handle = ::CreateFileW(longForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return {};
        DWORD written = 0;
        const bool whole =
            ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        ::CloseHandle(handle);
        return whole ? file : std::string();
    }

    static constexpr const char* kFile = "chr.txt";

private:
    static std::wstring longForm(const std::string& path) { return L"\\\\?\\" + Wide(path); }

    std::vector<std::string> m_levels;
    std::string m_path;
};

// A folder nested deep enough passes the 260 characters that plain paths may have; the core reads
// there all the same, whether it is given the plain path, one with "/" in it or the "\\?\" form.
TEST(WindowsFiles, ReadsPathsPastTheOldLimit) {
    const TempDir root;
    const LongFolder folder(root, 400);
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.write("kaede   \x95\x96\r\n");
    ASSERT_GT(path.size(), 400u);
    std::string slashed = path;
    std::replace(slashed.begin() + 3, slashed.end(), '\\', '/');
    for (const std::string& form : {path, slashed, "\\\\?\\" + path}) {
        SCOPED_TRACE(form);
        std::string bytes;
        EXPECT_EQ(ReadFileBounded(form, 100, bytes), ReadResult::Read);
        EXPECT_EQ(bytes, "kaede   \x95\x96\r\n");
        EXPECT_EQ(ReadFileBounded(form, 5, bytes), ReadResult::TooLarge);
        EXPECT_TRUE(FileExists(form));
        EXPECT_FALSE(FileExists(form + ".gone"));
    }
    EXPECT_EQ(ChooseDataDirectory(folder.path(), {}), folder.path());
    ExpectFileOpenFailure(folder.path() + "gone.txt");
}

// The program finds its folder from the system, in UTF-8, whatever the folder is called and wherever
// it was started from.
TEST(WindowsFiles, FindsTheProgramsFolderWithJapaneseNames) {
    const TempDir root;
    for (const char* name : {"ゼルコモ", "表 ソ 能", "a b"}) {
        SCOPED_TRACE(name);
        fs::create_directory(PathOf(root.path(name)));
        const std::string folder = JoinPath(root.path(name), "");
        fs::copy_file(PathOf(BesideTheTest(SHOW_PROGRAM_DIR)), PathOf(folder + "show_program_dir.exe"));
        root.write(std::string(name) + "/chr.txt", "kaede   \x95\x96\r\n");
        Child program(Quoted(Wide(folder + "show_program_dir.exe")));
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.readAll(), folder + "\nkaede   \x95\x96\n");
    }
}

/// Sets APPDATA for the life of the object (unsets it for a null value), then puts it back.
class AppDataSet {
public:
    explicit AppDataSet(const wchar_t* value) {
        std::wstring old(32767, L'\0');
        const DWORD length =
            ::GetEnvironmentVariableW(L"APPDATA", old.data(), static_cast<DWORD>(old.size()));
        if (length > 0 && length < old.size())
            m_old = old.substr(0, length);
        ::SetEnvironmentVariableW(L"APPDATA", value);
    }
    ~AppDataSet() { ::SetEnvironmentVariableW(L"APPDATA", m_old ? m_old->c_str() : nullptr); }
    AppDataSet(const AppDataSet&) = delete;
    AppDataSet& operator=(const AppDataSet&) = delete;

private:
    std::optional<std::wstring> m_old;
};

// Without chr.txt beside it the program reads %APPDATA%\zelkomo\, whose name the system gives as
// UTF-16, however long.
TEST(WindowsFiles, FindsTheDataInTheUsersApplicationData) {
    const TempDir root;
    const std::string own = JoinPath(root.path("program"), "");
    fs::create_directory(PathOf(own));
    const std::string appData = root.path("アプリ データ");
    fs::create_directories(PathOf(appData) / "zelkomo");
    root.write("アプリ データ/zelkomo/chr.txt", "kaede   \x95\x96\r\n");
    {
        const AppDataSet set(Wide(appData).c_str());
        EXPECT_EQ(EnvironmentValue("APPDATA"), appData);
        EXPECT_EQ(ChooseDataDirectory(own, UserDataDirectories()),
                  JoinPath(JoinPath(appData, "zelkomo"), ""));
        // chr.txt beside the program comes first.
        root.write("program/chr.txt", "");
        EXPECT_EQ(ChooseDataDirectory(own, UserDataDirectories()), own);
        fs::remove(PathOf(own + "chr.txt"));
    }
    std::string longUtf8 = "C:\\";
    for (int i = 0; i < 600; ++i)
        longUtf8 += "楓";
    {
        const AppDataSet set(Wide(longUtf8).c_str());
        EXPECT_EQ(EnvironmentValue("APPDATA"), longUtf8);
    }
    {
        // An unpaired surrogate has no UTF-8 form: no folder.
        const AppDataSet set(L"C:\\\xD800");
        EXPECT_EQ(EnvironmentValue("APPDATA"), "");
    }
    const AppDataSet unset(nullptr);
    EXPECT_EQ(EnvironmentValue("APPDATA"), "");
    EXPECT_EQ(ChooseDataDirectory(own, UserDataDirectories()), own);
}

// A file that says it holds a terabyte is refused once the limit is passed, not read to its size.
TEST(WindowsFiles, RefusesASparseFileOfATerabyte) {
    const TempDir dir;
    const std::string path = dir.write("sparse.txt", "head\r\n");
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER size{};
    size.QuadPart = static_cast<LONGLONG>(kMiB * kMiB);
    const bool grown = ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    if (!grown)
        GTEST_SKIP() << "no sparse files of a terabyte here";
    for (const std::size_t limit : {std::size_t(1000), kMiB + 1, kDataFileLimit}) {
        SCOPED_TRACE(limit);
        std::string bytes;
        EXPECT_EQ(ReadFileBounded(path, limit, bytes), ReadResult::TooLarge);
        EXPECT_TRUE(bytes.empty());
    }
}

// Device names are no files wherever they stand, and reading one must not wait for input.
TEST(WindowsFiles, RefusesDevicesWithoutBlocking) {
    const SavedGlobals saved;
    const TempDir dir;
    ProgramDir = dir.dir();
    for (const char* name : {"NUL", "NUL.txt", "CON", "CONIN$"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.path(name);
        std::future<void> done = std::async(std::launch::async, [&] {
            std::string bytes;
            EXPECT_EQ(ReadFileBounded(path, 100, bytes), ReadResult::CannotOpen);
            EXPECT_FALSE(FileExists(path));
        });
        ASSERT_EQ(done.wait_for(10s), std::future_status::ready) << "blocked on " << name;
    }
    EXPECT_FALSE(MoveTableExists("NUL"));
    EXPECT_FALSE(MoveTableExists("CON"));
}

TEST(WindowsPaths, KnowsAbsolutePathsAndSeparators) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {
        {"C:\\zelkomo", true},
        {"c:/zelkomo", true},
        {"C:\\", true},
        {"\\\\server\\share", true},
        {"//server/share", true},
        {"\\\\?\\C:\\z", true},
        {"C:", false},
        {"C:zelkomo", false},
        {"\\zelkomo", false},
        {"/zelkomo", false},
        {"zelkomo", false},
        {"1:\\zelkomo", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(DirectoryOf("C:\\a/b\\c.txt"), "C:\\a/b\\");
    EXPECT_EQ(DirectoryOf("C:/a/b"), "C:/a/");
    EXPECT_EQ(JoinPath("C:/a/", "b"), "C:/a/b");
    EXPECT_TRUE(IsAbsolutePath(ExecutableDirectory()));
}

} // namespace

#endif
