#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

/// The program's command line, read with Qt's parser. The program's own options are --help and
/// --version, and its one argument a set-up file to open; Qt's options (-platform, -reverse …) and any
/// other option are left to the window's start, which takes Qt's and ignores the rest.
class CommandLine {
public:
    CommandLine();

    /// Parses the arguments, the program's name first.
    void parse(const QStringList& arguments);
    [[nodiscard]] bool helpRequested() const { return m_parser.isSet(m_help); }
    [[nodiscard]] bool versionRequested() const { return m_parser.isSet(m_version); }
    /// The set-up file named on the command line, made absolute; empty when none is.
    [[nodiscard]] QString setupFile() const;
    /// The same as a path of this machine's bytes, taken from the arguments left once the
    /// application has taken its own (argc and argv after QApplication), so that a name in Shift-JIS
    /// is kept as it is; UTF-8 on Windows.
    [[nodiscard]] std::string nativeSetupFile(int argc, char* argv[]) const;

    /// The usage and the options, in Japanese and then in English.
    [[nodiscard]] static QString helpText();
    /// The program's name and version, and its licence.
    [[nodiscard]] static QString versionText();
    /// The program's version: "0.2.0".
    [[nodiscard]] static QString version();

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

/// Answers --help and --version on standard output before any window exists, so that they need no
/// display. Returns the exit code when the arguments ask for either, nothing when the program is to
/// start its window.
std::optional<int> AnswerInformationRequest(int& argc, char* argv[]);
