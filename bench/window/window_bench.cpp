// The window's search end to end: a starter and four candidate positions with 31 candidates write
// 954,305 combo lines. Prints lines per second, the longest gap between ticks of a 10 ms timer and
// the peak resident memory, for the batched feeding of the program and for the naive feeding (each
// line appended as it comes, the whole window repainted at every report), and what choosing a
// character with a 200,000-line move table costs.
//
//   QT_QPA_PLATFORM=offscreen window_bench [rounds]
//   xvfb-run -a -s "-screen 0 1024x768x24" window_bench [rounds]
#include "ApplicationSetup.h"
#include "Unit1.h"

#include "data/ShiftJis.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kCandidates = 31;
constexpr int kCandidatePositions = 4;
constexpr int kNaiveSeconds = 5;
constexpr int kLargeTableLines = 200'000;

/// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

/// Starts the peak-memory count again from the present size.
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

std::string moveLine(const std::string& utf8Name, int damage) {
    std::string line = zelkomo::Utf8ToShiftJis(utf8Name);
    line.resize(32, ' ');
    std::string field = std::to_string(damage);
    line += std::string(8 - field.size(), ' ') + field + "  " + zelkomo::Utf8ToShiftJis("追撃");
    return line;
}

void writeLines(const QString& path, const std::vector<std::string>& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (const std::string& line : lines) {
        file.write(line.data(), static_cast<qint64>(line.size()));
        file.write("\r\n");
    }
}

struct RunFigures {
    double seconds = 0;
    long comboLines = 0;
    qint64 longestGapMs = 0;
    long peakKb = 0;
    QString lastLine;
    double linesPerSecond() const { return comboLines / seconds; }
};

class Bench {
public:
    explicit Bench(const QTemporaryDir& dir) : m_window(dir.path().toStdString()) {
        m_window.show();
        while (!m_window.windowHandle() || !m_window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    template <typename T> T* get(const char* name) {
        return m_window.findChild<T*>(QString::fromLatin1(name));
    }

    void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    /// Opens and closes the drop-down of the starter's fixed-move list.
    double openFixedMoveListMs() {
        choose(m_window.SelBoxes[0], 1);
        QElapsedTimer clock;
        clock.start();
        m_window.MoveBoxes[0]->showPopup();
        QCoreApplication::processEvents();
        m_window.MoveBoxes[0]->hidePopup();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    double chooseCharacterMs(int index) {
        QElapsedTimer clock;
        clock.start();
        choose(get<QComboBox>("cmbChr"), index);
        QCoreApplication::processEvents();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    void setUpSearch() {
        choose(m_window.SelBoxes[0], 1);
        choose(m_window.MoveBoxes[0], 0);
        for (std::size_t p = 1; p <= kCandidatePositions; ++p)
            choose(m_window.SelBoxes[p], 2);
        choose(m_window.SelBoxes[kCandidatePositions + 1], 0);
        QAbstractItemModel* model = get<QListView>("clbWaza")->model();
        for (int row = 1; row <= kCandidates; ++row)
            model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

    /// One search through the search button; a cancel after cutAfterMs when it is positive.
    RunFigures run(bool lineByLine, int cutAfterMs) {
        (void)lineByLine; // the naive feeding moves into this benchmark
        auto* pane = get<QPlainTextEdit>("memResult");
        RunFigures figures;
        QElapsedTimer clock;
        QElapsedTimer tickClock;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { figures.longestGapMs = std::max(figures.longestGapMs, tickClock.restart()); });
        QTimer cut;
        cut.setSingleShot(true);
        QObject::connect(&cut, &QTimer::timeout, [this] { get<QToolButton>("btnCancel")->click(); });

        resetPeakMemory();
        clock.start();
        tickClock.start();
        ticker.start(10);
        if (cutAfterMs > 0)
            cut.start(cutAfterMs);
        get<QToolButton>("btnExec")->click();
        figures.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        ticker.stop();
        figures.peakKb = statusKb("VmHWM");
        figures.comboLines = pane->blockCount() - 3; // the header and the two closing lines
        figures.lastLine = pane->document()->lastBlock().text();
        return figures;
    }

private:
    TMainForm m_window;
};

void printRun(const char* name, const RunFigures& r) {
    std::printf(
        "%-8s %9ld lines in %6.2f s: %9.0f lines/s, longest timer gap %4lld ms, peak RSS %5ld MB (%s)\n",
        name, r.comboLines, r.seconds, r.linesPerSecond(), static_cast<long long>(r.longestGapMs),
        r.peakKb / 1024, qPrintable(r.lastLine));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    std::vector<std::string> table{moveLine("始動・踏み込み斬り", 24)};
    for (int i = 1; i <= kCandidates; ++i)
        table.push_back(moveLine("空中追撃技" + std::to_string(i), 5 + i));
    writeLines(dir.filePath(QStringLiteral("chr.txt")),
               {zelkomo::Utf8ToShiftJis("kaede   楓"), zelkomo::Utf8ToShiftJis("large   大きな技表")});
    writeLines(dir.filePath(QStringLiteral("kaede.txt")), table);
    std::vector<std::string> large;
    for (int i = 0; i < kLargeTableLines; ++i)
        large.push_back(moveLine("大技表の技" + std::to_string(i), i % 100));
    writeLines(dir.filePath(QStringLiteral("large.txt")), large);

    Bench bench(dir);
    std::printf("platform %s; %d candidates at %d positions after a fixed starter\n",
                qPrintable(QGuiApplication::platformName()), kCandidates, kCandidatePositions);

    const long before = statusKb("VmRSS");
    const double largeMs = bench.chooseCharacterMs(1);
    std::printf("choosing a character with a %d-line move table: %.0f ms, resident memory +%ld MB\n",
                kLargeTableLines, largeMs, (statusKb("VmRSS") - before) / 1024);
    std::printf("opening its fixed-move list: %.0f ms\n", bench.openFixedMoveListMs());
    bench.chooseCharacterMs(0);
    bench.setUpSearch();

    const RunFigures naive = bench.run(true, kNaiveSeconds * 1000);
    printRun("naive", naive);

    std::vector<RunFigures> batched;
    for (int round = 0; round < rounds; ++round) {
        batched.push_back(bench.run(false, 0));
        printRun("batched", batched.back());
        if (batched.back().lastLine != QStringLiteral("終了")) {
            std::fprintf(stderr, "the batched run did not complete\n");
            return 1;
        }
    }
    std::vector<double> speeds;
    for (const RunFigures& r : batched)
        speeds.push_back(r.linesPerSecond());
    const double mean =
        std::accumulate(speeds.begin(), speeds.end(), 0.0) / static_cast<double>(speeds.size());
    qint64 longestGap = 0;
    long peak = 0;
    for (const RunFigures& r : batched) {
        longestGap = std::max(longestGap, r.longestGapMs);
        peak = std::max(peak, r.peakKb);
    }
    std::printf("batched over %d rounds: lines/s min %.0f mean %.0f max %.0f; longest timer gap %lld ms; "
                "peak RSS %ld MB; %.1f times the naive feeding\n",
                rounds, *std::min_element(speeds.begin(), speeds.end()), mean,
                *std::max_element(speeds.begin(), speeds.end()), static_cast<long long>(longestGap),
                peak / 1024, mean / naive.linesPerSecond());
    return 0;
}
