#include "app/CommandLine.h"

#include "data/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

/// An option of the program with its description in both languages of the help.
struct OptionText {
    QStringList names;
    const char* japanese;
    const char* english;
};

const OptionText& helpOption() {
    static const OptionText option{{QStringLiteral("h"), QStringLiteral("help")},
                                   "この説明を表示して終了します。",
                                   "Show this help and exit."};
    return option;
}

const OptionText& versionOption() {
    static const OptionText option{{QStringLiteral("v"), QStringLiteral("version")},
                                   "バージョンを表示して終了します。",
                                   "Show the version and exit."};
    return option;
}

/// "  -h, --help     description" lines, the descriptions in one column.
QString optionLines(const char* OptionText::*description) {
    const auto spelled = [](const OptionText& option) {
        QStringList forms;
        for (const QString& name : option.names)
            forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        return forms.join(QStringLiteral(", "));
    };
    qsizetype width = 0;
    for (const OptionText* option : {&helpOption(), &versionOption()})
        width = std::max(width, spelled(*option).size());
    QString lines;
    for (const OptionText* option : {&helpOption(), &versionOption()}) {
        lines += QStringLiteral("  ") + spelled(*option).leftJustified(width + 2) +
                 QString::fromUtf8(option->*description) + QLatin1Char('\n');
    }
    return lines;
}

QStringList decodedArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

/// Writes the text to standard output; false when it could not be written whole.
bool writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) ==
                         static_cast<std::size_t>(bytes.size());
    return std::fflush(stdout) == 0 && written;
}

} // namespace

CommandLine::CommandLine()
    : m_help(helpOption().names, QString::fromUtf8(helpOption().english)),
      m_version(versionOption().names, QString::fromUtf8(versionOption().english)) {
    // Qt's single-dash options are words: -reverse must not read as -r -e -v …
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
    m_parser.addOption(m_version);
    m_parser.addPositionalArgument(QStringLiteral("setup"), QStringLiteral("A set-up file to open."),
                                   QStringLiteral("[setup]"));
}

QString CommandLine::setupFile() const {
    const QStringList files = m_parser.positionalArguments();
    return files.isEmpty() ? QString() : QFileInfo(files.constFirst()).absoluteFilePath();
}

std::string CommandLine::nativeSetupFile(int argc, char* argv[]) const {
    const QStringList files = m_parser.positionalArguments();
    if (files.isEmpty())
        return {};
#ifdef _WIN32
    static_cast<void>(argc);
    static_cast<void>(argv);
    return QDir::toNativeSeparators(setupFile()).toStdString();
#else
    // The first argument that is no option and decodes as the parser's first positional one.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-')
            continue;
        if (QString::fromLocal8Bit(argv[i]) != files.constFirst())
            continue;
        if (zelkomo::IsAbsolutePath(argument))
            return std::string(argument);
        std::error_code error;
        const std::string folder = std::filesystem::current_path(error).native();
        return error ? std::string(argument) : folder + "/" + std::string(argument);
    }
    return QFile::encodeName(setupFile()).toStdString();
#endif
}

void CommandLine::parse(const QStringList& arguments) {
    // Unknown options are no error here: they belong to Qt or are ignored, as they always were.
    static_cast<void>(m_parser.parse(arguments));
}

