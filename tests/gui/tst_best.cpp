// A set-up that makes more lines than the store holds: the walk fills the pane and ends, the ranking
// shows the best lines of the whole set-up, its filters search them again, a cancel stops the search;
// and the count of lines beside the progress bar as the user sets up.
#include "WindowFixture.h"
#include "WindowProbe.h"

#include "app/ShiftJisText.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"
#include "app/run/SearchRun.h"

#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include "ReferenceWalk.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

using namespace guitest;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

namespace {

// The count of 200 candidates at nine positions, worked out apart from the program's own arithmetic.
__extension__ typedef unsigned __int128 Wide;

/// Damages that tie, a negative one and a zero: the order of ties is where a best list goes wrong.
QList<QByteArray> tieTable() {
    return {moveLine("足払い", "20"), moveLine("掌底", "10"),  moveLine("回し蹴り", "12"),
            moveLine("肘打ち", "-7"), moveLine("様子見", "0"), moveLine("掌打", "10"),
            moveLine("空振り", "xyz")};
}

/// One combo line as the pane shows it, with its moves and total.
struct Line {
    QString text;
    QStringList moves;
    int total = 0;
    int walk = 0; // its place in the walk
};

/// Keeps every line the reference walk writes, and never cancels.
class Collector : public zelkomo::SearchSink {
public:
    void AppendLine(std::string_view line) override {
        Line kept;
        kept.text = FromShiftJis(line);
        const qsizetype separator = kept.text.lastIndexOf(QStringLiteral("  = "));
        kept.moves = kept.text.left(separator).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        kept.total = kept.text.mid(separator + 4).toInt();
        kept.walk = static_cast<int>(lines.size());
        lines.push_back(kept);
    }
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
    QList<Line> lines;
};

/// Every line of the window's set-up, by the reference walk over the window's rows and checked rows.
QList<Line> referenceLines(const WindowFixture& f, const QList<int>& checked,
                           const QList<QByteArray>& table) {
    std::vector<zelkomo::WazaTableRec> candidates;
    for (const int row : checked)
        candidates.push_back(zelkomo::MakeWazaTableRec(table.at(row).toStdString()));
    Collector sink;
    reference::ReferenceWalk(std::move(candidates), zelkomo::PositionRatesFor(0, zelkomo::CorrectionSettings),
                             WindowProbe(f.window()).searchRun(), sink)
        .run();
    return sink.lines;
}

/// What a line must have, written plainly.
struct Wanted {
    int moves = 0;        // 0 for any
    QString move;         // "" for any
    QStringList excluded; // moves it must not hold
    int repeats = 0;      // the same move at most this often; 0 for any
};

bool passes(const Line& line, const Wanted& wanted) {
    if (wanted.moves != 0 && line.moves.size() != wanted.moves)
        return false;
    if (!wanted.move.isEmpty() && !line.moves.contains(wanted.move))
        return false;
    for (const QString& move : line.moves) {
        if (wanted.excluded.contains(move) || (wanted.repeats > 0 && line.moves.count(move) > wanted.repeats))
            return false;
    }
    return true;
}

/// The first count lines that pass, after a stable sort of the walk's lines by total, highest first.
QList<Line> bestLines(QList<Line> lines, const Wanted& wanted, int count) {
    lines.removeIf([&wanted](const Line& line) { return !passes(line, wanted); });
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.total > b.total; });
    return lines.mid(0, count);
}

QStringList textsOf(const QList<Line>& lines) {
    QStringList texts;
    for (const Line& line : lines)
        texts << line.text;
    return texts;
}

QStringList bestTexts(const QList<Line>& lines, const Wanted& wanted, int count) {
    return textsOf(bestLines(lines, wanted, count));
}

/// The rows of the ranking as the pane writes their lines.
QStringList rankingTexts(const RankingWindow& ranking) {
    QStringList texts;
    const RankingModel* model = ranking.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << QLatin1Char(' ') + model->index(row, RankingModel::ComboColumn).data().toString() +
                     QStringLiteral("  = ") + model->index(row, RankingModel::TotalColumn).data().toString();
    }
    return texts;
}

void settle(const RankingWindow& ranking) {
    QTRY_VERIFY_WITH_TIMEOUT(!ranking.isUpdating(), 20000);
    QCoreApplication::processEvents();
}

