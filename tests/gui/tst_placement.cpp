// Where the window comes up: wholly within the screen's free area at any scale, still at its fixed
// size. CTest runs this on a screen of 1280 × 1024 at the scale factors 1, 1.5 and 2.
#include "WindowFixture.h"

#include <QScreen>

using namespace guitest;

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void placeWithin_data();
    void placeWithin();
    void windowStartsOnTheScreen();
};

void TestPlacement::placeWithin_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QPoint>("placed");
    const QRect window(201, 107, 457, 441); // the window with its frame at its own position
    QTest::newRow("fits") << QRect(0, 0, 1280, 1024) << window << QPoint(201, 107);
    QTest::newRow("1280 x 1024 at scale 2") << QRect(0, 0, 640, 512) << window << QPoint(183, 71);
    QTest::newRow("a panel at the top") << QRect(0, 40, 640, 472) << window << QPoint(183, 71);
    QTest::newRow("just fits") << QRect(0, 0, 457, 441) << window << QPoint(0, 0);
    QTest::newRow("larger than the area") << QRect(0, 30, 400, 300) << window << QPoint(0, 30);
    QTest::newRow("a second screen to the right") << QRect(1280, 0, 640, 512) << window << QPoint(1280, 71);
}

void TestPlacement::placeWithin() {
    QFETCH(QRect, area);
    QFETCH(QRect, wanted);
    QFETCH(QPoint, placed);
    QCOMPARE(PlaceWithin(area, wanted), placed);
}

void TestPlacement::windowStartsOnTheScreen() {
    WindowFixture fixture(QList<Character>{});
    TMainForm& window = fixture.open();
    const QRect area = window.screen()->availableGeometry();
    QCOMPARE(window.size(), QSize(449, 407));
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1 at scale %2: the window at %3,%4 %5 x %6")
                            .arg(window.screen()->name())
                            .arg(window.screen()->devicePixelRatio())
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    // Where it fits, it keeps its own position.
    if (area.width() >= 201 + window.frameGeometry().width() &&
        area.height() >= 107 + window.frameGeometry().height())
        QCOMPARE(window.pos(), QPoint(201, 107));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
