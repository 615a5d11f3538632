// Hostile files beside the program: the window opens with what it can read, and every choice of a
// character ends in a loaded table or in the box saying that no table was found, with nothing else
// changed.
#include "WindowFixture.h"

#include "data/Unitini.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>

#include <random>

using namespace guitest;

namespace {

enum class Kind { Regular, Directory, DanglingLink };

/// An entry the test makes in the program folder, in list order.
struct FolderEntry {
    QString name;
    Kind kind = Kind::Regular;
    QByteArray bytes;
};
using Files = QList<FolderEntry>;

void make(const ProgramFolder& folder, const FolderEntry& entry) {
    const QString path = folder.path() + QLatin1Char('/') + entry.name;
    switch (entry.kind) {
    case Kind::Regular:
        folder.write(entry.name, entry.bytes);
        break;
    case Kind::Directory:
        if (!QDir().mkpath(path))
            qFatal("cannot make %s", qPrintable(path));
        break;
    case Kind::DanglingLink:
        if (!QFile::link(path + QStringLiteral(".gone"), path))
            qFatal("cannot link %s", qPrintable(path));
        break;
    }
}

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

/// count lines of random bytes (none of them NUL, CR or LF), from a fixed seed.
QList<QByteArray> randomLines(int count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> length(1, 60);
    std::uniform_int_distribution<int> byte(1, 255);
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i) {
        QByteArray line;
        for (int n = length(engine); line.size() < n;) {
            const char c = static_cast<char>(byte(engine));
            if (c != '\r' && c != '\n')
                line += c;
        }
        lines << line;
    }
    return lines;
}

/// Joins lines with every kind of break in turn, the last one left without a break.
QByteArray joinedWithMixedBreaks(const QList<QByteArray>& lines) {
    const char* const breaks[] = {"\r\n", "\r", "\n"};
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i)
        bytes += lines[i] + (i + 1 < lines.size() ? breaks[i % 3] : "");
    return bytes;
}

/// What a choice that loads nothing must leave as it was.
struct Selections {
    int rows = 0;
    bool firstChecked = false;
    int starterMode = -1;
    int starterMove = -1;
    bool starterMoveEnabled = false;
    std::string starterLine;
    bool operator==(const Selections&) const = default;
};

} // namespace

Q_DECLARE_METATYPE(FolderEntry)

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void files_data();
    void files();
};