void verifyAfterRun(const WindowFixture& f) {
    const QString problem = afterRunProblem(f.window());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

/// Ticks the move named in the list of moves left out, as a click on its check box does.
void toggleExcluded(RankingWindow& ranking, const QString& name) {
    QVERIFY2(toggleItem(child<QComboBox>(ranking, "cmbRankExclude"), name), qPrintable(name));
}

QString grouped(qulonglong value) {
    return QLocale(QLocale::English).toString(value);
}

/// The fixed starter 足払い and three candidate positions of five candidates make 1 + 5 + 25 + 125
/// lines.
constexpr int kSetUpLines = 156;
const QList<int> kChecked{1, 2, 3, 4, 5};

void setUpPastTheStore(WindowFixture& f, std::size_t storeLimit) {
    f.openWithCharacter(0);
    WindowProbe(f.window()).setStoreLimit(storeLimit);
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeCandidates, ModeNone}, {0});
    f.checkRows(kChecked);
}

/// The tie table's set-up past a store of 8 lines, searched, its ranking settled: every line of it.
QList<Line> searchPastTheStore(WindowFixture& f) {
    setUpPastTheStore(f, 8);
    QList<Line> all = referenceLines(f, kChecked, tieTable());
    f.search();
    settle(*f.window().rankingWindow());
    return all;
}

/// 26 moves of damages spread over 0..30.
QList<QByteArray> twentySixMoves() {
    QList<QByteArray> table;
    for (int i = 0; i < 26; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)),
                          qPrintable(QString::number(i * 7 % 31)));
    return table;
}

/// Opens the window on its only character, twentySixMoves() as candidates at all nine positions.
void checkAllAtNinePositions(WindowFixture& f) {
    f.openWithCharacter(0);
    f.setPositions(QList<int>(zelkomo::kPositionCount, ModeCandidates));
    QList<int> rows;
    for (int i = 0; i < 26; ++i)
        rows << i;
    f.checkRows(rows);
}

/// Holds the work of each best search of the window back, on its thread, until released or stopped.
class BestWorkGate {
public:
    explicit BestWorkGate(TMainForm& window) {
        WindowProbe(window).beforeBestWork([this](const std::stop_token& stop) {
            std::unique_lock lock(m_mutex);
            m_gate.wait(lock, stop, [this] { return m_released; });
        });
    }
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_gate.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_gate;
    bool m_released = false;
};

} // namespace

class TestBest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void bestLinesOfASetUpPastTheStore_data();
    void bestLinesOfASetUpPastTheStore();
    void filtersSearchTheBestLinesAgain_data();
    void filtersSearchTheBestLinesAgain();
    void textFiltersTheLinesHeld();
    void fixedMoveThatFailsGivesNoBestList_data();
    void fixedMoveThatFailsGivesNoBestList();
    void closingTheRankingStopsItsSearch();
    void runEndsFromTheEventLoopOnceTheBestLinesCome();
    void bestLinesComeWhileThePaneFills();
    void cancelDuringTheBestSearch_data();
    void cancelDuringTheBestSearch();
    void lineCountFollowsTheSetUp();
    void rankingSaysWhoseSetUpItsRowsAreOf();
};

void TestBest::bestLinesOfASetUpPastTheStore_data() {
    QTest::addColumn<int>("storeLimit");
    QTest::addColumn<int>("capacity"); // of the pane, 0 for its default
    QTest::newRow("ten best, the pane holds every line") << 10 << 0;
    QTest::newRow("one short of every line, the pane cut") << kSetUpLines - 1 << 40;
}

