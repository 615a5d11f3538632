// The search command: candidates gathered from the check list, the positions, the hit state, the
// results pane, and the failures that stop a search before or during its run.
#include "WindowFixture.h"
#include "WindowProbe.h"
#include "app/ShiftJisText.h"
#include "app/run/SearchRun.h"

#include "search/ComboStore.h"

#include "StoreText.h"

#include "search/ComboSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace guitest;

namespace {

/// Modes of positions 0.. (the rest stay as a character choice leaves them: none).
using Modes = QList<int>;
/// Fixed moves of positions 0.. as rows of the move table; -1 leaves the list without a choice.
using FixedRows = QList<int>;
/// Rows of the candidate list, in the order they are ticked.
using Checks = QList<int>;

using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

/// A (20), B (10), C (12) and two lines that do not convert.
QList<QByteArray> abcTable() {
    // Tests pick moves by row number: 0 to 2 convert, 3 carries 'xyz' as its power and 4 is an
    // empty line. Reordering the table changes what the data rows below mean.
    return {moveLine("足払い", "20"), moveLine("掌底", "10"), moveLine("回し蹴り", "12"),
            moveLine("空振り", "xyz"), QByteArray()};
}

/// One character whose move table is table.
QList<Character> kaede(const QList<QByteArray>& table = abcTable()) {
    return {{"kaede", "楓", table}};
}

// Index of the tab in front. A search that starts its run ends on index 2, while a refused one
// leaves the index as it was.
int page(const WindowFixture& f) {
    return f.get<QTabWidget>("ptbMain")->currentIndex();
}

// QVERIFY2 returns only from this helper, so a failure is recorded but the calling test carries on
// after it.
void verifyAfterRun(const WindowFixture& f) {
    const QString problem = afterRunProblem(f.window());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

} // namespace

// The test functions build their own window for each data row, but zelkomo::ProgramSearch() is
// reached without a window and keeps its candidate table between searches. Tests that look at it
// therefore compare with a value they set up or read beforehand.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void search_data();
    void search();
    void failingCandidate_data();
    void failingCandidate();
    void failingFixedMove_data();
    void failingFixedMove();
    void candidateLimit_data();
    void candidateLimit();
    void paneCapacity_data();
    void paneCapacity();
    void storeLimit();
};

