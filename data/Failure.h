#pragma once

#include <cstddef>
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

/// Where a line of a data file is: the file's name as the user knows it (UTF-8) and the line's number
/// there, 1 for the first; 0 for a line of no known file.
struct LineSite {
    std::string file;
    std::size_t number = 0;
};

/// The fields of a move line that are converted.
enum class MoveField {
    Damage, ///< bytes 33..40, "威力"
};

/// A move line's field that is not an integer, with where the line is. `what()` is the message of
/// ConversionFailure alone; `placedMessage()` also names the file, the line and the move:
/// "kaede.txt 3 行目 立ち弱斬り の威力 '2O' は整数ではありません".
class MoveLineFailure : public ConversionFailure {
public:
    MoveLineFailure(const std::string& text, LineSite site, std::string moveName, MoveField field);
    const LineSite& site() const { return m_site; }
    /// The trimmed name of the move, as bytes; may be empty.
    const std::string& moveName() const { return m_moveName; }
    MoveField field() const { return m_field; }
    std::string placedMessage() const;

private:
    LineSite m_site;
    std::string m_moveName;
    MoveField m_field;
};

/// "ﾌｧｲﾙ %s は開けません": a file that cannot be opened. `path()` is the full path given, as bytes;
/// the message shows it decoded.
class FileOpenFailure : public Failure {
public:
    explicit FileOpenFailure(const std::string& path);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

/// "ﾌｧｲﾙ %s は上限の …を超えるため開けません": a data file larger than it may be. `path()` is the
/// full path given, as bytes.
class FileTooLargeFailure : public Failure {
public:
    FileTooLargeFailure(const std::string& path, std::size_t limit);
    const std::string& path() const { return m_path; }
    std::size_t limit() const { return m_limit; }

private:
    std::string m_path;
    std::size_t m_limit;
};

/// "ﾌｧｲﾙ %s は上限の 1,000,000 行を超えるため開けません": a data file of more lines than it may hold.
/// `path()` is the full path given, as bytes.
class TooManyLinesFailure : public Failure {
public:
    TooManyLinesFailure(const std::string& path, std::size_t limit);
    const std::string& path() const { return m_path; }
    std::size_t limit() const { return m_limit; }

private:
    std::string m_path;
    std::size_t m_limit;
};

/// A size limit for a message: "64 MiB（67,108,864 バイト）".
std::string SizeLimitText(std::size_t limit);

/// What the plain box says when the settings file at path is over limit and so is not read.
std::string SettingsFileIgnoredMessage(const std::string& path, std::size_t limit);

/// What the plain box says when the path of the settings file is longer than the system takes.
std::string SettingsPathTooLongMessage(const std::string& path);

} // namespace zelkomo
