// The sample's kaede with its 12 moves, the starter fixed and positions 1-8 as candidates:
// 469,070,941 lines, far past the store. Times the search command until the ranking shows the best
// 1,000,000 lines of all (searched off the user-interface thread while the pane takes its first
// lines), and until the run's end, with the peak of resident memory, against the straightforward way
// in the same run: the walk into the store until it is full (50,000,000 lines, the first tenth of the
// walk), then the ranking's sort of every stored line. The straightforward way is reached through the
// window as a user reaches it: positions 1-7 fit in the store, and position 8 turns to candidates at
// the first progress report, so the walk runs into the store's limit.
//
// Then the same times for 26 and for 200 candidates at all nine positions (moves of damages spread
// over 1..97), without the straightforward way, which would walk far past the store.
//
// First, the same set-up under kaede's combo rules (sample/kaede.link.txt), which the two ways above
// leave off: from the search command to the ranking's rows, against the best search without them.
//
//   QT_QPA_PLATFORM=offscreen best_window_bench [rounds]
//   best_window_bench 1 --hold   (on a display: the windows stay open after the round, for a screenshot)
//   best_window_bench 1 --hold-rules   (the same after one round under the rules alone)
#include "WindowBench.h"
#include "WindowFixture.h"
#include "WindowProbe.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingWindow.h"
#include "app/rules/RulesControl.h"
#include "app/run/SearchRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMoves = 12;
constexpr int kStarterRow = 2; // 立ち強斬り, whose best combo is 奥義・紅葉颪 eight times after it: 256

struct Figures {
    double seconds = 0;     // from the search command to the ranking's rows shown
    double walkSeconds = 0; // to the end of the run
    long peakMb = 0;        // the peak of resident memory over the round
    long startMb = 0;       // resident memory at its start
    int rankingRows = 0;
    QString bestTotal;
    QString lastLine;
};

/// Positions 1..last as candidates after the fixed starter, the rest none.
QList<int> modesUpTo(int last) {
    QList<int> modes{zelkomo::ModeFixed};
    for (int p = 1; p < zelkomo::kPositionCount; ++p)
        modes << (p <= last ? zelkomo::ModeCandidates : zelkomo::ModeNone);
    return modes;
}