void TestBest::bestLinesOfASetUpPastTheStore() {
    QFETCH(int, storeLimit);
    QFETCH(int, capacity);
    WindowFixture f({{"kaede", "楓", tieTable()}});
    setUpPastTheStore(f, static_cast<std::size_t>(storeLimit));
    if (capacity > 0)
        WindowProbe(f.window()).setResultCapacity(capacity);
    const QList<Line> all = referenceLines(f, kChecked, tieTable());
    QCOMPARE(all.size(), kSetUpLines);
    RankingWindow& ranking = *f.window().rankingWindow();
    QAbstractItemModelTester tester(ranking.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    f.search();
    settle(ranking);
    // The pane holds the walk's first lines as today; the ranking the best of every line.
    const int shown = capacity > 0 ? capacity - 3 : kSetUpLines;
    const QStringList pane = f.paneLines();
    QCOMPARE(pane.size(), 1 + shown + 2);
    QCOMPARE(pane.first(), QStringLiteral("検索する技数:5"));
    for (int i = 0; i < shown; ++i)
        QCOMPARE(pane[i + 1], all[i].text);
    QCOMPARE(pane[shown + 1], QString());
    QCOMPARE(
        pane.last(),
        QStringLiteral("終了（全 %1 行。結果欄には最初の %2 行、ランキングには累計の上位 %3 行があります）")
            .arg(kSetUpLines)
            .arg(shown)
            .arg(storeLimit));
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, storeLimit));
    QCOMPARE(child<QLabel>(ranking, "lblRankCount")->text(),
             QStringLiteral("上位 %1 行 / 全 %2 行").arg(storeLimit).arg(kSetUpLines));
    QVERIFY(!WindowProbe(f.window()).searchRun().fitsStore());
    verifyAfterRun(f);

    // Sorts and the copy work on the best lines as on a store.
    auto* table = child<RankingTable>(ranking, "grdRanking");
    table->sortByColumn(RankingModel::TotalColumn, Qt::AscendingOrder);
    settle(ranking);
    // The lines held, lowest first; ties keep the walk's order in either direction.
    QList<Line> ascending = bestLines(all, {}, storeLimit);
    std::sort(ascending.begin(), ascending.end(),
              [](const Line& a, const Line& b) { return a.walk < b.walk; });
    std::stable_sort(ascending.begin(), ascending.end(),
                     [](const Line& a, const Line& b) { return a.total < b.total; });
    QCOMPARE(rankingTexts(ranking), textsOf(ascending));
    table->sortByColumn(RankingModel::TotalColumn, Qt::DescendingOrder);
    settle(ranking);
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, storeLimit));

    // A set-up that fits runs as before, every line in the ranking.
    WindowProbe(f.window()).setStoreLimit(static_cast<std::size_t>(kSetUpLines));
    WindowProbe(f.window()).setResultCapacity(1'000'000);
    f.search();
    settle(ranking);
    QCOMPARE(f.paneLines().last(), QStringLiteral("終了"));
    QVERIFY(WindowProbe(f.window()).searchRun().fitsStore());
    QCOMPARE(ranking.model()->rowCount(), kSetUpLines);
    QCOMPARE(rankingTexts(ranking).mid(0, storeLimit), bestTexts(all, {}, storeLimit));
    QCOMPARE(child<QLabel>(ranking, "lblRankCount")->text(),
             QStringLiteral("一致: %1 / %1 行").arg(kSetUpLines));
}

void TestBest::filtersSearchTheBestLinesAgain_data() {
    QTest::addColumn<int>("moves"); // index in the list: 0 any, n for n moves
    QTest::addColumn<QString>("move");
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<int>("repeats"); // index in the list: 0 any, k for k times

    QTest::newRow("four moves") << 4 << QString() << QStringList() << 0;
    QTest::newRow("with 肘打ち") << 0 << QStringLiteral("肘打ち") << QStringList() << 0;
    QTest::newRow("without the best two")
        << 0 << QString() << QStringList{QStringLiteral("回し蹴り"), QStringLiteral("掌打")} << 0;
    QTest::newRow("each move once") << 0 << QString() << QStringList() << 1;
    QTest::newRow("all together") << 4 << QStringLiteral("様子見") << QStringList{QStringLiteral("掌底")}
                                  << 1;
    QTest::newRow("nothing passes") << 2 << QStringLiteral("足払い") << QStringList{QStringLiteral("足払い")}
                                    << 0;
}