// An expected pane is the header with the number of ticked moves, the combo lines, an empty line
// and the closing line. Each combo comes before its own extensions, so the order of the lines is
// checked as well as their content.
void TestSearch::search_data() {
    QTest::addColumn<Modes>("modes");
    QTest::addColumn<FixedRows>("fixed");
    QTest::addColumn<Checks>("checks");
    QTest::addColumn<int>("hitState");
    QTest::addColumn<QStringList>("lines");

    // The starter counts in full and each later hit at 80 percent with the fraction dropped: 掌底
    // adds 10 * 0.8 = 8 and 回し蹴り adds 12 * 0.8 = 9.6, taken as 9. So 足払い 回し蹴り 回し蹴り is 20 + 9 + 9 =
    // 38, where keeping the fractions would give 39.2.
    const QStringList fixedStarterLines{
        QStringLiteral("検索する技数:2"),
        QStringLiteral(" 足払い  = 20"),
        QStringLiteral(" 足払い 掌底  = 28"),
        QStringLiteral(" 足払い 掌底 掌底  = 36"),
        QStringLiteral(" 足払い 掌底 回し蹴り  = 37"),
        QStringLiteral(" 足払い 回し蹴り  = 29"),
        QStringLiteral(" 足払い 回し蹴り 掌底  = 37"),
        QStringLiteral(" 足払い 回し蹴り 回し蹴り  = 38"),
        QString(),
        QStringLiteral("終了"),
    };
    QTest::newRow("fixed starter, two candidate positions")
        << Modes{ModeFixed, ModeCandidates, ModeCandidates, ModeNone} << FixedRows{0} << Checks{1, 2} << 0
        << fixedStarterLines;
    // Candidates come in the order of the list, whatever the order of ticking.
    QTest::newRow("ticked in reverse") << Modes{ModeFixed, ModeCandidates, ModeCandidates, ModeNone}
                                       << FixedRows{0} << Checks{2, 1} << 0 << fixedStarterLines;
    // A candidate position with nothing ticked ends the walk there, so the fixed starter is still
    // written alone.
    QTest::newRow("nothing checked") << Modes{ModeFixed, ModeCandidates} << FixedRows{0} << Checks{} << 0
                                     << QStringList{QStringLiteral("検索する技数:0"),
                                                    QStringLiteral(" 足払い  = 20"), QString(),
                                                    QStringLiteral("終了")};
    // Without a starter no combo exists, even though the second position is fixed to a valid move.
    // The header still counts the one ticked candidate.
    QTest::newRow("starter none") << Modes{ModeNone, ModeFixed} << FixedRows{-1, 0} << Checks{1} << 0
                                  << QStringList{QStringLiteral("検索する技数:1"), QString(),
                                                 QStringLiteral("終了")};

    // The hit state scales the starter only; the next hit takes its air-combo rate (80).
    const auto hits = [](int starter) {
        return QStringList{QStringLiteral("検索する技数:0"), QStringLiteral(" 足払い  = %1").arg(starter),
                           QStringLiteral(" 足払い 掌底  = %1").arg(starter + 8), QString(),
                           QStringLiteral("終了")};
    };
    const Modes twoFixed{ModeFixed, ModeFixed, ModeNone};
    // Here -1 means that the test leaves the hit state box alone. The result has to equal that of
    // ノーマル in the next row.
    QTest::newRow("no hit state") << twoFixed << FixedRows{0, 1} << Checks{} << -1 << hits(20);
    QTest::newRow("ノーマル") << twoFixed << FixedRows{0, 1} << Checks{} << 0 << hits(20);
    QTest::newRow("カウンター") << twoFixed << FixedRows{0, 1} << Checks{} << 1 << hits(30);
    QTest::newRow("硬化カウンター") << twoFixed << FixedRows{0, 1} << Checks{} << 2 << hits(25);
}

void TestSearch::search() {
    QFETCH(Modes, modes);
    QFETCH(FixedRows, fixed);
    QFETCH(Checks, checks);
    QFETCH(int, hitState);
    QFETCH(QStringList, lines);

    WindowFixture f(kaede());
    f.openWithCharacter(0);
    f.setPositions(modes, fixed);
    f.checkRows(checks);
    // Negative values never reach the combo box, so the "no hit state" row runs with the box as
    // the character choice left it.
    if (hitState >= 0)
        choose(f.get<QComboBox>("cmbHit1"), hitState);
    // Old text is put in the pane first, so the comparison below also fails if the search appends
    // to it instead of replacing it.
    f.get<QPlainTextEdit>("memResult")->setPlainText(QStringLiteral("cleared by the search"));

    f.search();
    QCOMPARE(f.paneLines(), lines);
    QCOMPARE(f.get<QTabWidget>("ptbMain")->currentWidget(), f.get<QWidget>("TabSheet3"));
    verifyAfterRun(f);
}

void TestSearch::failingCandidate_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("placed");
    QTest::newRow("letters") << 3 << QStringLiteral("'xyz' は整数ではありません.")
                             << QStringLiteral("kaede.txt 4 行目 空振り の威力 'xyz' は整数ではありません");
    QTest::newRow("empty line") << 4 << QStringLiteral("'' は整数ではありません.")
                                << QStringLiteral("kaede.txt 5 行目の威力 '' は整数ではありません");
}

// A good search comes first so that there is a pane text and a candidate table to lose. The
// failing search must then leave both as they were.
void TestSearch::failingCandidate() {
    QFETCH(int, row);
    QFETCH(QString, message);
    QFETCH(QString, placed);
    WindowFixture f(kaede());
    f.openWithCharacter(0);
    f.setPositions({ModeCandidates}, {});
    // Row 1 alone gives a table of one entry with damage 10, the values checked again after the
    // failure.
    f.checkRows({1});
    f.search();
    const QStringList earlier = f.paneLines();
    QCOMPARE(zelkomo::ProgramSearch().WazaCount, 1);

    // The good search moved to the results tab. Going back to index 1 makes it visible if the
    // failing search switches tabs.
    f.get<QTabWidget>("ptbMain")->setCurrentIndex(1);
    // Two rows that convert stand before the bad one. If the table were filled while converting,
    // its first entry would become 足払い with damage 20 and the check for 10 below would fail.
    f.checkRows({0, 2, row});
    ModalBoxCatcher catcher;
    f.search();
    expectPlacedFailureBox(catcher, message, placed);
    // Nothing else changed: no run started.
    QCOMPARE(page(f), 1);
    QCOMPARE(f.paneLines(), earlier);
    QCOMPARE(zelkomo::ProgramSearch().WazaCount, 1);
    QCOMPARE(zelkomo::ProgramSearch().WazaTable[0].Damage, 10);
    verifyAfterRun(f);
}

