// Start-up of the window: files beside the program, the error box, the initial state and the font.
#include "WindowFixture.h"

#include "app/ErrorGuard.h"
#include "app/Glyphs.h"

#include "data/NativePath.h"
#include "data/Unitini.h"

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QToolButton>

using namespace guitest;

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void startup_data();
    void startup();
    void initialState();
    void fontHalvesFullWidth();
    void toolBarGlyphs();
    void errorBoxText_data();
    void errorBoxText();
    void aboutBoxWithF1();
};

void TestStartup::startup_data() {
    QTest::addColumn<QByteArray>("ini");     // null: no settings file
    QTest::addColumn<QByteArray>("chr");     // null: no character list
    QTest::addColumn<bool>("trailingSlash"); // the program directory given with its separator
    QTest::addColumn<QString>("boxText");    // "%1" is the program directory and a separator; empty: no box
    QTest::addColumn<QStringList>("characters");
    QTest::addColumn<Rates>("rates");

    const QByteArray chr = sjis("kaede   楓\r\ngonta   権太\r\n");
    const QStringList both{QStringLiteral("kaede   楓"), QStringLiteral("gonta   権太")};
    Rates overflow = kDefaultRates.mid(0, 2);
    overflow.resize(14, 0);

    QTest::newRow("no files") << QByteArray() << QByteArray() << false
                              << QStringLiteral("ﾌｧｲﾙ %1chr.txt は開けません.") << QStringList()
                              << kDefaultRates;
    QTest::newRow("separator not doubled")
        << QByteArray() << QByteArray() << true << QStringLiteral("ﾌｧｲﾙ %1chr.txt は開けません.")
        << QStringList() << kDefaultRates;
    QTest::newRow("empty chr.txt") << QByteArray() << QByteArray("") << false << QString() << QStringList()
                                   << kDefaultRates;
    QTest::newRow("characters in file order")
        << QByteArray() << chr << false << QString() << both << kDefaultRates;
    Rates counter = kDefaultRates;
    counter[1] = 200;
    QTest::newRow("settings read") << QByteArray("[hit]\r\ncounter=2.00\r\n") << chr << false << QString()
                                   << both << counter;
    // A value beyond the 32-bit range ends start-up there: later rates stay 0, no characters.
    QTest::newRow("settings overflow")
        << QByteArray("[hit]\r\nkouka=99999999999\r\n") << chr << false
        << QStringLiteral("'99999999999' は整数ではありません.") << QStringList() << overflow;
}

void TestStartup::startup() {
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, chr);
    QFETCH(bool, trailingSlash);
    QFETCH(QString, boxText);
    QFETCH(QStringList, characters);
    QFETCH(Rates, rates);

    WindowFixture f;
    const ProgramFolder& folder = f.folder();
    if (!ini.isNull())
        folder.write(QStringLiteral("zelkomo.ini"), ini);
    if (!chr.isNull())
        folder.write(QStringLiteral("chr.txt"), chr);

    ModalBoxCatcher catcher;
    const std::string separator(1, zelkomo::kPathSeparator);
    const TMainForm& window = f.open(folder.programDir() + (trailingSlash ? separator : ""));

    if (boxText.isEmpty()) {
        QCOMPARE(catcher.boxes().size(), 0);
    } else {
        expectOneBox(catcher, boxText.arg(folder.path() + QDir::separator()), QMessageBox::Critical);
    }
    QCOMPARE(zelkomo::ProgramDir, folder.programDir() + separator);
    QCOMPARE(currentRates(), rates);
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    QStringList items;
    for (int i = 0; i < cmbChr->count(); ++i)
        items << cmbChr->itemText(i);
    QCOMPARE(items, characters);
    QCOMPARE(cmbChr->currentIndex(), -1);
}

void TestStartup::initialState() {
    WindowFixture f(QList<Character>{});
    const TMainForm& window = f.open();

    QCOMPARE(window.windowTitle(), QStringLiteral("Zelkomo"));
    QCOMPARE(window.size(), QSize(449, 407));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    QCOMPARE(child<QTabWidget>(window, "ptbMain")->currentWidget(), child<QWidget>(window, "TabSheet1"));
    for (const char* name : {"btnExit", "btnExec", "btnCancel"})
        QVERIFY2(child<QToolButton>(window, name)->isEnabled(), name);
    for (const char* name : {"lblInfo1", "lblInfo2", "lblInfo3"})
        QCOMPARE(child<QLabel>(window, name)->text(), QStringLiteral("    "));
    QCOMPARE(child<QComboBox>(window, "cmbHit1")->currentIndex(), -1);
    QCOMPARE(child<QListView>(window, "clbWaza")->model()->rowCount(), 0);
    for (int row = 1; row <= 9; ++row) {
        auto* mode = child<QComboBox>(window, qPrintable(QStringLiteral("cmbSel%1").arg(row)));
        auto* move = child<QComboBox>(window, qPrintable(QStringLiteral("cmbP%1").arg(row)));
        QCOMPARE(mode->currentIndex(), -1);
        QCOMPARE(mode->count(), 3);
        QCOMPARE(move->count(), 0);
        QVERIFY(!move->isEnabled());
        QCOMPARE(window.SelBoxes[static_cast<std::size_t>(row - 1)], mode);
        QCOMPARE(window.MoveBoxes[static_cast<std::size_t>(row - 1)], move);
    }
}

