// Cancelling a running search and closing the window while it runs.
#include "WindowFixture.h"

#include "app/run/SearchRun.h"

#include "search/ComboSearch.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

#include <stdexcept>

using namespace guitest;

namespace {

constexpr int kCandidateCount = 5;
constexpr int kComboLines = 5 + 5 * 5 + 5 * 5 * 5; // three candidate positions

/// One character with five moves.
QList<Character> suzu() {
    QList<QByteArray> table;
    for (int i = 1; i <= kCandidateCount; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)), qPrintable(QString::number(i * 10)));
    return {{"suzu", "鈴", table}};
}

/// The five moves as candidates at the first three positions: enough steps for several progress
/// reports.
void openThreeCandidatePositions(WindowFixture& f) {
    f.openWithCharacter(0);
    f.setPositions({zelkomo::ModeCandidates, zelkomo::ModeCandidates, zelkomo::ModeCandidates});
    f.checkRows({0, 1, 2, 3, 4});
}

} // namespace

class TestRunControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void cancel_data();
    void cancel();
    void closeDuringRun_data();
    void closeDuringRun();
    void failureAtTheEndOfARun_data();
    void failureAtTheEndOfARun();
};

void TestRunControl::cancel_data() {
    QTest::addColumn<bool>("atFirstReport"); // otherwise before the first combo line
    QTest::newRow("before the first line") << false;
    QTest::newRow("at the first report") << true;
}

void TestRunControl::cancel() {
    QFETCH(bool, atFirstReport);
    WindowFixture f(suzu());
    openThreeCandidatePositions(f);
    f.search();
    const QStringList full = f.paneLines();
    QCOMPARE(full.size(), 1 + kComboLines + 2);
    QCOMPARE(full.last(), QStringLiteral("終了"));

    QString runningInfo;
    const auto pressCancel = [&] {
        runningInfo = f.get<QLabel>("lblInfo1")->text();
        QVERIFY(f.button("btnCancel")->isEnabled());
        QVERIFY(!f.button("btnExec")->isEnabled());
        QTest::mouseClick(f.button("btnCancel"), Qt::LeftButton);
    };
    if (atFirstReport)
        atFirstProgressReport(pressCancel);
    else
        QTimer::singleShot(0, pressCancel);
    f.search();

    QCOMPARE(runningInfo, QStringLiteral("技数:5"));
    const QStringList lines = f.paneLines();
    QCOMPARE(lines.last(), QStringLiteral("キャンセルされました"));
    QCOMPARE(lines[lines.size() - 2], QString());
    // The lines before the cancellation are the run's own first lines, and none came after it.
    const int combos = static_cast<int>(lines.size()) - 3;
    QCOMPARE(lines.mid(0, 1 + combos), full.mid(0, 1 + combos));
    if (atFirstReport)
        QVERIFY2(combos > 0 && combos < kComboLines, qPrintable(QString::number(combos)));
    else
        QCOMPARE(combos, 0);
    QVERIFY(f.button("btnExec")->isEnabled());
    QVERIFY(!f.button("btnCancel")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void TestRunControl::closeDuringRun_data() {
    QTest::addColumn<bool>("exitButton"); // otherwise the close box
    QTest::newRow("close box") << false;
    QTest::newRow("exit button") << true;
}

void TestRunControl::closeDuringRun() {
    QFETCH(bool, exitButton);
    WindowFixture f(suzu());
    openThreeCandidatePositions(f);
    bool visibleAfterClose = false;
    atFirstProgressReport([&] {
        if (exitButton)
            QTest::mouseClick(f.button("btnExit"), Qt::LeftButton);
        else
            f.window().close();
        visibleAfterClose = f.window().isVisible();
    });
    f.search();

    // The run unwound with the window still there; it closes afterwards.
    QVERIFY(visibleAfterClose);
    const QStringList lines = f.paneLines();
    QCOMPARE(lines.last(), QStringLiteral("キャンセルされました"));
    QVERIFY(lines.size() - 3 < kComboLines);
    QTRY_VERIFY(!f.window().isVisible());
    for (std::size_t p = 0; p < zelkomo::kPositionCount; ++p) {
        QCOMPARE(f.window().SelBoxes[p], nullptr);
        QCOMPARE(f.window().MoveBoxes[p], nullptr);
    }
    QVERIFY(!QApplication::overrideCursor());
}

void TestRunControl::failureAtTheEndOfARun_data() {
    QTest::addColumn<bool>("walkFails"); // a fixed position without a move, after the first lines
    QTest::newRow("after a complete walk") << false;
    QTest::newRow("after a failed walk") << true;
}

// The end of a run is no scope guard's destructor: what it throws reaches the error box, and the
// window comes back usable.
void TestRunControl::failureAtTheEndOfARun() {
    QFETCH(bool, walkFails);
    WindowFixture f(suzu());
    openThreeCandidatePositions(f);
    if (walkFails)
        f.setPositions({zelkomo::ModeCandidates, zelkomo::ModeFixed});
    ModalBoxCatcher catcher;
    bool thrown = false;
    const QMetaObject::Connection throwing =
        QObject::connect(&f.window().searchRun(), &SearchRun::finished, [&thrown] {
            thrown = true;
            throw std::runtime_error("the end of the run failed");
        });
    f.search();
    QObject::disconnect(throwing);

    QVERIFY(thrown);
    expectOneBox(catcher, QStringLiteral("the end of the run failed."), QMessageBox::Critical);
    QVERIFY(!f.window().searchRun().isRunning());
    const QString problem = afterRunProblem(f.window());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QStringList lines = f.paneLines();
    if (walkFails)
        QCOMPARE(lines, (QStringList{QStringLiteral("検索する技数:5"), QStringLiteral(" 技1  = 10")}));
    else
        QCOMPARE(lines.size(), 1 + kComboLines + 2);

    // The next run completes, and the window still closes.
    f.setPositions({zelkomo::ModeCandidates, zelkomo::ModeCandidates});
    f.search();
    QCOMPARE(f.paneLines().size(), 1 + kComboLines + 2);
    QCOMPARE(f.paneLines().last(), QStringLiteral("終了"));
    QCOMPARE(catcher.boxes().size(), 1);
    f.window().close();
    QVERIFY(!f.window().isVisible());
}

QTEST_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