// With no move chosen there is no table line to blame, so placed stays empty and the test expects
// a plain box.
void TestSearch::failingFixedMove_data() {
    QTest::addColumn<int>("fixedRow");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("placed"); // empty: no line to name
    QTest::newRow("no move chosen") << -1 << QStringLiteral("'' は整数ではありません.") << QString();
    QTest::newRow("letters") << 3 << QStringLiteral("'xyz' は整数ではありません.")
                             << QStringLiteral("kaede.txt 4 行目 空振り の威力 'xyz' は整数ではありません");
}

void TestSearch::failingFixedMove() {
    QFETCH(int, fixedRow);
    QFETCH(QString, message);
    QFETCH(QString, placed);
    WindowFixture f(kaede());
    f.openWithCharacter(0);
    // The bad move sits at the second position, so it is met only after the run has started and
    // written a line. A bad candidate is refused before that.
    f.setPositions({ModeCandidates, ModeFixed}, {-1, fixedRow});
    f.checkRows({1, 2});
    ModalBoxCatcher catcher;
    f.search();
    if (placed.isEmpty())
        expectOneBox(catcher, message, QMessageBox::Critical);
    else
        expectPlacedFailureBox(catcher, message, placed);
    // The lines written before the failure stay; no closing lines follow.
    QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("検索する技数:2"), QStringLiteral(" 掌底  = 10")}));
    // Unlike a refused candidate, this failure comes during the run, so the results tab is already
    // in front.
    QCOMPARE(page(f), 2);
    verifyAfterRun(f);
}

void TestSearch::candidateLimit_data() {
    QTest::addColumn<int>("checkedCount");
    QTest::newRow("200 fit") << 200;
    QTest::newRow("201 refused") << 201;
}

// Both sides of the limit of 200 candidates are tried. The refused search has to leave the tab,
// the pane and the candidate table alone and the window ready for another search.
void TestSearch::candidateLimit() {
    QFETCH(int, checkedCount);
    QList<QByteArray> table;
    // Each move's power equals its row number, which lets a line's total show which candidate it
    // used.
    for (int i = 0; i < 201; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)), qPrintable(QString::number(i)));
    WindowFixture f(kaede(table));
    f.openWithCharacter(0);
    f.setPositions({ModeFixed, ModeCandidates, ModeNone}, {5});
    Checks rows;
    for (int i = 0; i < checkedCount; ++i)
        rows << i;
    f.checkRows(rows);
    f.get<QPlainTextEdit>("memResult")->setPlainText(QStringLiteral("kept"));
    // Read before the search because an earlier test may have left entries in the shared table;
    // only a change counts as an error.
    const int wazaCount = zelkomo::ProgramSearch().WazaCount;

    ModalBoxCatcher catcher;
    f.search();
    if (checkedCount <= 200) {
        QCOMPARE(catcher.boxes().size(), 0);
        const QStringList lines = f.paneLines();
        // Header, the starter alone, 200 two-hit combos, then the empty line and the closing line.
        QCOMPARE(lines.size(), 1 + 1 + 200 + 2);
        QCOMPARE(lines.first(), QStringLiteral("検索する技数:200"));
        // Index 0 is the header and 1 the starter, so candidate 199 is at index 201. Its total is
        // 5 + 199 * 0.8 = 5 + 159.2, with the fraction dropped: 164.
        QCOMPARE(lines[201], QStringLiteral(" 技5 技199  = 164"));
        QCOMPARE(lines.last(), QStringLiteral("終了"));
        return;
    }
    expectOneBox(catcher, QStringLiteral("候補技は 200 個まで選べます（いま 201 個が選ばれています）"),
                 QMessageBox::NoIcon);
    QCOMPARE(page(f), 0);
    QCOMPARE(f.paneLines(), QStringList{QStringLiteral("kept")});
    QCOMPARE(zelkomo::ProgramSearch().WazaCount, wazaCount);
    QVERIFY(f.get<QToolButton>("btnExec")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// The capacity includes the header and the two closing lines, so 10 holds 1 + 7 + 2 and 9 leaves
// room for six combos.
void TestSearch::paneCapacity_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("comboLines"); // of the seven a fixed starter and two candidate positions write
    QTest::newRow("exactly fits") << 10 << 7;
    QTest::newRow("one short") << 9 << 6;
    QTest::newRow("header only") << 3 << 0;
}