Figures run(guitest::WindowFixture& fixture, bool straightforward, const QList<int>& modes) {
    TMainForm& window = fixture.window();
    RankingWindow& ranking = *window.rankingWindow();
    fixture.setPositions(straightforward ? modesUpTo(7) : modes, {kStarterRow});
    SearchRun& search = WindowProbe(window).searchRun();
    // Turned at the first report of the walk, after the run has read the rows it starts from.
    QMetaObject::Connection turn;
    if (straightforward) {
        turn = QObject::connect(&search, &SearchRun::progressShown, &search, [&fixture, &turn] {
            QObject::disconnect(turn);
            fixture.setPositions(modesUpTo(8), {kStarterRow});
        });
    }
    QElapsedTimer clock;
    // The ranking's rows may come while the run goes on: the first time they are shown counts.
    double rowsShown = 0;
    const auto shown = QObject::connect(&ranking, &RankingWindow::rowsShown, &ranking, [&] {
        if (rowsShown == 0 && ranking.model()->rowCount() > 0)
            rowsShown = windowbench::MsSince(clock) / 1000.0;
    });
    // The last run's lines and pane go first, and the memory they held back to the system, so that
    // they do not count in this round's peak.
    ranking.clearStore();
    fixture.window().findChild<QPlainTextEdit*>(QStringLiteral("memResult"))->clear();
    QTest::qWait(1000);
    malloc_trim(0);
    Figures figures;
    figures.startMb = windowbench::ResidentKb() / 1024;
    windowbench::ResetPeakMemory();
    clock.start();
    fixture.button("btnExec")->click();
    guitest::waitForRun(fixture.window()); // the run ends once its best lines have come
    QObject::disconnect(turn);
    const double runEnd = windowbench::MsSince(clock) / 1000.0;
    if (!QTest::qWaitFor([&] { return rowsShown > 0 && !ranking.isUpdating(); }, 600'000))
        std::fprintf(stderr, "the ranking did not show its rows\n");
    QObject::disconnect(shown);
    figures.seconds = rowsShown;
    figures.walkSeconds = runEnd;
    // The peak itself, not its growth: the pane's memory of the round before is reused, not grown.
    figures.peakMb = windowbench::PeakKb() / 1024;
    figures.rankingRows = ranking.model()->rowCount();
    if (figures.rankingRows > 0)
        figures.bestTotal = ranking.model()->index(0, RankingModel::TotalColumn).data().toString();
    figures.lastLine =
        window.findChild<QPlainTextEdit*>(QStringLiteral("memResult"))->document()->lastBlock().text();
    return figures;
}

void printRound(int round, const char* way, const Figures& f) {
    std::printf("round %d, %s: %.2f s to the ranking, %.2f s to the end of the run; peak resident %ld MB "
                "(from %ld MB); ranking %d rows, best total %s; %s\n",
                round + 1, way, f.seconds, f.walkSeconds, f.peakMb, f.startMb, f.rankingRows,
                qPrintable(f.bestTotal), qPrintable(f.lastLine));
}

QList<int> firstRows(int count) {
    QList<int> rows;
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

/// candidates moves as candidates at all nine positions, in a data folder of their own.
void timeAllNinePositions(int candidates, int rounds) {
    QList<QByteArray> table;
    for (int i = 0; i < candidates; ++i) {
        table << guitest::moveLine(qPrintable(QStringLiteral("技%1").arg(i)),
                                   qPrintable(QString::number(1 + i * 37 % 97)));
    }
    guitest::WindowFixture fixture({{"kaede", "楓", table}});
    fixture.openWithCharacter(0);
    fixture.checkRows(firstRows(candidates));
    windowbench::BoxAnswerer boxes(true);
    std::printf("%d candidates at all nine positions\n", candidates);
    windowbench::Series seconds;
    windowbench::Series runSeconds;
    for (int round = 0; round < rounds; ++round) {
        const Figures f = run(fixture, false, QList<int>(zelkomo::kPositionCount, zelkomo::ModeCandidates));
        printRound(round, "best search", f);
        seconds.add(f.seconds);
        runSeconds.add(f.walkSeconds);
    }
    seconds.print("best search, seconds to the ranking", "s");
    runSeconds.print("best search, seconds to the end of the run", "s");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = windowbench::Rounds(argc, argv, 3);
    const bool hold = argc > 2 && std::strcmp(argv[2], "--hold") == 0;
    const bool holdRules = argc > 2 && std::strcmp(argv[2], "--hold-rules") == 0;

    guitest::WindowFixture fixture;
    TMainForm& window = fixture.open(ZELKOMO_SAMPLE_DIR);
    fixture.chooseCharacter(0); // kaede
    fixture.checkRows(firstRows(kMoves));
    windowbench::BoxAnswerer boxes(true);

    std::printf("platform %s; the sample's kaede, %d moves, the starter fixed, positions 1-8 candidates; "
                "%ld MB resident before the first round\n",
                qPrintable(QGuiApplication::platformName()), kMoves, windowbench::ResidentKb() / 1024);
    // Under the rules first, so that no store of the ways without them is still held in its rounds:
    // every line the rules allow goes into the store, and the ranking sorts them.
    windowbench::Series rulesMs;
    windowbench::Series rulesPeaks;
    if (!hold) {
        window.rules()->setOn(true);
        for (int round = 0; round < (holdRules ? 1 : rounds); ++round) {
            const Figures f = run(fixture, false, modesUpTo(8));
            std::printf(
                "round %d, under the rules: %.0f ms to the ranking; peak resident %ld MB (from %ld MB); "
                "ranking %d rows, best total %s; %s\n",
                round + 1, f.seconds * 1000, f.peakMb, f.startMb, f.rankingRows, qPrintable(f.bestTotal),
                qPrintable(f.lastLine));
            rulesMs.add(f.seconds * 1000);
            rulesPeaks.add(static_cast<double>(f.peakMb));
        }
        rulesMs.print("under the rules, milliseconds to the ranking", "ms");
        rulesPeaks.print("under the rules, peak resident", "MB");
        window.rules()->setOn(holdRules);
    }
    windowbench::Series bestSeconds;
    windowbench::Series bestPeaks;
    windowbench::Series bestRunSeconds;
    windowbench::Series plainSeconds;
    windowbench::Series plainPeaks;
    // Every round of one way, then of the other: the run keeps its last store until the next starts,
    // and the store of the walk would count in the peak of the round after it.
    for (const bool straightforward : {false, true}) {
        for (int round = 0; round < rounds; ++round) {
            if ((hold && straightforward) || holdRules)
                continue;
            const Figures f = run(fixture, straightforward, modesUpTo(8));
            printRound(round, straightforward ? "walk into the store, then sort" : "best search", f);
            (straightforward ? plainSeconds : bestSeconds).add(f.seconds);
            (straightforward ? plainPeaks : bestPeaks).add(static_cast<double>(f.peakMb));
            if (!straightforward)
                bestRunSeconds.add(f.walkSeconds);
        }
    }
    if (!holdRules) {
        bestSeconds.print("best search, seconds to the ranking", "s");
        bestRunSeconds.print("best search, seconds to the end of the run", "s");
        bestPeaks.print("best search, peak resident", "MB");
    }
    if (!hold && !holdRules) {
        plainSeconds.print("walk into the store and sort, seconds to the ranking", "s");
        plainPeaks.print("walk into the store and sort, peak resident", "MB");
        std::printf("ratio: the straightforward way takes %.2f times as long and %.2f times the memory\n",
                    plainSeconds.median() / bestSeconds.median(), plainPeaks.median() / bestPeaks.median());
        std::printf("ratio: without the rules the best search takes %.0f times as long as under them\n",
                    bestSeconds.median() * 1000 / rulesMs.median());
        for (const int candidates : {26, 200})
            timeAllNinePositions(candidates, rounds);
        return 0;
    }
    // Side by side on the screen, the ranking in front.
    window.move(0, 0);
    RankingWindow& ranking = *window.rankingWindow();
    ranking.showAndRaise();
    ranking.setGeometry(window.frameGeometry().right() + 8, 0, 560, 520);
    std::printf("holding the windows open\n");
    std::fflush(stdout);
    return QApplication::exec();
}
