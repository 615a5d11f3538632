// The sample's kaede with its 12 moves, the starter fixed and positions 1-8 as candidates:
// 469,070,941 lines, far past the store. Times the search command until the ranking shows the best
// 1,000,000 lines of all (the pane takes its first lines, then the best search runs off the
// user-interface thread), with the peak of resident memory, against the straightforward way in the
// same run: the walk into the store until it is full (50,000,000 lines, the first tenth of the walk),
// then the ranking's sort of every stored line. The straightforward way is reached through the window
// as a user reaches it: positions 1-7 fit in the store, and position 8 turns to candidates at the
// first progress report, so the walk runs into the store's limit.
//
//   QT_QPA_PLATFORM=offscreen best_window_bench [rounds]
//   best_window_bench 1 --hold   (on a display: the windows stay open after the round, for a screenshot)
#include "WindowBench.h"
#include "WindowFixture.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingWindow.h"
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
    double walkSeconds = 0; // to the end of the walk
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

Figures run(guitest::WindowFixture& fixture, bool straightforward) {
    TMainForm& window = fixture.window();
    RankingWindow& ranking = *window.rankingWindow();
    fixture.setPositions(modesUpTo(straightforward ? 7 : 8), {kStarterRow});
    SearchRun& search = window.searchRun();
    // Turned at the first report of the walk, after the run has read the rows it starts from.
    QMetaObject::Connection turn;
    if (straightforward) {
        turn = QObject::connect(&search, &SearchRun::progressShown, &search, [&fixture, &turn] {
            QObject::disconnect(turn);
            fixture.setPositions(modesUpTo(8), {kStarterRow});
        });
    }
    double walkEnd = 0;
    QElapsedTimer clock;
    const auto walkEnded = QObject::connect(&search, &SearchRun::bestProgressShown, &search, [&] {
        if (walkEnd == 0)
            walkEnd = windowbench::MsSince(clock) / 1000.0;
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
    QObject::disconnect(turn);
    QObject::disconnect(walkEnded);
    if (walkEnd == 0)
        walkEnd = windowbench::MsSince(clock) / 1000.0;
    if (!QTest::qWaitFor([&ranking] { return !ranking.isUpdating(); }, 600'000))
        std::fprintf(stderr, "the ranking did not show its rows\n");
    figures.seconds = windowbench::MsSince(clock) / 1000.0;
    figures.walkSeconds = walkEnd;
    // The peak itself, not its growth: the pane's memory of the round before is reused, not grown.
    figures.peakMb = windowbench::PeakKb() / 1024;
    figures.rankingRows = ranking.model()->rowCount();
    if (figures.rankingRows > 0)
        figures.bestTotal = ranking.model()->index(0, RankingModel::TotalColumn).data().toString();
    figures.lastLine =
        window.findChild<QPlainTextEdit*>(QStringLiteral("memResult"))->document()->lastBlock().text();
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = windowbench::Rounds(argc, argv, 3);
    const bool hold = argc > 2 && std::strcmp(argv[2], "--hold") == 0;

    guitest::WindowFixture fixture;
    TMainForm& window = fixture.open(ZELKOMO_SAMPLE_DIR);
    fixture.chooseCharacter(0); // kaede
    QList<int> rows;
    for (int row = 0; row < kMoves; ++row)
        rows << row;
    fixture.checkRows(rows);
    windowbench::BoxAnswerer boxes(true);

    std::printf("platform %s; the sample's kaede, %d moves, the starter fixed, positions 1-8 candidates; "
                "%ld MB resident before the first round\n",
                qPrintable(QGuiApplication::platformName()), kMoves, windowbench::ResidentKb() / 1024);
    windowbench::Series bestSeconds;
    windowbench::Series bestPeaks;
    windowbench::Series plainSeconds;
    windowbench::Series plainPeaks;
    // Every round of one way, then of the other: the run keeps its last store until the next starts,
    // and the store of the walk would count in the peak of the round after it.
    for (const bool straightforward : {false, true}) {
        for (int round = 0; round < rounds; ++round) {
            if (hold && straightforward)
                continue;
            const Figures f = run(fixture, straightforward);
            std::printf(
                "round %d, %s: walk %.2f s, then %.2f s, %.2f s in all to the ranking; peak resident %ld MB "
                "(from %ld MB); ranking %d rows, best total %s; %s\n",
                round + 1, straightforward ? "walk into the store, then sort" : "best search", f.walkSeconds,
                f.seconds - f.walkSeconds, f.seconds, f.peakMb, f.startMb, f.rankingRows,
                qPrintable(f.bestTotal), qPrintable(f.lastLine));
            (straightforward ? plainSeconds : bestSeconds).add(f.seconds);
            (straightforward ? plainPeaks : bestPeaks).add(static_cast<double>(f.peakMb));
        }
    }
    bestSeconds.print("best search, seconds to the ranking", "s");
    bestPeaks.print("best search, peak resident", "MB");
    if (!hold) {
        plainSeconds.print("walk into the store and sort, seconds to the ranking", "s");
        plainPeaks.print("walk into the store and sort, peak resident", "MB");
        std::printf("ratio: the straightforward way takes %.2f times as long and %.2f times the memory\n",
                    plainSeconds.median() / bestSeconds.median(), plainPeaks.median() / bestPeaks.median());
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