namespace {

// The paragraphs of the help that differ between the systems: where the data files are read from,
// and where the manual is.
#ifdef _WIN32
constexpr char kDataFoldersJapanese[] =
    "フォルダーに chr.txt があればそこから、なければ %APPDATA%\\zelkomo\\ から\n"
    "読みます。\n";
constexpr char kManualJapanese[] = "詳しくはプログラムのフォルダーの README.txt をご覧ください。\n";
constexpr char kDataFoldersEnglish[] =
    "read from the program's folder when it holds chr.txt, otherwise from\n"
    "%APPDATA%\\zelkomo\\.\n";
constexpr char kManualEnglish[] = "The manual: README.txt in the program's folder (in Japanese).\n";
#else
constexpr char kDataFoldersJapanese[] =
    "フォルダーに chr.txt があればそこから読みます。なければ次の順に探し、最初に\n"
    "chr.txt があるフォルダーから読みます。\n"
    "  $XDG_DATA_HOME/zelkomo/（既定は ~/.local/share/zelkomo/）\n"
    "  $XDG_DATA_DIRS の各フォルダーの zelkomo/（既定は /usr/local/share/zelkomo/、\n"
    "  /usr/share/zelkomo/）\n";
constexpr char kManualJapanese[] =
    "詳しくは man zelkomo（持ち運び用のフォルダーでは README.md）をご覧ください。\n";
constexpr char kDataFoldersEnglish[] =
    "read from the program's folder when it holds chr.txt. Otherwise they are read\n"
    "from the first of these folders that holds chr.txt:\n"
    "  $XDG_DATA_HOME/zelkomo/ (by default ~/.local/share/zelkomo/)\n"
    "  zelkomo/ in each of $XDG_DATA_DIRS (by default /usr/local/share/zelkomo/\n"
    "  and /usr/share/zelkomo/)\n";
constexpr char kManualEnglish[] = "The manual: man zelkomo (README.md in the portable folder).\n";
#endif

} // namespace

QString CommandLine::helpText() {
    return QStringLiteral("使い方: zelkomo [オプション] [セットアップ]\n"
                          "\n"
                          "Zelkomo は対戦格闘ゲームのコンボダメージ計算ツールです。\n"
                          "オプションを付けずに起動するとウィンドウを開きます。セットアップ（「セット\n"
                          "アップを保存…」で保存した .json ファイル）を付けると、その設定で開きます。\n"
                          "データファイル（zelkomo.ini、chr.txt と技表。Shift-JIS）は、プログラムの\n") +
           QString::fromUtf8(kDataFoldersJapanese) +
           QStringLiteral("これらのファイルには何も書き込みません。\n"
                          "\n"
                          "オプション:\n") +
           optionLines(&OptionText::japanese) + QStringLiteral("\n") + QString::fromUtf8(kManualJapanese) +
           QStringLiteral("\n"
                          "Usage: zelkomo [options] [setup]\n"
                          "\n"
                          "Zelkomo computes combo damage for a fighting game. Started without options,\n"
                          "it opens its window; given a set-up file (a .json file saved with\n"
                          "\"セットアップを保存…\"), the window opens set up as the file says.\n"
                          "The data files (zelkomo.ini, chr.txt and the move tables, in Shift-JIS) are\n") +
           QString::fromUtf8(kDataFoldersEnglish) +
           QStringLiteral("The program never writes to these files.\n"
                          "\n"
                          "Options:\n") +
           optionLines(&OptionText::english) + QStringLiteral("\n") + QString::fromUtf8(kManualEnglish);
}

QString CommandLine::versionText() {
    return QStringLiteral("Zelkomo " ZELKOMO_VERSION "\n"
                          "MIT ライセンスのフリーソフトウェアです。\n"
                          "Free software under the MIT licence.\n");
}

QString CommandLine::version() {
    return QStringLiteral(ZELKOMO_VERSION);
}

std::optional<int> AnswerInformationRequest(int& argc, char* argv[]) {
    // A first look without an application object, so that a normal start stays as it was.
    CommandLine commandLine;
    commandLine.parse(decodedArguments(argc, argv));
    if (!commandLine.helpRequested() && !commandLine.versionRequested())
        return std::nullopt;
    // A core application, not a GUI one: the answer needs no display.
    const QCoreApplication app(argc, argv);
    commandLine.parse(QCoreApplication::arguments());
    if (!writeOut(commandLine.helpRequested() ? CommandLine::helpText() : CommandLine::versionText())) {
        std::fputs("zelkomo: 標準出力に書き込めません / cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}