void TestHostile::files_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("startupBox"); // "%1" is the program folder and a separator; empty: no box
    QTest::addColumn<QList<QByteArray>>("characters"); // the bytes of each item of the character list
    QTest::addColumn<QStringList>("texts");            // and what each shows; empty: not checked
    QTest::addColumn<QList<int>>("choices");           // items chosen in turn
    QTest::addColumn<QList<int>>("loadedRows");        // rows of the table each loads; -1: none found
    QTest::addColumn<int>("probeRow");                 // the starter's fixed move after each load
    QTest::addColumn<QByteArray>("probeLine");         // its line at the end; empty: not checked

    const QByteArray kaede = sjis("kaede   楓");
    const QByteArray kaedeTable =
        joined({moveLine("足払い", "20"), moveLine("掌底", "10"), moveLine("回し蹴り", "12")});
    const auto withKaede = [&](const QByteArray& otherLine) { return joined({kaede, otherLine}); };

    QTest::newRow("chr.txt a directory")
        << Files{{QStringLiteral("chr.txt"), Kind::Directory, {}}}
        << QStringLiteral("ﾌｧｲﾙ %1chr.txt は開けません.") << QList<QByteArray>() << QStringList()
        << QList<int>() << QList<int>() << 0 << QByteArray();
    QTest::newRow("zelkomo.ini a directory")
        << Files{{QStringLiteral("zelkomo.ini"), Kind::Directory, {}},
                 {QStringLiteral("chr.txt"), Kind::Regular, joined({kaede})},
                 {QStringLiteral("kaede.txt"), Kind::Regular, kaedeTable}}
        << QString() << QList<QByteArray>{kaede} << QStringList{QStringLiteral("kaede   楓")} << QList<int>{0}
        << QList<int>{3} << 0 << QByteArray();

    const QByteArray bad = sjis("bad     悪");
    const Files badFolder{{QStringLiteral("chr.txt"), Kind::Regular, withKaede(bad)},
                          {QStringLiteral("kaede.txt"), Kind::Regular, kaedeTable}};
    QTest::newRow("move table a directory")
        << (Files(badFolder) << FolderEntry{QStringLiteral("bad.txt"), Kind::Directory, {}}) << QString()
        << QList<QByteArray>{kaede, bad} << QStringList() << QList<int>{0, 1, 0} << QList<int>{3, -1, 3} << 1
        << QByteArray();
    QTest::newRow("move table a dangling link")
        << (Files(badFolder) << FolderEntry{QStringLiteral("bad.txt"), Kind::DanglingLink, {}}) << QString()
        << QList<QByteArray>{kaede, bad} << QStringList() << QList<int>{0, 1} << QList<int>{3, -1} << 1
        << QByteArray();

    // Move tables live in the program's own folder only: a key with a "/" in it names none.
    const QByteArray sub = sjis("sub/abc 副");
    QTest::newRow("key names a subfolder")
        << Files{{QStringLiteral("chr.txt"), Kind::Regular, withKaede(sub)},
                 {QStringLiteral("kaede.txt"), Kind::Regular, kaedeTable},
                 {QStringLiteral("sub"), Kind::Directory, {}},
                 {QStringLiteral("sub/abc.txt"), Kind::Regular, joined({moveLine("副", "1")})}}
        << QString() << QList<QByteArray>{kaede, sub} << QStringList() << QList<int>{0, 1}
        << QList<int>{3, -1} << 2 << QByteArray();

    // Every random line is a character whose table is missing.
    const QList<QByteArray> random = randomLines(30, 7);
    QList<int> everyItem{0};
    QList<int> noneFound{3};
    for (int i = 1; i <= random.size(); ++i) {
        everyItem << i;
        noneFound << -1;
    }
    QTest::newRow("chr.txt of random bytes")
        << Files{{QStringLiteral("chr.txt"), Kind::Regular,
                  joinedWithMixedBreaks(QList<QByteArray>{kaede} + random)},
                 {QStringLiteral("kaede.txt"), Kind::Regular, kaedeTable}}
        << QString() << (QList<QByteArray>{kaede} + random) << QStringList() << everyItem << noneFound << 0
        << QByteArray();

    // Lone lead bytes, bytes that are no Shift-JIS at all, a lead byte at the end of the file. A byte
    // that does not decode shows, and names its table, as U+FFFD.
    const QByteArray undecodable("ab\x80\xA0\xFD\xFE\xFF");
    const QString replaced = QStringLiteral("ab\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("chr.txt with undecodable Shift-JIS")
        << Files{{QStringLiteral("chr.txt"), Kind::Regular,
                  kaede + "\r\n\x81\r\n" + undecodable + "\r\n\x81 \x9F\nabc\x81"},
                 {QStringLiteral("kaede.txt"), Kind::Regular, kaedeTable},
                 {replaced + QStringLiteral(".txt"), Kind::Regular,
                  joined({moveLine("壊", "5"), moveLine("字", "6")})}}
        << QString() << QList<QByteArray>{kaede, "\x81", undecodable, "\x81 \x9F", "abc\x81"}
        << QStringList{QStringLiteral("kaede   楓"), QStringLiteral("\uFFFD"), replaced,
                       QStringLiteral("\uFFFD \uFFFD"), QStringLiteral("abc\uFFFD")}
        << QList<int>{0, 1, 2, 3, 4} << QList<int>{3, -1, 2, -1, -1} << 1 << moveLine("字", "6");

    const QByteArray megabyteLine = moveLine("長い", "7", QByteArray(1 << 20, 'x'));
    QTest::newRow("move table with a line of 1 MB")
        << Files{{QStringLiteral("chr.txt"), Kind::Regular, joined({kaede})},
                 {QStringLiteral("kaede.txt"), Kind::Regular, joined({moveLine("短い", "1"), megabyteLine})}}
        << QString() << QList<QByteArray>{kaede} << QStringList() << QList<int>{0} << QList<int>{2} << 1
        << megabyteLine;

    constexpr int kLargeTable = 200'000;
    QList<QByteArray> large;
    large.reserve(kLargeTable);
    for (int i = 0; i < kLargeTable; ++i)
        large << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)),
                          qPrintable(QString::number(i % 1000)));
    QTest::newRow("move table of 200,000 lines")
        << Files{{QStringLiteral("chr.txt"), Kind::Regular, joined({kaede})},
                 {QStringLiteral("kaede.txt"), Kind::Regular, joined(large)}}
        << QString() << QList<QByteArray>{kaede} << QStringList() << QList<int>{0} << QList<int>{kLargeTable}
        << kLargeTable - 1 << large.last();
}

