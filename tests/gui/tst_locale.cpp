// The program under the locales a machine may start it with: LANG unset, C, C.UTF-8 and Japanese.
// Each run is a copy of this program in a folder with a Japanese name, beside Shift-JIS data files of
// Japanese names, started with that locale alone; it finds its data as the program does, from its own
// folder, and prints what the window shows: the character list, the move list and the results of a
// search. Every locale must show the same, and the Japanese texts as they are.
#include "WindowFixture.h"

#include "data/DataDirectory.h"
#include "data/NativePath.h"
#include "search/ComboSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <locale.h>

using namespace guitest;

namespace {

// Set in the environment of a run: the run prints what its window shows instead of testing.
constexpr char kShowVariable[] = "ZELKOMO_TEST_SHOW_WINDOW";

struct Move {
    const char* name;
    const char* damage;
};
const Move kMoves[] = {{"足払い", "20"}, {"掌底", "10"}, {"回し蹴り", "12"}};
const char* const kCharacters[] = {"kaede   楓", "gonta   権太"};

/// A line of a move table as the window lists it: the name, padded to 32 bytes of Shift-JIS, then the
/// damage field of 8 bytes.
QString listed(const Move& move) {
    return QString::fromUtf8(move.name) + QString(32 - sjis(move.name).size(), QLatin1Char(' ')) +
           QString::fromLatin1(move.damage).rightJustified(8, QLatin1Char(' '));
}

/// What a run prints: one section a list, a line an item.
QString shownByWindow() {
    const std::string ownDir =
        zelkomo::ExecutableDirectory(QCoreApplication::arguments().value(0).toStdString());
    ModalBoxCatcher boxes;
    WindowFixture f;
    f.open(zelkomo::ChooseDataDirectory(ownDir, zelkomo::UserDataDirectories()));
    QStringList out{QStringLiteral("[characters]")};
    const QComboBox* characters = f.get<QComboBox>("cmbChr");
    for (int i = 0; i < characters->count(); ++i)
        out << characters->itemText(i);
    f.chooseCharacter(0);
    out << QStringLiteral("[moves]");
    const QAbstractItemModel* moves = f.get<QListView>("clbWaza")->model();
    for (int row = 0; row < moves->rowCount(); ++row)
        out << moves->index(row, 0).data().toString();
    f.setPositions({zelkomo::ModeFixed, zelkomo::ModeCandidates}, {0});
    f.checkRows({1, 2});
    f.search();
    out << QStringLiteral("[results]") << f.paneLines();
    out << QStringLiteral("[boxes]");
    for (const BoxRecord& box : boxes.boxes())
        out << box.text;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int showWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    prepareApplication();
    const QByteArray shown = shownByWindow().toUtf8();
    std::fwrite(shown.constData(), 1, static_cast<std::size_t>(shown.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool localeInstalled(const char* name) {
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t{});
    if (locale == locale_t{})
        return false;
    freelocale(locale);
    return true;
}

} // namespace

class TestLocale : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameUnderEveryLocale_data();
    void sameUnderEveryLocale();

private:
    QTemporaryDir m_dir;
    QString m_program;         // the copy of this program, in the Japanese folder
    QString m_japaneseLocales; // a LOCPATH holding ja_JP.UTF-8 when the system has none; empty if not
    QString m_baseline;        // what the run under C.UTF-8 showed
};

void TestLocale::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.filePath(QStringLiteral("データ 楓"));
    QVERIFY(QDir().mkpath(folder));
    m_program = folder + QStringLiteral("/zelkomo");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_program));
    const auto write = [&](const QString& name, const QList<QByteArray>& lines) {
        QFile file(folder + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QByteArray& line : lines)
            QVERIFY(file.write(line + "\r\n") == line.size() + 2);
    };
    write(QStringLiteral("chr.txt"), {sjis(kCharacters[0]), sjis(kCharacters[1])});
    QList<QByteArray> table;
    for (const Move& move : kMoves)
        table << moveLine(move.name, move.damage);
    write(QStringLiteral("kaede.txt"), table);
    write(QStringLiteral("gonta.txt"), {moveLine("頭突き", "30")});

    // Where the system has no Japanese locale but its sources, one is made for the run.
    if (!localeInstalled("ja_JP.UTF-8") && QFile::exists(QStringLiteral("/usr/share/i18n/locales/ja_JP"))) {
        const QString path = m_dir.filePath(QStringLiteral("locales"));
        QVERIFY(QDir().mkpath(path));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("ja_JP"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), path + QStringLiteral("/ja_JP.UTF-8")});
        if (localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit &&
            localedef.exitCode() == 0)
            m_japaneseLocales = path;
    }
}

void TestLocale::sameUnderEveryLocale_data() {
    QTest::addColumn<QStringList>("locale"); // the run's locale variables; none: LANG unset
    // The first is the baseline the others are compared with.
    QTest::newRow("C.UTF-8") << QStringList{QStringLiteral("LANG=C.UTF-8")};
    QTest::newRow("LANG unset") << QStringList{};
    QTest::newRow("LANG=C") << QStringList{QStringLiteral("LANG=C")};
    QTest::newRow("LC_ALL=C over a Japanese LANG")
        << QStringList{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_ALL=C")};
    QTest::newRow("LANG=ja_JP.UTF-8") << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")};
}

void TestLocale::sameUnderEveryLocale() {
    QFETCH(QStringList, locale);
    const bool japanese = locale.contains(QStringLiteral("LANG=ja_JP.UTF-8")) && locale.size() == 1;
    if (japanese && !localeInstalled("ja_JP.UTF-8") && m_japaneseLocales.isEmpty())
        QSKIP("no ja_JP.UTF-8 locale here, nor its sources (Debian's locales package)");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LOCPATH"))
            environment.remove(name);
    }
    for (const QString& variable : locale)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    if (japanese && !m_japaneseLocales.isEmpty())
        environment.insert(QStringLiteral("LOCPATH"), m_japaneseLocales);
    environment.insert(QString::fromLatin1(kShowVariable), QStringLiteral("1"));
    // Its own user data folders, empty: the data must come from the program's folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("nothing")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_dir.filePath(QStringLiteral("nothing")));

    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(m_program, {});
    QVERIFY2(run.waitForFinished(120000), qPrintable(run.errorString()));
    const QString shown = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.readAllStandardError().constData());

    if (m_baseline.isEmpty()) {
        // The baseline itself: the files' texts as they are, and a search over them.
        QStringList moves;
        for (const Move& move : kMoves)
            moves << listed(move);
        const QString expectedLists =
            QStringLiteral("[characters]\n%1\n%2\n[moves]\n%3\n[results]\n")
                .arg(QString::fromUtf8(kCharacters[0]), QString::fromUtf8(kCharacters[1]),
                     moves.join(QLatin1Char('\n')));
        QVERIFY2(shown.startsWith(expectedLists), qPrintable(shown));
        const QString results =
            shown.section(QStringLiteral("[results]\n"), 1).section(QStringLiteral("[boxes]"), 0, 0);
        QVERIFY2(results.contains(QString::fromUtf8(kMoves[1].name)) &&
                     results.contains(QString::fromUtf8(kMoves[2].name)),
                 qPrintable(results));
        QVERIFY2(shown.endsWith(QStringLiteral("[boxes]\n")), qPrintable(shown));
        m_baseline = shown;
    } else {
        QCOMPARE(shown, m_baseline);
    }
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet(kShowVariable))
        return showWindow(argc, argv);
    QApplication app(argc, argv);
    TestLocale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale.moc"
