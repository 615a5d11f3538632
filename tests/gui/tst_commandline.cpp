// The program's --help and --version, run as a user runs them: the real program, with no display and
// no Qt platform chosen, so any start of the window would fail.
#include "app/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs the program with the arguments, without DISPLAY, Wayland or QT_QPA_PLATFORM, in an empty
/// folder; its standard output goes to outFile when one is named.
Outcome runProgram(const QStringList& arguments, const QString& outFile = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const QTemporaryDir folder;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    if (!outFile.isEmpty())
        process.setStandardOutputFile(outFile);
#ifndef _WIN32
    // A failed start of the window aborts; it leaves no core file behind.
    process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
#endif
    process.start(QStringLiteral(ZELKOMO_PROGRAM), arguments);
    Outcome outcome;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.status = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void texts();
    void answers_data();
    void answers();
    void startsWindow_data();
    void startsWindow();
    void unwritableOutput();
    void setupArgument();
};

void TestCommandLine::texts() {
    const QString help = CommandLine::helpText();
    // Japanese first, English below, each with both options.
    QVERIFY(help.startsWith(QStringLiteral("使い方: zelkomo [オプション] [セットアップ]\n")));
    const qsizetype english = help.indexOf(QStringLiteral("\nUsage: zelkomo [options] [setup]\n"));
    QVERIFY(english > 0);
    const QString japaneseHalf = help.left(english);
    const QString englishHalf = help.mid(english);
    for (const QString& line : {QStringLiteral("  -h, --help     この説明を表示して終了します。\n"),
                                QStringLiteral("  -v, --version  バージョンを表示して終了します。\n")})
        QVERIFY2(japaneseHalf.contains(line), qPrintable(line));
    for (const QString& line : {QStringLiteral("  -h, --help     Show this help and exit.\n"),
                                QStringLiteral("  -v, --version  Show the version and exit.\n")})
        QVERIFY2(englishHalf.contains(line), qPrintable(line));
#ifdef _WIN32
    const QStringList folders{QStringLiteral("%APPDATA%\\zelkomo\\")};
#else
    const QStringList folders{QStringLiteral("~/.local/share/zelkomo/"),
                              QStringLiteral("/usr/local/share/zelkomo/"),
                              QStringLiteral("/usr/share/zelkomo/")};
#endif
    for (const QString& half : {japaneseHalf, englishHalf}) {
        for (const QString& folder : folders)
            QVERIFY2(half.contains(folder), qPrintable(folder));
    }

    QCOMPARE(CommandLine::versionText(), QStringLiteral("Zelkomo " EXPECTED_VERSION "\n"
                                                        "MIT ライセンスのフリーソフトウェアです。\n"
                                                        "Free software under the MIT licence.\n"));
}

void TestCommandLine::answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help"); // false: the version
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << true;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << true;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << false;
    QTest::newRow("both, help wins") << QStringList{QStringLiteral("--version"), QStringLiteral("--help")}
                                     << true;
    QTest::newRow("among Qt's options") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                                                       QStringLiteral("-reverse"), QStringLiteral("--help")}
                                        << true;
    QTest::newRow("after an unknown option")
        << QStringList{QStringLiteral("--bogus"), QStringLiteral("-v")} << false;
}

void TestCommandLine::answers() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    const Outcome outcome = runProgram(arguments);
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.err, QByteArray());
    QCOMPARE(outcome.exitCode, 0);
    QString expected = help ? CommandLine::helpText() : CommandLine::versionText();
#ifdef _WIN32
    // Standard output is text there: each line ends with CR LF.
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    QCOMPARE(QString::fromUtf8(outcome.out), expected);
}

void TestCommandLine::startsWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--bogus")};
    // -reverse holds a v, and must not be read as -r -e -v.
    QTest::newRow("Qt's -reverse") << QStringList{QStringLiteral("-reverse")};
    QTest::newRow("--help after --") << QStringList{QStringLiteral("--"), QStringLiteral("--help")};
}

void TestCommandLine::startsWindow() {
#ifdef Q_OS_WIN
    QSKIP("takes the display away to see the start of the window tried; the windows platform needs none");
#endif
    // Without a display the window's start fails with Qt's platform error: proof that it was tried.
    QFETCH(QStringList, arguments);
    const Outcome outcome = runProgram(arguments);
    QVERIFY(outcome.status == QProcess::CrashExit || outcome.exitCode != 0);
    QCOMPARE(outcome.out, QByteArray());
    QVERIFY2(outcome.err.contains("Qt platform plugin"), outcome.err.constData());
}

void TestCommandLine::setupArgument() {
    CommandLine none;
    none.parse({QStringLiteral("zelkomo"), QStringLiteral("--bogus")});
    QCOMPARE(none.setupFile(), QString());
    CommandLine relative;
    relative.parse({QStringLiteral("zelkomo"), QStringLiteral("-reverse"), QStringLiteral("q1.json")});
    QCOMPARE(relative.setupFile(), QDir::current().absoluteFilePath(QStringLiteral("q1.json")));
    CommandLine absolute;
#ifdef _WIN32
    const QString absolutePath = QStringLiteral("C:/tmp/a b.json");
#else
    const QString absolutePath = QStringLiteral("/tmp/a b.json");
#endif
    absolute.parse({QStringLiteral("zelkomo"), absolutePath, QStringLiteral("more")});
    QCOMPARE(absolute.setupFile(), absolutePath);
}

void TestCommandLine::unwritableOutput() {
#ifdef Q_OS_WIN
    QSKIP("writes to /dev/full, which Windows has no counterpart of");
#endif
    const Outcome outcome = runProgram({QStringLiteral("--help")}, QStringLiteral("/dev/full"));
    QCOMPARE(outcome.status, QProcess::NormalExit);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(QString::fromUtf8(outcome.err),
             QStringLiteral("zelkomo: 標準出力に書き込めません / cannot write to standard output\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
