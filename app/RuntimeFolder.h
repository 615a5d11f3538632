#pragma once

#include <string>

/// At start-up Qt looks into the user's runtime folder, and when XDG_RUNTIME_DIR names none it makes
/// "runtime-<user>" in the temporary folder and leaves it there; so it does, with a warning, when the
/// variable names a file, a folder others may enter or another's, and a missing path it makes and
/// leaves. Made before the application, this gives Qt a private folder of the program's own instead
/// (mode 0700, which Qt asks for) and removes it with whatever is in it when it goes, so that a
/// session leaves nothing behind; an abort, as Qt ends a start it cannot make, removes it too. With
/// XDG_RUNTIME_DIR naming a folder Qt takes it does nothing. One at a time.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    /// The folder made, as bytes; empty when none was.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
