// Where the windows come up: wholly within the screen's free area at any scale, the main window
// still at its fixed size. CTest runs this on screens of 1280 × 1024 and 1920 × 1080 at the scale
// factors 1, 1.5 and 2, and of 1024 × 768 at 2.
#include "StoreFill.h"
#include "WindowFixture.h"

#include "app/ProForm.h"
#include "app/ranking/RankingWindow.h"
#include "app/tablecheck/TableCheckWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>

#include <string>
#include <vector>

using namespace guitest;

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void placeWithin_data();
    void placeWithin();
    void windowStartsOnTheScreen();
    void otherWindowsOpenOnTheScreen();
    void excludedMovesListFitsTheScreen();
};

namespace {

QString placeText(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return QStringLiteral("%1 on %2 at scale %3: at %4,%5 %6 x %7 in %8,%9 %10 x %11")
        .arg(window.objectName(), window.screen()->name())
        .arg(window.screen()->devicePixelRatio())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(window.screen()->availableGeometry().x())
        .arg(window.screen()->availableGeometry().y())
        .arg(window.screen()->availableGeometry().width())
        .arg(window.screen()->availableGeometry().height());
}

} // namespace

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
    if (area.height() < 407)
        QSKIP("the window's fixed size is larger than this screen");
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1 at scale %2: the window at %3,%4 %5 x %6")
                            .arg(window.screen()->name())
                            .arg(window.screen()->devicePixelRatio())
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    // Where it fits, it keeps its own position; the window allows for a title bar of up to 30 pixels
    // and borders of 4, which it cannot know before it is shown.
    const QSize framed = window.frameGeometry().size().expandedTo(window.size().grownBy({4, 30, 4, 4}));
    if (area.width() >= 201 + framed.width() && area.height() >= 107 + framed.height())
        QCOMPARE(window.pos(), QPoint(201, 107));
}

void TestPlacement::otherWindowsOpenOnTheScreen() {
    WindowFixture fixture(QList<Character>{});
    TMainForm& window = fixture.open();
    const QRect area = window.screen()->availableGeometry();
    child<QAction>(window, "actRanking")->trigger();
    child<QAction>(window, "actCheck")->trigger();
    for (QWidget* other : QList<QWidget*>{window.rankingWindow(), window.tableCheckWindow()}) {
        QVERIFY2(other->isVisible(), qPrintable(other->objectName()));
        QTRY_VERIFY2(area.contains(other->frameGeometry()), qPrintable(placeText(*other)));
        QVERIFY(other->width() >= other->minimumWidth() && other->height() >= other->minimumHeight());
        // Where it fits beside the main window, it lies right of it.
        if (area.right() - window.frameGeometry().right() >= other->frameGeometry().width() + 8)
            QVERIFY2(other->frameGeometry().left() > window.frameGeometry().right(),
                     qPrintable(placeText(*other)));
        other->close();
    }
    ModalBoxCatcher catcher;
    bool checked = false;
    catcher.onNextDialog([&](QDialog& dialog) {
        checked = true;
        QVERIFY2(area.contains(dialog.frameGeometry()), qPrintable(placeText(dialog)));
        dialog.reject();
    });
    child<QAction>(window, "actProperty")->trigger();
    QTRY_VERIFY(checked);
}

// Forty moves are taller than a screen of 768 pixels at scale 2: their list opens within the free area
// in one column and scrolls, each name whole, instead of wrapping into columns or running off it.
void TestPlacement::excludedMovesListFitsTheScreen() {
    std::vector<storefill::HandLine> lines;
    lines.reserve(40);
    for (int k = 0; k < 40; ++k)
        lines.push_back({-1, "move" + std::to_string(k), 100 + k});
    WindowFixture fixture(QList<Character>{});
    RankingWindow* ranking = fixture.open().rankingWindow();
    ranking->showAndRaise();
    ranking->setStore(storefill::handStore(lines));
    QTRY_VERIFY(!ranking->isUpdating());
    auto* box = child<QComboBox>(*ranking, "cmbRankExclude");
    QCOMPARE(box->count(), 41); // すべて外す, then the moves
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    const QWidget* popup = list->window();
    const QRect area = box->screen()->availableGeometry();
    QVERIFY2(area.contains(popup->geometry()), qPrintable(placeText(*popup)));
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    const int column = list->visualRect(list->model()->index(0, 0)).x();
    for (int row = 1; row < box->count(); ++row)
        QCOMPARE(list->visualRect(list->model()->index(row, 0)).x(), column);
    QVERIFY(list->viewport()->width() > list->fontMetrics().horizontalAdvance(QStringLiteral("move39")));
    box->hidePopup();
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