// The move lines are laid out in byte columns: they line up only if a half-width character is
// exactly half as wide as a full-width one.
void TestStartup::fontHalvesFullWidth() {
    WindowFixture f(QList<Character>{});
    const TMainForm& window = f.open();
    for (const char* name : {"cmbChr", "cmbP1", "clbWaza", "memResult"}) {
        const QWidget* widget = child<QWidget>(window, name);
        const QFontInfo info(widget->font());
        QVERIFY2(info.family() == QStringLiteral("IPAGothic") ||
                     info.family() == QStringLiteral("ＭＳ ゴシック"),
                 qPrintable(info.family()));
        QCOMPARE(info.pixelSize(), 12);
        const QFontMetrics metrics(widget->font());
        const int half = metrics.horizontalAdvance(QStringLiteral("A"));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("ｱ")), half);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("技")), 2 * half);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("　")), 2 * half);
    }
}

// The glyphs are PNGs in the program's resources: each button shows its own drawing, and the same
// shape in grey while it is disabled.
void TestStartup::toolBarGlyphs() {
    WindowFixture f(QList<Character>{});
    const TMainForm& window = f.open();
    QList<QImage> drawings;
    for (const char* name : {"btnExit", "btnExec", "btnCancel", "btnRanking", "btnProperty"}) {
        const QIcon icon = child<QToolButton>(window, name)->icon();
        const QImage normal =
            icon.pixmap(kGlyphSize, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled =
            icon.pixmap(kGlyphSize, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(normal.size(), kGlyphSize);
        QCOMPARE(disabled.size(), kGlyphSize);
        int opaque = 0;
        bool coloured = false;
        for (int y = 0; y < normal.height(); ++y) {
            for (int x = 0; x < normal.width(); ++x) {
                const QRgb shown = normal.pixel(x, y);
                const QRgb grey = disabled.pixel(x, y);
                if (qAlpha(shown) == 255)
                    ++opaque;
                if (qAlpha(shown) > 0 && (qRed(shown) != qGreen(shown) || qGreen(shown) != qBlue(shown)))
                    coloured = true;
                QCOMPARE(qAlpha(grey), qAlpha(shown) * 3 / 4);
                if (qAlpha(grey) > 0) {
                    QCOMPARE(qRed(grey), qGreen(grey));
                    QCOMPARE(qGreen(grey), qBlue(grey));
                    QVERIFY(qRed(grey) >= 128);
                }
            }
        }
        QVERIFY2(opaque >= 16, name);
        QVERIFY2(coloured, name);
        QVERIFY2(!drawings.contains(normal), name);
        drawings << normal;
    }
    QVERIFY(!window.windowIcon().isNull());
}

void TestStartup::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Japanese") << QStringLiteral("開けません") << QStringLiteral("開けません.");
    QTest::newRow("period") << QStringLiteral("done.") << QStringLiteral("done.");
    QTest::newRow("below period") << QStringLiteral("stop-") << QStringLiteral("stop-");
    QTest::newRow("exclamation") << QStringLiteral("stop!") << QStringLiteral("stop!");
    QTest::newRow("just above period") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("digit") << QStringLiteral("'' は 0") << QStringLiteral("'' は 0.");
    QTest::newRow("empty") << QString() << QString();
}

void TestStartup::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

// F1 tells what the program is, its version and licence, where it reads its files and on which Qt.
void TestStartup::aboutBoxWithF1() {
    WindowFixture fixture(QList<Character>{});
    ModalBoxCatcher catcher;
    fixture.open();
    fixture.activate();
    QTest::keyClick(&fixture.window(), Qt::Key_F1);
    QCOMPARE(catcher.boxes().size(), 1);
    const BoxRecord& box = catcher.boxes().constFirst();
    QCOMPARE(box.caption, QStringLiteral("Zelkomo について"));
    QCOMPARE(box.text,
             QStringLiteral("Zelkomo " EXPECTED_VERSION "\n対戦格闘ゲームのコンボダメージ計算ツール\n\n"
                            "MIT ライセンスのフリーソフトウェアです。\n\n"
                            "データフォルダー: %1\nQt %2")
                 .arg(fixture.folder().path() + QDir::separator(), QString::fromLatin1(qVersion())));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