void TestBest::filtersSearchTheBestLinesAgain() {
    QFETCH(int, moves);
    QFETCH(QString, move);
    QFETCH(QStringList, excluded);
    QFETCH(int, repeats);
    WindowFixture f({{"kaede", "楓", tieTable()}});
    const QList<Line> all = searchPastTheStore(f);
    RankingWindow& ranking = *f.window().rankingWindow();
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, 8));

    child<QComboBox>(ranking, "cmbRankMoves")->setCurrentIndex(moves);
    if (!move.isEmpty()) {
        auto* moveList = child<QComboBox>(ranking, "cmbRankMove");
        const int index = moveList->findText(move);
        QVERIFY(index > 0);
        choose(moveList, index);
    }
    for (const QString& name : excluded)
        toggleExcluded(ranking, name);
    child<QComboBox>(ranking, "cmbRankRepeats")->setCurrentIndex(repeats);
    settle(ranking);

    // The best 8 of every line that passes, not the passing part of the 8 held before.
    const QStringList expected = bestTexts(all, {moves, move, excluded, repeats}, 8);
    QCOMPARE(rankingTexts(ranking), expected);
    QCOMPARE(child<QLabel>(ranking, "lblRankCount")->text(),
             QStringLiteral("条件に合う上位 %1 行 / 全 %2 行").arg(expected.size()).arg(kSetUpLines));
    if (!excluded.isEmpty()) {
        QCOMPARE(child<QComboBox>(ranking, "cmbRankExclude")->toolTip(),
                 QStringLiteral("除外する技: ") + excluded.join(QStringLiteral("、")));
    }

    // Back to no filter: the best lines of all again.
    child<QComboBox>(ranking, "cmbRankMoves")->setCurrentIndex(0);
    choose(child<QComboBox>(ranking, "cmbRankMove"), 0);
    auto* excludedList = child<QComboBox>(ranking, "cmbRankExclude");
    clickItem(excludedList, 0); // すべて外す
    excludedList->hidePopup();
    child<QComboBox>(ranking, "cmbRankRepeats")->setCurrentIndex(0);
    settle(ranking);
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, 8));
    QCOMPARE(excludedList->placeholderText(), QStringLiteral("なし"));
}

void TestBest::textFiltersTheLinesHeld() {
    WindowFixture f({{"kaede", "楓", tieTable()}});
    const QList<Line> all = searchPastTheStore(f);
    RankingWindow& ranking = *f.window().rankingWindow();
    child<QLineEdit>(ranking, "edtRankText")->setText(QStringLiteral("掌打"));
    settle(ranking);
    QStringList expected = bestTexts(all, {}, 8);
    expected.removeIf([](const QString& text) { return !text.contains(QStringLiteral("掌打")); });
    QVERIFY(!expected.isEmpty() && expected.size() < 8);
    QCOMPARE(rankingTexts(ranking), expected);
    QCOMPARE(child<QLabel>(ranking, "lblRankCount")->text(),
             QStringLiteral("一致: %1 / 上位 8 行 / 全 %2 行").arg(expected.size()).arg(kSetUpLines));
}

void TestBest::fixedMoveThatFailsGivesNoBestList_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("lines");
    // The walk meets the move: its box, and the lines written before it.
    QTest::newRow("met by the walk") << 0
                                     << QStringList{QStringLiteral("検索する技数:5"),
                                                    QStringLiteral(" 掌底  = 10")};
    // The pane was full before the walk got there: the best search meets it instead, with the same box.
    QTest::newRow("past the pane") << 3 << QStringList{QStringLiteral("検索する技数:5")};
}

void TestBest::fixedMoveThatFailsGivesNoBestList() {
    QFETCH(int, capacity);
    QFETCH(QStringList, lines);
    WindowFixture f({{"kaede", "楓", tieTable()}});
    f.openWithCharacter(0);
    WindowProbe(f.window()).setStoreLimit(4);
    if (capacity > 0)
        WindowProbe(f.window()).setResultCapacity(capacity);
    f.setPositions({ModeCandidates, ModeFixed, ModeCandidates}, {-1, 6});
    f.checkRows(kChecked);
    ModalBoxCatcher catcher;
    f.search();
    expectPlacedFailureBox(catcher, QStringLiteral("'xyz' は整数ではありません."),
                           QStringLiteral("kaede.txt 7 行目 空振り の威力 'xyz' は整数ではありません"));
    QCOMPARE(f.paneLines(), lines);
    settle(*f.window().rankingWindow());
    QCOMPARE(f.window().rankingWindow()->model()->rowCount(), 0);
    QVERIFY(!WindowProbe(f.window()).searchRun().isRunning());
    verifyAfterRun(f);
}

void TestBest::closingTheRankingStopsItsSearch() {
    WindowFixture f({{"kaede", "楓", tieTable()}});
    const QList<Line> all = searchPastTheStore(f);
    RankingWindow& ranking = *f.window().rankingWindow();
    ranking.showAndRaise();
    QSignalSpy shown(&ranking, &RankingWindow::rowsShown);

    // The filter asks for a new search; the window closes before its rows can come.
    child<QComboBox>(ranking, "cmbRankRepeats")->setCurrentIndex(1);
    QVERIFY(ranking.isUpdating());
    ranking.close();
    QTest::qWait(300);
    QCOMPARE(shown.count(), 0);

    // Shown again, it searches again and shows what the filter asks for.
    ranking.showAndRaise();
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 20000);
    settle(ranking);
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {0, QString(), {}, 1}, 8));
}

