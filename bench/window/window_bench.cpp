// The window's search end to end: a starter and four candidate positions with 31 candidates write
// 954,305 combo lines. Prints lines per second, the longest gap between ticks of a 10 ms timer and
// the peak resident memory, for the batched feeding of the program and for a naive feeding written
// here (each line appended to the pane as it comes, the whole window repainted at every report), and
// what choosing a character with a 200,000-line move table costs.
//
//   QT_QPA_PLATFORM=offscreen window_bench [rounds]
//   xvfb-run -a -s "-screen 0 1024x768x24" window_bench [rounds]
#include "WindowBench.h"
#include "WindowFixture.h"
#include "app/Application.h"
#include "app/ShiftJisText.h"
#include "app/Unit1.h"
#include "app/lists/DataLineModel.h"

#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using guitest::choose;
using guitest::moveLine;
using guitest::sjis;

constexpr int kCandidates = 31;
constexpr int kCandidatePositions = 4;
constexpr int kNaiveSeconds = 5;
constexpr int kLargeTableLines = 200'000;

/// The search run the straightforward way: the positions read from the window's boxes at every step,
/// every line appended to the pane as it comes, the whole window repainted and its events processed
/// at every report.
class NaiveFeed : public zelkomo::PositionSource, public zelkomo::SearchSink {
public:
    explicit NaiveFeed(TMainForm& window)
        : m_window(window), m_pane(window.findChild<QPlainTextEdit*>(QStringLiteral("memResult"))),
          m_position(window.findChild<QLabel*>(QStringLiteral("lblInfo2"))),
          m_candidate(window.findChild<QLabel*>(QStringLiteral("lblInfo3"))) {}

    int Mode(int position) override {
        return m_window.SelBoxes.at(static_cast<std::size_t>(position))->currentIndex();
    }
    std::string FixedMoveLine(int position) override {
        const QComboBox* box = m_window.MoveBoxes.at(static_cast<std::size_t>(position));
        const int row = box->currentIndex();
        return row < 0 ? std::string()
                       : std::string(qobject_cast<const DataLineModel*>(box->model())->rawLine(row));
    }

    void AppendLine(std::string_view line) override { m_pane->appendPlainText(FromShiftJis(line)); }
    void ReportProgress(int position, int candidate) override {
        m_position->setText(QString::number(position));
        m_candidate->setText(QString::number(candidate));
        m_window.repaint();
        QCoreApplication::processEvents();
    }
    bool IsCancelled() override { return m_cancelled; }
    void cancel() { m_cancelled = true; }

    /// One search over the candidates with the window's positions and hit state, from the header line
    /// to the closing lines.
    void run(const std::vector<zelkomo::WazaTableRec>& candidates) {
        zelkomo::ComboSearch& search = zelkomo::ProgramSearch();
        std::copy(candidates.begin(), candidates.end(), search.WazaTable.begin());
        search.WazaCount = static_cast<int>(candidates.size());
        const int hitState = m_window.findChild<QComboBox*>(QStringLiteral("cmbHit1"))->currentIndex();
        search.PositionRate = zelkomo::PositionRatesFor(hitState, zelkomo::CorrectionSettings);
        search.ProgressCount = 0;
        m_cancelled = false;
        // The pane shows while the lines come, as after the search button.
        m_window.findChild<QTabWidget*>(QStringLiteral("ptbMain"))
            ->setCurrentWidget(m_window.findChild<QWidget*>(QStringLiteral("TabSheet3")));
        m_pane->clear();
        m_pane->appendPlainText(QStringLiteral("検索する技数:") + QString::number(search.WazaCount));
        search.SearchStep(*this, *this, 0, 0, 0, {});
        m_pane->appendPlainText(QString());
        m_pane->appendPlainText(m_cancelled ? QStringLiteral("キャンセルされました")
                                            : QStringLiteral("終了"));
    }

private:
    TMainForm& m_window;
    QPlainTextEdit* m_pane;
    QLabel* m_position;
    QLabel* m_candidate;
    bool m_cancelled = false;
};

struct RunFigures {
    double seconds = 0;
    long comboLines = 0;
    qint64 longestGapMs = 0;
    long peakKb = 0;
    QString lastLine;
    double linesPerSecond() const { return static_cast<double>(comboLines) / seconds; }
};

class Bench {
public:
    explicit Bench(guitest::WindowFixture& fixture) : m_fixture(fixture), m_window(fixture.open()) {}

    /// Opens and closes the drop-down of the starter's fixed-move list.
    double openFixedMoveListMs() {
        choose(m_window.SelBoxes[0], zelkomo::ModeFixed);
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
        m_fixture.chooseCharacter(index);
        QCoreApplication::processEvents();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }

