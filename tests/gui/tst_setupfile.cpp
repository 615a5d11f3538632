// Set-up files on their own: what is written reads back the same, what is not a set-up is refused
// with the reason, and a write that fails leaves the file that was there.

#include "app/CommandLine.h"
#include "app/setup/SetupFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifndef _WIN32
#include <climits>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#endif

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
    void fullDiskKeepsTheFile();
    void cannotOpenSaysWhy_data();
    void cannotOpenSaysWhy();
    void setupOfAFullTableOpens();
    void limitHoldsTheLargestSetup();
    void opensAndSavesUnderAnyName_data();
    void opensAndSavesUnderAnyName();
    void opensAFileNamedInShiftJis();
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
    QCOMPARE(ReadSetupFile(path, read), QStringLiteral("ファイルを開けません（見つかりません）"));
    QCOMPARE(ReadSetupFile(dir.path(), read), QStringLiteral("ファイルを開けません（フォルダーです）"));
    QFile large(path);
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize(qint64{kSetupFileLimit} + 1));
    large.close();
    QCOMPARE(ReadSetupFile(path, read), QStringLiteral("上限の 396 MiB（415,236,096 バイト）を超えています"));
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

namespace {

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void TestSetupFile::fullDiskKeepsTheFile() {
#ifdef _WIN32
    QSKIP("a small file system of its own needs Linux's tmpfs");
#else
    const QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a small tmpfs needs root");
    const auto unmount = qScopeGuard([&mountPoint] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString path = dir.filePath(QStringLiteral("q.json"));
    QCOMPARE(WriteSetupFile(path, WindowSetup()), QString());
    // The rest of the disk filled, to the last block.
    {
        QFile fill(dir.filePath(QStringLiteral("fill")));
        QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size()) {
        }
    }
    for (const QString& target : {path, dir.filePath(QStringLiteral("new.json"))}) {
        QCOMPARE(WriteSetupFile(target, fullSetup()), QStringLiteral("デバイスに空き領域がありません"));
        QCOMPARE(entriesOf(dir.path()), (QStringList{QStringLiteral("fill"), QStringLiteral("q.json")}));
    }
    WindowSetup read = fullSetup();
    QCOMPARE(ReadSetupFile(path, read), QString());
    QVERIFY(read == WindowSetup());
#endif
}

void TestSetupFile::cannotOpenSaysWhy_data() {
    QTest::addColumn<QString>("name"); // made by the test, in its folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("missing.json") << QStringLiteral("（見つかりません）");
    QTest::newRow("missing folder") << QStringLiteral("no/q.json") << QStringLiteral("（見つかりません）");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("（フォルダーです）");
#ifndef _WIN32
    QTest::newRow("FIFO") << QStringLiteral("fifo")
                          << QStringLiteral("（名前付きパイプ（FIFO）かソケットです）");
    QTest::newRow("device") << QStringLiteral("/dev/null") << QStringLiteral("（デバイスです）");
    QTest::newRow("name too long") << QString(NAME_MAX + 1, u'n') + QStringLiteral("/q.json")
                                   << QStringLiteral("（パスが長すぎます）");
#endif
}

void TestSetupFile::cannotOpenSaysWhy() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
#ifndef _WIN32
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
#endif
    WindowSetup read = fullSetup();
    QCOMPARE(ReadSetupFile(QDir(dir.path()).filePath(name), read),
             QStringLiteral("ファイルを開けません") + reason);
    QVERIFY(read == fullSetup());
}

/// A table of 30,000 moves with names of 16 full-width characters, every one a candidate.
void TestSetupFile::setupOfAFullTableOpens() {
    WindowSetup written;
    for (int i = 0; i < 30000; ++i)
        written.candidates.push_back(
            QStringLiteral("技技技技技技技技技技技技技%1").arg(i % 1000, 3, 10, QChar(u'０')));
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.json"));
    QCOMPARE(WriteSetupFile(path, written), QString());
    QVERIFY2(QFileInfo(path).size() > (qint64{1} << 20), qPrintable(QString::number(QFileInfo(path).size())));
    WindowSetup read;
    QCOMPARE(ReadSetupFile(path, read), QString());
    QVERIFY(read == written);
}