// The walk's part of a run past the store ends before its best search: the search button's click
// returns then, the run still active and its closing line not written, and the run ends from the
// window's own event loop once the best lines come.
void TestBest::runEndsFromTheEventLoopOnceTheBestLinesCome() {
    WindowFixture f({{"kaede", "楓", tieTable()}});
    setUpPastTheStore(f, 8);
    const QList<Line> all = referenceLines(f, kChecked, tieTable());
    BestWorkGate gate(f.window());
    // Should the click wait for the run to end, the best search is let go after a while, so that the
    // checks below fail instead of the test hanging.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&gate] { gate.release(); });
    safety.start(5000);
    SearchRun& run = WindowProbe(f.window()).searchRun();
    int finished = 0;
    QObject::connect(&run, &SearchRun::finished, &run, [&finished] { ++finished; });

    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
    QVERIFY(run.isRunning());
    QCOMPARE(finished, 0);
    QVERIFY(!f.button("btnExec")->isEnabled() && f.button("btnCancel")->isEnabled());
    const QStringList walked = f.paneLines();
    QCOMPARE(walked.size(), 1 + kSetUpLines);
    QCOMPARE(walked.last(), all.last().text);

    gate.release();
    waitForRun(f.window());
    QCOMPARE(finished, 1);
    QCOMPARE(
        f.paneLines().last(),
        QStringLiteral("終了（全 %1 行。結果欄には最初の %1 行、ランキングには累計の上位 8 行があります）")
            .arg(kSetUpLines));
    RankingWindow& ranking = *f.window().rankingWindow();
    settle(ranking);
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, 8));
    verifyAfterRun(f);
}