// The first search runs at the default capacity and supplies the full text. The limited pane must
// be a prefix of it, apart from the closing lines.
void TestSearch::paneCapacity() {
    QFETCH(int, capacity);
    QFETCH(int, comboLines);
    WindowFixture f(kaede());
    f.openWithCharacter(0);
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeNone}, {0});
    f.checkRows({1, 2});
    f.search();
    const QStringList full = f.paneLines();

    WindowProbe(f.window()).setResultCapacity(capacity);
    f.search();
    const QStringList lines = f.paneLines();
    QCOMPARE(lines.size(), 1 + comboLines + 2);
    QCOMPARE(lines.mid(0, 1 + comboLines), full.mid(0, 1 + comboLines));
    QCOMPARE(lines[lines.size() - 2], QString());
    // A run past the pane goes on into the store and says where the rest of its lines are.
    QCOMPARE(lines.last(),
             comboLines == 7
                 ? QStringLiteral("終了")
                 : QStringLiteral("終了（7 行が見つかりました。結果欄には最初の %1 行を表示しています。"
                                  "すべての行はランキングにあります）")
                       .arg(comboLines));
    // The store must hold all seven combos at each capacity, even when the pane has room for none
    // of them.
    const std::shared_ptr<const zelkomo::ComboStore> store = WindowProbe(f.window()).searchRun().store();
    QCOMPARE(store->size(), std::size_t{7});
    // The store has no header, so its entry i matches pane line i + 1.
    for (std::size_t i = 0; i < store->size(); ++i)
        QCOMPARE(FromShiftJis(reference::LineText(*store, i)), full[static_cast<int>(i) + 1]);
    verifyAfterRun(f);
}

// A set-up of more lines than the store holds is not cut off at the store: the pane takes every line
// it has room for, and the ranking the best lines of the set-up. One of exactly as many lines fits.
void TestSearch::storeLimit() {
    WindowFixture f(kaede());
    f.openWithCharacter(0);
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeNone}, {0});
    f.checkRows({1, 2});
    f.search();
    const QStringList full = f.paneLines();

    // Three is below the seven combos of this set-up, so the run cannot keep them all in the
    // store.
    WindowProbe(f.window()).setStoreLimit(3);
    f.search();
    QStringList lines = f.paneLines();
    QCOMPARE(lines.mid(0, 8), full.mid(0, 8));
    QCOMPARE(lines.mid(8),
             QStringList({QString(), QStringLiteral("終了（全 7 行。結果欄には最初の 7 行、"
                                                    "ランキングには累計の上位 3 行があります）")}));
    // After overflowing, the run offers no store at all rather than a partial one. Code that calls
    // store() has to expect null.
    QVERIFY(!WindowProbe(f.window()).searchRun().store());
    verifyAfterRun(f);

    // The limit is inclusive: seven combos in a store of seven give the ordinary closing line, a
    // store and no stop reason.
    WindowProbe(f.window()).setStoreLimit(7);
    f.search();
    QCOMPARE(f.paneLines(), full);
    QCOMPARE(WindowProbe(f.window()).searchRun().store()->size(), std::size_t{7});
    QCOMPARE(WindowProbe(f.window()).searchRun().stopReason(), SearchRun::StopReason::None);
    verifyAfterRun(f);
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
