// Cancelling a running search and closing the window while it runs.
#include "WindowFixture.h"
#include "WindowProbe.h"

#include "app/run/ResultPane.h"
#include "app/run/SearchRun.h"

#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QApplication>
#include <QLabel>
#include <QToolButton>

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
    void failureEndsTheRun_data();
    void failureEndsTheRun();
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

void TestRunControl::failureEndsTheRun_data() {
    QTest::addColumn<bool>("pastTheStore");
    // The third position fixed without a move, and room in the pane for one combo line: the walk
    // goes on into the store and fails there; past the store the walk ends with the pane before it
    // gets there, and the best search fails on it instead.
    QTest::newRow("the walk fails") << false;
    QTest::newRow("the best search fails") << true;
}

// A failure ends the run with an outcome that says what failed, once; its box comes from the window,
// which is usable again afterwards.
void TestRunControl::failureEndsTheRun() {
    QFETCH(bool, pastTheStore);
    WindowFixture f(suzu());
    openThreeCandidatePositions(f);
    f.setPositions({zelkomo::ModeCandidates, zelkomo::ModeCandidates, zelkomo::ModeFixed});
    WindowProbe(f.window()).setResultCapacity(4); // the header, one combo line and the closing lines
    if (pastTheStore)
        WindowProbe(f.window()).setStoreLimit(4);
    ModalBoxCatcher catcher;
    QList<SearchRun::Outcome> outcomes;
    const QMetaObject::Connection recording =
        QObject::connect(&WindowProbe(f.window()).searchRun(), &SearchRun::finished,
                         [&outcomes](const SearchRun::Outcome& outcome) { outcomes << outcome; });
    f.search();
    QObject::disconnect(recording);

    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes[0].reason, SearchRun::StopReason::Failure);
    QCOMPARE(outcomes[0].failure.message, QStringLiteral("'' は整数ではありません"));
    QCOMPARE(static_cast<bool>(outcomes[0].store), !pastTheStore);
    expectOneBox(catcher, QStringLiteral("'' は整数ではありません."), QMessageBox::Critical);
    QVERIFY(!WindowProbe(f.window()).searchRun().isRunning());
    const QString problem = afterRunProblem(f.window());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("検索する技数:5"), QStringLiteral(" 技1  = 10")}));

    // The next run completes, and the window still closes.
    WindowProbe(f.window()).setStoreLimit(zelkomo::ComboStore::kDefaultLimit);
    WindowProbe(f.window()).setResultCapacity(ResultPane::kDefaultCapacity);
    f.setPositions({zelkomo::ModeCandidates, zelkomo::ModeCandidates, zelkomo::ModeCandidates});
    f.search();
    QCOMPARE(f.paneLines().size(), 1 + kComboLines + 2);
    QCOMPARE(f.paneLines().last(), QStringLiteral("終了"));
    QCOMPARE(catcher.boxes().size(), 1);
    f.window().close();
    QVERIFY(!f.window().isVisible());
}

QTEST_MAIN(TestRunControl)
#include "tst_runcontrol.moc"