// 26 candidates at all nine positions and the best thousand lines: the best search takes a moment,
// the pane's 49,997 lines a good deal longer, and the ranking does not wait for them.
void TestBest::bestLinesComeWhileThePaneFills() {
    WindowFixture f({{"kaede", "楓", twentySixMoves()}});
    checkAllAtNinePositions(f);
    WindowProbe(f.window()).setStoreLimit(1000);
    WindowProbe(f.window()).setResultCapacity(50'000);
    RankingWindow& ranking = *f.window().rankingWindow();
    const auto* bar = child<QWidget>(f.window(), "prbSearch");
    SearchRun& run = WindowProbe(f.window()).searchRun();

    QList<std::pair<QString, bool>> tips;  // the bar's at each report of the walk, and whether found then
    int paneLinesAtFound = -1;             // when the best lines were handed to the ranking
    std::optional<QString> labelInTheWalk; // the ranking's, once it showed rows while the walk went on
    QObject::connect(&run, &SearchRun::bestLinesFound, &run,
                     [&] { paneLinesAtFound = static_cast<int>(f.paneLines().size()); });
    QObject::connect(&run, &SearchRun::progressShown, &run, [&](int, int, const SearchRun::Progress&) {
        tips << std::pair{bar->toolTip(), paneLinesAtFound >= 0};
        if (!labelInTheWalk && ranking.model()->rowCount() > 0 && !ranking.isUpdating() && run.isRunning())
            labelInTheWalk = child<QLabel>(ranking, "lblRankCount")->text();
    });
    f.search();

    qulonglong all = 0;
    for (qulonglong lines = 1, k = 0; k < 9; ++k)
        all += lines *= 26;
    QVERIFY(paneLinesAtFound > 0);
    QVERIFY2(paneLinesAtFound < 50'000 - 2, qPrintable(QString::number(paneLinesAtFound)));
    QCOMPARE(labelInTheWalk.value_or(QString()),
             QStringLiteral("上位 1,000 行 / 全 %1 行").arg(grouped(all)));
    // The bar says the walk writes the pane's first lines, and says so while the best lines are
    // searched for beside it.
    QVERIFY(!tips.isEmpty() && tips.last().second);
    for (const auto& [tip, found] : tips) {
        QVERIFY2(tip.startsWith(QStringLiteral("結果欄の最初の ")), qPrintable(tip));
        QCOMPARE(tip.endsWith(QStringLiteral("（累計の上位の行も探しています）")), !found);
    }
    // The pane and the ranking end as after a walk and a best search one after the other.
    QCOMPARE(f.paneLines().size(), 50'000);
    QCOMPARE(f.paneLines().last(),
             QStringLiteral(
                 "終了（全 %1 行。結果欄には最初の 49,997 行、ランキングには累計の上位 1,000 行があります）")
                 .arg(grouped(all)));
    settle(ranking);
    QCOMPARE(ranking.model()->rowCount(), 1000);
    verifyAfterRun(f);
}

void TestBest::cancelDuringTheBestSearch_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << QStringLiteral("button");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("closing the window") << QStringLiteral("close");
}

// 26 candidates at all nine positions: the best 1,000,000 take long enough to be stopped halfway.
void TestBest::cancelDuringTheBestSearch() {
    QFETCH(QString, how);
    // The best search's work is held until the run first reports on it, which it does once the walk
    // has ended, however long the walk takes: that report then always comes while the best search is
    // under way, and its work goes on from there.
    WindowFixture f({{"kaede", "楓", twentySixMoves()}});
    checkAllAtNinePositions(f);
    WindowProbe(f.window()).setResultCapacity(20'000);
    BestWorkGate gate(f.window());
    RankingWindow& ranking = *f.window().rankingWindow();

    SearchRun& run = WindowProbe(f.window()).searchRun();
    uint64_t mostExpected = 0;
    QObject::connect(&run, &SearchRun::progressShown, &run,
                     [&](int, int, const SearchRun::Progress& progress) {
                         mostExpected = std::max(mostExpected, progress.expectedLines);
                     });
    bool stopped = false;
    bool runningThen = false;
    bool searchDisabledThen = false;
    QObject::connect(&run, &SearchRun::bestProgressShown, &run, [&](const SearchRun::Progress&) {
        if (stopped)
            return;
        stopped = true;
        runningThen = run.isRunning();
        searchDisabledThen = !f.button("btnExec")->isEnabled();
        // At the first report of the best search, before its lines can come: the search may end at
        // any moment off this thread, and a stop must keep its lines out of the ranking.
        gate.release();
        if (how == QStringLiteral("button"))
            QTest::mouseClick(f.button("btnCancel"), Qt::LeftButton);
        else if (how == QStringLiteral("Esc"))
            QTest::keyClick(&f.window(), Qt::Key_Escape);
        else
            f.window().close();
    });
    f.activate();
    f.search();

    QVERIFY(stopped && runningThen && searchDisabledThen);
    QVERIFY(!run.isRunning());
    QCOMPARE(run.stopReason(),
             how == QStringLiteral("close") ? SearchRun::StopReason::Close : SearchRun::StopReason::User);
    // The time left counted only the lines the pane had room for.
    QCOMPARE(mostExpected, uint64_t{20'000 - 3});
    qulonglong all = 0;
    for (qulonglong lines = 1, k = 0; k < 9; ++k)
        all += lines *= 26;
    const QStringList pane = f.paneLines();
    QCOMPARE(pane.size(), 20'000);
    QCOMPARE(pane.last(),
             QStringLiteral("キャンセルされました（全 %1 行。結果欄には最初の 19,997 行があります）")
                 .arg(grouped(all)));
    settle(ranking);
    QCOMPARE(ranking.model()->rowCount(), 0);
    if (how == QStringLiteral("close")) {
        QTRY_VERIFY(!f.window().isVisible());
        return;
    }
    verifyAfterRun(f);
}

void TestBest::lineCountFollowsTheSetUp() {
    QList<QByteArray> table;
    for (int i = 0; i < 200; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)), "1");
    WindowFixture f({{"kaede", "楓", table}});
    TMainForm& window = f.openWithCharacter(0);
    auto* label = child<QLabel>(window, "lblLineCount");
    QCOMPARE(label->parentWidget(), child<QWidget>(window, "GroupBox1"));
    QVERIFY(!label->accessibleName().isEmpty());
    // Beside the progress bar, under it, and clear of the character list.
    const QRect place(label->mapTo(&window, QPoint(0, 0)), label->size());
    const QRect bar(child<QWidget>(window, "prbSearch")->mapTo(&window, QPoint(0, 0)),
                    child<QWidget>(window, "prbSearch")->size());
    const QRect list(child<QWidget>(window, "cmbChr")->mapTo(&window, QPoint(0, 0)),
                     child<QWidget>(window, "cmbChr")->size());
    QVERIFY(!place.intersects(list) && !place.intersects(bar));
    QVERIFY(place.right() <= bar.right() && place.left() < bar.right());
    const auto shown = [label] { return label->text().remove(QChar(0x200B)); };
    QCOMPARE(shown(), QStringLiteral("0 行"));

    // Each step of the set-up changes the count: the fixed starter alone, then candidate positions.
    f.setPositions({ModeFixed}, {0});
    QCOMPARE(shown(), QStringLiteral("1 行"));
    f.setPositions({ModeFixed, ModeCandidates});
    QCOMPARE(shown(), QStringLiteral("1 行"));
    f.checkRows({0, 1, 2});
    QCOMPARE(shown(), QStringLiteral("4 行"));
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates});
    QCOMPARE(shown(), QStringLiteral("13 行"));
    QVERIFY2(label->toolTip().contains(QStringLiteral("すべての行がランキングに入ります")),
             qPrintable(label->toolTip()));
    WindowProbe(window).setStoreLimit(12);
    QVERIFY2(label->toolTip().contains(QStringLiteral("ランキングの上限 12 行を超えます")),
             qPrintable(label->toolTip()));
    QVERIFY2(label->toolTip().contains(QStringLiteral("累計の上位 12 行")), qPrintable(label->toolTip()));
    WindowProbe(window).setStoreLimit(zelkomo::ComboStore::kDefaultLimit);

    // 200 candidates at all nine positions: past 64 bits, counted exactly.
    QList<int> rows;
    for (int i = 3; i < 200; ++i)
        rows << i;
    f.checkRows(rows);
    f.setPositions(QList<int>(zelkomo::kPositionCount, ModeCandidates));
    Wide lines = 0;
    Wide combos = 1;
    for (int k = 0; k < 9; ++k)
        lines += combos *= 200;
    QString digits;
    for (int group = 0; lines > 0; ++group, lines /= 10) {
        if (group > 0 && group % 3 == 0)
            digits.prepend(QLatin1Char(','));
        digits.prepend(QChar(u'0' + static_cast<int>(lines % 10)));
    }
    QCOMPARE(shown(), digits + QStringLiteral(" 行"));
    // The count wraps onto a second line at a comma rather than being cut.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY2(label->toolTip().contains(QStringLiteral("ランキングには累計の上位 1,000,000 行が入ります")),
             qPrintable(label->toolTip()));

    // A choice of another character resets the modes, and the count with them.
    choose(f.get<QComboBox>("cmbChr"), 0);
    QCOMPARE(shown(), QStringLiteral("0 行"));
}

// The character chosen again while a search runs resets the rows (the window counts 0 lines) while
// the search goes on: its best lines are of the set-up at the click, and the ranking says so until the
// next search starts.
void TestBest::rankingSaysWhoseSetUpItsRowsAreOf() {
    WindowFixture f({{"kaede", "楓", tieTable()}});
    setUpPastTheStore(f, 8);
    const QList<Line> all = referenceLines(f, kChecked, tieTable());
    RankingWindow& ranking = *f.window().rankingWindow();
    auto* status = child<QLabel>(ranking, "lblRankStatus");
    bool choseDuringTheRun = false;
    atFirstProgressReport([&] {
        choseDuringTheRun = WindowProbe(f.window()).searchRun().isRunning();
        f.chooseCharacter(0);
    });
    f.search();
    QVERIFY(choseDuringTheRun);
    settle(ranking);
    QCOMPARE(child<QLabel>(f.window(), "lblLineCount")->text(), QStringLiteral("0 行"));
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, 8));
    const QString note =
        QStringLiteral("この行は検索を始めたときの設定（kaede）のものです。設定はその後変わりました");
    QCOMPARE(status->text(), note);
    // A filter's new rows are still of that set-up.
    child<QComboBox>(ranking, "cmbRankMoves")->setCurrentIndex(2);
    settle(ranking);
    QCOMPARE(status->text(), note);

    // The next search is of the window's set-up, and the ranking says nothing of it.
    child<QComboBox>(ranking, "cmbRankMoves")->setCurrentIndex(0);
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeCandidates, ModeNone}, {0});
    f.checkRows(kChecked);
    f.search();
    settle(ranking);
    QCOMPARE(rankingTexts(ranking), bestTexts(all, {}, 8));
    QCOMPARE(status->text(), QString());
}

QTEST_MAIN(TestBest)
#include "tst_best.moc"