void TestHostile::files() {
#ifdef Q_OS_WIN
    if (qstrcmp(QTest::currentDataTag(), "move table a dangling link") == 0)
        QSKIP("QFile::link makes a shortcut file (.lnk) on Windows, not a symbolic link");
#endif
    QFETCH(Files, files);
    QFETCH(QString, startupBox);
    QFETCH(QList<QByteArray>, characters);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, choices);
    QFETCH(QList<int>, loadedRows);
    QFETCH(int, probeRow);
    QFETCH(QByteArray, probeLine);

    WindowFixture f;
    for (const FolderEntry& entry : files)
        make(f.folder(), entry);
    ModalBoxCatcher catcher;
    TMainForm& window = f.open();

    if (startupBox.isEmpty()) {
        QCOMPARE(catcher.boxes().size(), 0);
    } else {
        expectOneBox(catcher, startupBox.arg(f.folder().path() + QDir::separator()), QMessageBox::Critical);
    }
    QCOMPARE(currentRates(), kDefaultRates);
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    QCOMPARE(cmbChr->count(), characters.size());
    for (int i = 0; i < cmbChr->count(); ++i) {
        QCOMPARE(cmbChr->itemData(i).toByteArray(), characters[i]);
        if (!texts.isEmpty())
            QCOMPARE(cmbChr->itemText(i), texts[i]);
    }

    auto* clbWaza = child<QListView>(window, "clbWaza");
    const auto selections = [&] {
        const QAbstractItemModel* model = clbWaza->model();
        return Selections{model->rowCount(),
                          model->rowCount() > 0 && f.isChecked(0),
                          window.SelBoxes[0]->currentIndex(),
                          window.MoveBoxes[0]->currentIndex(),
                          window.MoveBoxes[0]->isEnabled(),
                          f.searchedFixedLine(0)};
    };
    qsizetype boxes = catcher.boxes().size();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const Selections before = selections();
        choose(cmbChr, choices[i]);
        if (loadedRows[i] < 0) {
            QCOMPARE(catcher.boxes().size(), ++boxes);
            const BoxRecord& box = catcher.boxes().last();
            QCOMPARE(box.caption, QStringLiteral("Zelkomo"));
            QCOMPARE(box.text, QStringLiteral("技表データファイルが見つかりません"));
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QVERIFY2(selections() == before,
                     qPrintable(QStringLiteral("choice %1 changed the lists").arg(i)));
            continue;
        }
        QCOMPARE(catcher.boxes().size(), boxes);
        QCOMPARE(clbWaza->model()->rowCount(), loadedRows[i]);
        for (std::size_t p = 0; p < zelkomo::kPositionCount; ++p) {
            QCOMPARE(window.MoveBoxes[p]->count(), loadedRows[i]);
            QCOMPARE(window.MoveBoxes[p]->currentIndex(), -1);
            QCOMPARE(window.SelBoxes[p]->currentIndex(), int(zelkomo::ModeNone));
        }
        // Selections that a later choice finding no table must leave alone.
        check(clbWaza, 0);
        f.setPositions({zelkomo::ModeFixed}, {probeRow});
    }
    if (!probeLine.isEmpty())
        QCOMPARE(QByteArray::fromStdString(f.searchedFixedLine(0)), probeLine);
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
