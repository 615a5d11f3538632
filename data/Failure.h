#pragma once

#include <stdexcept>
#include <string>

namespace zelkomo {

/// A failure the user is told about in the error box. The message is UTF-8 text, ready to show;
/// the values quoted in it are already decoded from Shift-JIS.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

/// "'%s' は整数ではありません": a byte string that is not an integer. `text()` keeps the raw bytes.
class ConversionFailure : public Failure {
public:
    explicit ConversionFailure(const std::string& text);
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

/// "ﾌｧｲﾙ %s は開けません": a file that cannot be opened. `path()` is the full path given.
class FileOpenFailure : public Failure {
public:
    explicit FileOpenFailure(const std::string& path);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace zelkomo