/// The limit allows for every byte of a name written as the most it can take, and every candidate's
/// own bytes: what a set-up of the worst names takes for each candidate stays within it.
void TestSetupFile::limitHoldsTheLargestSetup() {
    WindowSetup nine;
    for (std::optional<QString>& move : nine.fixedMoves)
        move = QString(static_cast<qsizetype>(zelkomo::kMoveNameBytes), QChar(0x01));
    const qsizetype base = SetupToJson(nine).size();
    QVERIFY(base < 64 << 10);
    // Names of 32 control bytes, and of 32 half-width katakana (one byte each in the table).
    for (const QChar c : {QChar(0x01), QChar(0xFF76), QChar(u'"')}) {
        WindowSetup setup = nine;
        for (int i = 0; i < 100; ++i)
            setup.candidates.push_back(QString(static_cast<qsizetype>(zelkomo::kMoveNameBytes), c));
        const auto perCandidate = static_cast<std::size_t>(SetupToJson(setup).size() - base) / 100;
        QVERIFY2(perCandidate <= kSetupCandidateBytes + kSetupNameByteBytes * zelkomo::kMoveNameBytes,
                 qPrintable(QString::number(perCandidate)));
    }
}

void TestSetupFile::opensAndSavesUnderAnyName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("Japanese") << QStringLiteral("ゲーム") << QStringLiteral("セット.json");
    QTest::newRow("spaced") << QStringLiteral("save dir") << QStringLiteral("setup 1.json");
    // Past Windows' 260 characters of a path.
    QTest::newRow("long")
        << QString(QStringLiteral("長いフォルダー名").repeated(6) + QLatin1Char('/')).repeated(5)
        << QStringLiteral("セットアップ %1.json").arg(QString(40, u'x'));
}

void TestSetupFile::opensAndSavesUnderAnyName() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(folder));
    const QString path = QDir(dir.filePath(folder)).filePath(name);
    if (QByteArray(QTest::currentDataTag()) == "long")
        QVERIFY(path.size() > 260);
    QCOMPARE(WriteSetupFile(path, fullSetup()), QString());
    QVERIFY(QFileInfo::exists(path));
    WindowSetup read;
    QCOMPARE(ReadSetupFile(path, read), QString());
    QVERIFY(read == fullSetup());
    // Saved again over it, and opened by its native form too.
    QCOMPARE(WriteSetupFile(path, WindowSetup()), QString());
    QCOMPARE(ReadSetupFile(QDir::toNativeSeparators(path), read), QString());
    QVERIFY(read == WindowSetup());
    QCOMPARE(entriesOf(dir.filePath(folder)), QStringList{name});
}

void TestSetupFile::opensAFileNamedInShiftJis() {
#ifdef _WIN32
    QSKIP("names on Windows are UTF-16: no name is in Shift-JIS bytes");
#else
    const QTemporaryDir dir;
    // "セット.json" in Shift-JIS, no UTF-8 name.
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/\x83\x5A\x83\x62\x83\x67.json";
    {
        const QByteArray json = SetupToJson(fullSetup());
        std::ofstream out(path, std::ios::binary);
        out.write(json.constData(), json.size());
        QVERIFY(out.good());
    }
    WindowSetup read;
    QCOMPARE(ReadSetupFile(path, read), QString());
    QVERIFY(read == fullSetup());
    // The same name decoded, as Qt would hand it on, names no file.
    QCOMPARE(ReadSetupFile(FilePathText(path), read),
             QStringLiteral("ファイルを開けません（見つかりません）"));
#endif
}

QTEST_GUILESS_MAIN(TestSetupFile)
#include "tst_setupfile.moc"
