// Set-up files on their own: what is written reads back the same, what is not a set-up is refused
// with the reason, and a write that fails leaves the file that was there.

#include "app/setup/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using zelkomo::CalcMethod;

class TestSetupFile : public QObject {
    Q_OBJECT

private slots:
    void writtenSetupReadsBack();
    void refusesWhatIsNoSetup_data();
    void refusesWhatIsNoSetup();
    void failedWriteKeepsTheFile();
    void writeIntoNoFolderSaysWhy();
    void readRefusesMissingAndLargeFiles();
    void findsCandidatesByName();
};

namespace {

WindowSetup fullSetup() {
    WindowSetup setup;
    setup.character = QStringLiteral("kaede");
    setup.modes = {1, 2, 2, 0, -1, 1, 0, 0, 2};
    setup.fixedMoves[0] = QStringLiteral("弱パンチ");
    setup.fixedMoves[3] = QString(); // a move of an empty name, kept while the row is not fixed
    setup.fixedMoves[5] = QStringLiteral("\"=,\\ 技");
    setup.candidates = {QStringLiteral("中パンチ"), QStringLiteral("中パンチ"), QString()};
    setup.hitState = 2;
    setup.rates[1] = 200;
    setup.rates[13] = -2147483647 - 1;
    setup.method = CalcMethod::KeepFractions;
    return setup;
}

QByteArray withVersion(const QByteArray& rest) {
    return "{\"format\": \"zelkomo-setup\", \"version\": 1" + rest + "}";
}

} // namespace

void TestSetupFile::writtenSetupReadsBack() {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.json"));
    for (const WindowSetup& written : {fullSetup(), WindowSetup()}) {
        QCOMPARE(WriteSetupFile(path, written), QString());
        WindowSetup read;
        read.character = QStringLiteral("left over");
        QCOMPARE(ReadSetupFile(path, read), QString());
        QVERIFY(read == written);
    }
    // What is in force from the settings file is not written: an untouched set-up holds no rates.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    QVERIFY(!json.contains("rates"));
    QVERIFY(!json.contains("method"));
    QVERIFY(json.contains("\"version\": 1"));
    // Only the file asked for is there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("q.json")});
}

void TestSetupFile::refusesWhatIsNoSetup_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{\"format\": ") << QStringLiteral("JSON として読めません");
    QTest::newRow("another format") << QByteArray("{\"format\": \"x\", \"version\": 1}")
                                    << QStringLiteral("Zelkomo のセットアップではありません");
    QTest::newRow("an array") << QByteArray("[]") << QStringLiteral("Zelkomo のセットアップではありません");
    QTest::newRow("no version") << QByteArray("{\"format\": \"zelkomo-setup\"}")
                                << QStringLiteral("「version」の値が読めません");
    QTest::newRow("newer version") << QByteArray("{\"format\": \"zelkomo-setup\", \"version\": 2}")
                                   << QStringLiteral(
                                          "新しい版（2）のセットアップです。この版で読めるのは版 1 までです");
    QTest::newRow("mode out of range")
        << withVersion(", \"positions\": [{\"mode\": 3}]") << QStringLiteral("「positions」の値が読めません");
    QTest::newRow("ten positions") << withVersion(", \"positions\": [" +
                                                  QByteArray("{\"mode\": 0},").repeated(9) + "{\"mode\": 0}]")
                                   << QStringLiteral("「positions」の値が読めません");
    QTest::newRow("move a number") << withVersion(", \"positions\": [{\"mode\": 1, \"move\": 5}]")
                                   << QStringLiteral("「positions」の値が読めません");
    QTest::newRow("candidate a number")
        << withVersion(", \"candidates\": [\"a\", 1]") << QStringLiteral("「candidates」の値が読めません");
    QTest::newRow("hit state 1.5") << withVersion(", \"hitState\": 1.5")
                                   << QStringLiteral("「hitState」の値が読めません");
    QTest::newRow("unknown rate") << withVersion(", \"rates\": {\"hit9\": 10}")
                                  << QStringLiteral("「rates.hit9」の値が読めません");
    QTest::newRow("rate past 32 bits") << withVersion(", \"rates\": {\"hit1\": 2147483648}")
                                       << QStringLiteral("「rates.hit1」の値が読めません");
    QTest::newRow("unknown method") << withVersion(", \"method\": \"round\"")
                                    << QStringLiteral("「method」の値が読めません");
}

void TestSetupFile::refusesWhatIsNoSetup() {
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const WindowSetup before = fullSetup();
    WindowSetup setup = before;
    const QString got = SetupFromJson(json, setup);
    QVERIFY2(got.startsWith(error), qPrintable(got));
    QVERIFY(setup == before); // nothing of a refused file is taken
}

void TestSetupFile::failedWriteKeepsTheFile() {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.json"));
    QCOMPARE(WriteSetupFile(path, fullSetup()), QString());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const QString error = WriteSetupFile(path, WindowSetup());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (error.isEmpty())
        QSKIP("the folder stays writable here (running as root)");
    WindowSetup read;
    QCOMPARE(ReadSetupFile(path, read), QString());
    QVERIFY(read == fullSetup());
}

void TestSetupFile::writeIntoNoFolderSaysWhy() {
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    QCOMPARE(WriteSetupFile(file, WindowSetup()), QString());
    QVERIFY(!WriteSetupFile(file + QStringLiteral("/q.json"), WindowSetup()).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("file")});
}

void TestSetupFile::readRefusesMissingAndLargeFiles() {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.json"));
    WindowSetup read;
    QCOMPARE(ReadSetupFile(path, read), QStringLiteral("ファイルを開けません"));
    QCOMPARE(ReadSetupFile(dir.path(), read), QStringLiteral("ファイルを開けません"));
    QFile large(path);
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize(qint64{kSetupFileLimit} + 1));
    large.close();
    QCOMPARE(ReadSetupFile(path, read), QStringLiteral("上限の 1 MiB（1,048,576 バイト）を超えています"));
    QVERIFY(large.resize(qint64{kSetupFileLimit}));
    QVERIFY(ReadSetupFile(path, read).startsWith(QStringLiteral("JSON として読めません")));
    QVERIFY(read == WindowSetup());
}

void TestSetupFile::findsCandidatesByName() {
    const QStringList table = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"), QString()};
    const CandidateRows found =
        FindCandidateRows(table, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("A"),
                                  QStringLiteral("A"), QString()});
    QCOMPARE(found.rows, (std::vector<int>{0, 2, 3}));
    QCOMPARE(found.missing, (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
}

QTEST_GUILESS_MAIN(TestSetupFile)
#include "tst_setupfile.moc"
