// A run far past the results pane through the real window: a fixed starter and five candidate
// positions of 26 candidates make 12,356,631 lines. The pane takes its first 1,000,000 lines; the
// rest go into the run's store alone. Prints the lines per second into the store once the pane is
// full (with progress reports, event processing and the progress bar live), the longest gap between
// ticks of a 10 ms timer, and the resident memory the store takes, against a store of the lines as
// text (one std::string a line), the straightforward form, measured in the same run.
//
//   QT_QPA_PLATFORM=offscreen past_pane_bench [rounds]
#include "WindowBench.h"
#include "WindowFixture.h"
#include "WindowProbe.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/run/SearchRun.h"

#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCandidates = 26;
constexpr int kCandidatePositions = 5;
constexpr std::size_t kTextLines = 2'000'000;

struct Figures {
    double paneSeconds = 0;  // until the pane was full
    double storeSeconds = 0; // from then to the end
    std::size_t storeLines = 0;
    std::size_t linesAfterPane = 0;
    qint64 longestGapMs = 0;
    double longestGapAt = 0; // seconds into the run, at the tick that ended it
    long storeKb = 0;
    double residentBytesPerLine = 0;
    long paneMb = 0; // resident growth until the pane was full: the pane and the store's first lines
    QString lastLine;
    double storeLinesPerSecond() const { return static_cast<double>(linesAfterPane) / storeSeconds; }
};

/// The straightforward store: every line kept as its text. Bytes a line, as resident memory.
double textStoreBytesPerLine() {
    const long before = windowbench::ResidentKb();
    std::vector<std::string> lines;
    lines.reserve(kTextLines);
    std::string line = " 始動・踏み込み斬り 空中追撃技12 空中追撃技3  = ";
    for (std::size_t i = 0; i < kTextLines; ++i)
        lines.push_back(line + std::to_string(i % 1000));
    const long after = windowbench::ResidentKb();
    return static_cast<double>(after - before) * 1024.0 / static_cast<double>(kTextLines);
}

Figures run(TMainForm& window) {
    auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("memResult"));
    Figures figures;
    QElapsedTimer clock;
    double paneFullAt = -1;
    std::size_t linesAtPaneFull = 0;
    long residentAtPaneFull = 0;
    windowbench::GapWatch gaps([&](qint64 gap) {
        if (gap > figures.longestGapMs) {
            figures.longestGapMs = gap;
            figures.longestGapAt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        }
        if (paneFullAt < 0 && WindowProbe(window).searchRun().paneOverflowed()) {
            paneFullAt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            linesAtPaneFull = WindowProbe(window).searchRun().store()->size();
            residentAtPaneFull = windowbench::ResidentKb();
        }
    });
    const long residentBefore = windowbench::ResidentKb();
    clock.start();
    gaps.start();
    window.findChild<QToolButton*>(QStringLiteral("btnExec"))->click();
    guitest::waitForRun(window);
    const double end = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    figures.longestGapMs = std::max(figures.longestGapMs, gaps.stop());
    const auto store = WindowProbe(window).searchRun().store();
    figures.storeLines = store->size();
    figures.paneSeconds = paneFullAt;
    figures.storeSeconds = end - paneFullAt;
    figures.linesAfterPane = store->size() - linesAtPaneFull;
    // Once the pane is full only the store grows, so its share of resident memory is what the
    // process grew by from then on.
    figures.storeKb = static_cast<long>(store->memoryBytes() / 1024);
    figures.residentBytesPerLine = static_cast<double>(windowbench::ResidentKb() - residentAtPaneFull) *
                                   1024.0 / static_cast<double>(figures.linesAfterPane);
    figures.paneMb = (residentAtPaneFull - residentBefore) / 1024;
    figures.lastLine = pane->document()->lastBlock().text();
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    const int rounds = windowbench::Rounds(argc, argv, 3);

    QList<QByteArray> table{guitest::moveLine("始動・踏み込み斬り", "24")};
    for (int i = 1; i <= kCandidates; ++i)
        table << guitest::moveLine(qPrintable(QStringLiteral("空中追撃技%1").arg(i)),
                                   qPrintable(QString::number(5 + i)));
    guitest::WindowFixture fixture({{"kaede", "楓", table}});
    TMainForm& window = fixture.openWithCharacter(0);
    QList<int> modes{zelkomo::ModeFixed};
    QList<int> rows;
    for (int p = 1; p <= kCandidatePositions; ++p)
        modes << zelkomo::ModeCandidates;
    for (int row = 1; row <= kCandidates; ++row)
        rows << row;
    fixture.setPositions(modes, {0});
    fixture.checkRows(rows);

    std::printf("platform %s; %d candidates at %d positions after a fixed starter\n",
                qPrintable(QGuiApplication::platformName()), kCandidates, kCandidatePositions);
    windowbench::Series speeds;
    qint64 longestGap = 0;
    double bytesPerLine = 0;
    for (int round = 0; round < rounds; ++round) {
        const Figures f = run(window);
        std::printf("run %d: %zu lines; pane full after %.2f s, then %zu lines in %.3f s: %.1f M lines/s "
                    "into the store; longest timer gap %lld ms (ending %.2f s in); store %ld MB, resident "
                    "%.1f bytes a "
                    "line past the pane; pane and first lines %ld MB\n",
                    round + 1, f.storeLines, f.paneSeconds, f.linesAfterPane, f.storeSeconds,
                    f.storeLinesPerSecond() / 1e6, static_cast<long long>(f.longestGapMs), f.longestGapAt,
                    f.storeKb / 1024, f.residentBytesPerLine, f.paneMb);
        speeds.add(f.storeLinesPerSecond());
        longestGap = std::max(longestGap, f.longestGapMs);
        bytesPerLine = std::max(bytesPerLine, f.residentBytesPerLine);
        if (!f.lastLine.startsWith(QStringLiteral("終了"))) {
            std::fprintf(stderr, "the run did not complete: %s\n", qPrintable(f.lastLine));
            return 1;
        }
    }
    const double textBytes = textStoreBytesPerLine();
    std::printf("median %.1f M lines/s into the store; longest timer gap %lld ms; store at most %.1f bytes a "
                "line resident, lines as text %.1f bytes a line (%.1f times as much)\n",
                speeds.median() / 1e6, static_cast<long long>(longestGap), bytesPerLine, textBytes,
                textBytes / bytesPerLine);
    return 0;
}