    /// The starter fixed to row 0, the candidate positions after it, rows 1.. checked.
    void setUpSearch() {
        QList<int> modes{zelkomo::ModeFixed};
        for (int p = 1; p <= kCandidatePositions; ++p)
            modes << zelkomo::ModeCandidates;
        modes << zelkomo::ModeNone;
        m_fixture.setPositions(modes, {0});
        QList<int> rows;
        for (int row = 1; row <= kCandidates; ++row)
            rows << row;
        m_fixture.checkRows(rows);
    }

    /// One search through the search button.
    RunFigures runBatched() {
        return measure(
            [this] {
                m_fixture.button("btnExec")->click();
                guitest::waitForRun(m_window);
            },
            0, nullptr);
    }

    /// One search fed naively over candidates, cancelled after cutAfterMs.
    RunFigures runNaive(const std::vector<zelkomo::WazaTableRec>& candidates, int cutAfterMs) {
        NaiveFeed naive(m_window);
        return measure([&] { naive.run(candidates); }, cutAfterMs, [&naive] { naive.cancel(); });
    }

private:
    /// The figures of the search that search runs; cut is called after cutAfterMs when it is positive.
    RunFigures measure(const std::function<void()>& search, int cutAfterMs,
                       const std::function<void()>& cut) {
        auto* pane = m_fixture.get<QPlainTextEdit>("memResult");
        RunFigures figures;
        QElapsedTimer clock;
        windowbench::GapWatch gaps;
        QTimer cutTimer;
        cutTimer.setSingleShot(true);
        if (cut)
            QObject::connect(&cutTimer, &QTimer::timeout, cut);

        windowbench::ResetPeakMemory();
        clock.start();
        gaps.start();
        if (cutAfterMs > 0)
            cutTimer.start(cutAfterMs);
        search();
        figures.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        figures.longestGapMs = gaps.stop();
        figures.peakKb = windowbench::PeakKb();
        figures.comboLines = pane->blockCount() - 3; // the header and the two closing lines
        figures.lastLine = pane->document()->lastBlock().text();
        return figures;
    }

    guitest::WindowFixture& m_fixture;
    TMainForm& m_window;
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
    PrepareApplication();
    const int rounds = windowbench::Rounds(argc, argv, 3);

    const QByteArray freeText = sjis("  追撃");
    QList<QByteArray> table{moveLine("始動・踏み込み斬り", "24", freeText)};
    std::vector<zelkomo::WazaTableRec> candidates;
    for (int i = 1; i <= kCandidates; ++i) {
        table << moveLine(qPrintable(QStringLiteral("空中追撃技%1").arg(i)),
                          qPrintable(QString::number(5 + i)), freeText);
        candidates.push_back(zelkomo::MakeWazaTableRec(table.last().toStdString()));
    }
    QList<QByteArray> large;
    large.reserve(kLargeTableLines);
    for (int i = 0; i < kLargeTableLines; ++i)
        large << moveLine(qPrintable(QStringLiteral("大技表の技%1").arg(i)),
                          qPrintable(QString::number(i % 100)), freeText);
    guitest::WindowFixture fixture({{"kaede", "楓", table}, {"large", "大きな技表", large}});

    Bench bench(fixture);
    std::printf("platform %s; %d candidates at %d positions after a fixed starter\n",
                qPrintable(QGuiApplication::platformName()), kCandidates, kCandidatePositions);

    const long before = windowbench::ResidentKb();
    const double largeMs = bench.chooseCharacterMs(1);
    std::printf("choosing a character with a %d-line move table: %.0f ms, resident memory +%ld MB\n",
                kLargeTableLines, largeMs, (windowbench::ResidentKb() - before) / 1024);
    std::printf("opening its fixed-move list: %.0f ms\n", bench.openFixedMoveListMs());
    bench.chooseCharacterMs(0);
    bench.setUpSearch();

    const RunFigures naive = bench.runNaive(candidates, kNaiveSeconds * 1000);
    printRun("naive", naive);

    std::vector<RunFigures> batched;
    for (int round = 0; round < rounds; ++round) {
        batched.push_back(bench.runBatched());
        printRun("batched", batched.back());
        if (batched.back().lastLine != QStringLiteral("終了")) {
            std::fprintf(stderr, "the batched run did not complete\n");
            return 1;
        }
    }
    windowbench::Series speeds;
    qint64 longestGap = 0;
    long peak = 0;
    for (const RunFigures& r : batched) {
        speeds.add(r.linesPerSecond());
        longestGap = std::max(longestGap, r.longestGapMs);
        peak = std::max(peak, r.peakKb);
    }
    std::printf("batched over %d rounds: lines/s median %.0f min %.0f max %.0f; longest timer gap %lld ms; "
                "peak RSS %ld MB; %.1f times the naive feeding\n",
                rounds, speeds.median(), speeds.min(), speeds.max(), static_cast<long long>(longestGap),
                peak / 1024, speeds.median() / naive.linesPerSecond());
    return 0;
}
