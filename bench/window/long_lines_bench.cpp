// The window with data files no ordinary user writes: a character list of 1,000,000 lines (as many as
// it may hold; line_limit_bench has the files of more), and a character line and a move line of 1 MB
// each. Prints the median, min
// and max over the rounds of
//   - the start-up until the window shows, with the program's model over the lines and with the
//     straightforward way (one combo-box item added per line), and choosing the last character;
//   - the search of 271,456 lines (four fixed moves, then twelve candidates at five positions) with
//     short lines and with the two 1 MB lines, with the longest gap between ticks of a 10 ms timer;
//   - opening the character and fixed-move drop-downs, and repainting the candidate list, against
//     lists that hold and show the whole line (the straightforward way, with a line of 64 KiB, since
//     one of 1 MB takes seconds and gigabytes there).
//
//   QT_QPA_PLATFORM=offscreen long_lines_bench [rounds]
//   xvfb-run -a -s "-screen 0 1024x768x24" long_lines_bench [rounds]
#include "GuiTestSupport.h"
#include "WindowBench.h"
#include "app/Application.h"
#include "app/ShiftJisText.h"
#include "app/Unit1.h"
#include "app/lists/CompactItemDelegate.h"

#include "data/MoveData.h"
#include "data/ShiftJis.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMillion = 1'000'000;
constexpr std::size_t kLongLine = std::size_t(1) << 20;
constexpr std::size_t kStraightforwardLine = std::size_t(64) << 10;
constexpr int kFixedPositions = 4;
constexpr int kCandidates = 12;

using guitest::child;
using guitest::choose;
using windowbench::MsSince;
using windowbench::Series;
using windowbench::ShownWindow;
using windowbench::WaitExposed;

long residentMb() {
    return windowbench::ResidentKb() / 1024;
}

std::string sjis(const std::string& utf8) {
    return zelkomo::Utf8ToShiftJis(utf8);
}

std::string moveLine(const std::string& utf8Name, int damage, const std::string& freeText = {}) {
    std::string line = sjis(utf8Name);
    line.resize(32, ' ');
    const std::string field = std::to_string(damage);
    return line + std::string(8 - field.size(), ' ') + field + freeText;
}

/// count bytes of Shift-JIS text, whole characters only.
std::string longText(std::size_t count) {
    const std::string piece = sjis("楓の剣士、二刀流 ");
    std::string text;
    while (text.size() + piece.size() <= count)
        text += piece;
    text.resize(count, ' ');
    return text;
}

void writeLines(const QString& path, const std::vector<std::string>& lines) {
    std::ofstream file(path.toStdString(), std::ios::binary);
    for (const std::string& line : lines)
        file << line << "\r\n";
}

/// Opens and closes a drop-down; the time until its list has painted, and its width.
std::pair<double, int> openPopup(QComboBox* box) {
    QElapsedTimer clock;
    clock.start();
    box->showPopup();
    box->view()->repaint();
    QCoreApplication::processEvents();
    const double ms = MsSince(clock);
    const int width = box->view()->window()->width();
    box->hidePopup();
    QCoreApplication::processEvents();
    return {ms, width};
}

// --- Start-up with a large character list ----------------------------------------------------------

/// The straightforward start-up: the same lines, one combo-box item each, in a window of its own.
double itemByItemStartUpMs(const std::string& chrPath) {
    QElapsedTimer clock;
    clock.start();
    QWidget window;
    window.resize(449, 407);
    auto* box = new QComboBox(&window);
    box->setGeometry(8, 13, 289, 20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const std::string_view line : zelkomo::LoadLines(chrPath))
        box->addItem(FromShiftJis(line), QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    box->setCurrentIndex(-1);
    window.show();
    WaitExposed(window);
    return MsSince(clock);
}

void startUp(const QString& dir, int lines, int rounds, bool straightforward) {
    const std::string label = QStringLiteral("%L1").arg(lines).toStdString();
    Series program, lastChoice, popup, itemByItem;
    long resident = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto window = ShownWindow(dir, program);
        resident = residentMb();
        auto* cmbChr = child<QComboBox>(*window, "cmbChr");
        if (cmbChr->count() != lines)
            std::printf("  the character list holds %d lines, not %d\n", cmbChr->count(), lines);
        QElapsedTimer clock;
        clock.start();
        choose(cmbChr, cmbChr->count() - 1);
        QCoreApplication::processEvents();
        lastChoice.add(MsSince(clock));
        if (window->MoveBoxes[0]->count() != 1)
            std::printf("  the last character's table did not load\n");
        popup.add(openPopup(cmbChr).first);
    }
    std::printf("character list of %s lines: resident %ld MB with the window\n", label.c_str(), resident);
    program.print("  start-up until the window shows (model over the lines)");
    lastChoice.print("  choosing the last character, its table loaded");
    popup.print("  opening the character drop-down");
    if (straightforward) {
        // Slow: two rounds at most.
        for (int round = 0; round < std::min(rounds, 2); ++round)
            itemByItem.add(itemByItemStartUpMs(dir.toStdString() + "/chr.txt"));
        itemByItem.print("  start-up, straightforward: one combo-box item per line");
    }
}

// --- The search with long lines --------------------------------------------------------------------

struct RunFigures {
    double ms = 0;
    qint64 longestGapMs = 0;
    int lines = 0;
};

RunFigures search(TMainForm& window) {
    auto* pane = child<QPlainTextEdit>(window, "memResult");
    RunFigures figures;
    QElapsedTimer clock;
    windowbench::GapWatch gaps;
    clock.start();
    gaps.start();
    child<QToolButton>(window, "btnExec")->click();
    guitest::waitForRun(window);
    figures.ms = MsSince(clock);
    figures.longestGapMs = gaps.stop();
    figures.lines = pane->blockCount() - 3; // the header and the two closing lines
    if (pane->document()->lastBlock().text() != QStringLiteral("終了"))
        std::printf("  the run did not end normally: %s\n", qPrintable(pane->document()->lastBlock().text()));
    return figures;
}

void setUpSearch(TMainForm& window) {
    choose(child<QComboBox>(window, "cmbChr"), 0);
    for (int p = 0; p < kFixedPositions; ++p) {
        choose(window.SelBoxes[static_cast<std::size_t>(p)], 1);
        choose(window.MoveBoxes[static_cast<std::size_t>(p)], p);
    }
    for (int p = kFixedPositions; p < zelkomo::kPositionCount; ++p)
        choose(window.SelBoxes[static_cast<std::size_t>(p)], 2);
    QAbstractItemModel* model = child<QListView>(window, "clbWaza")->model();
    for (int row = kFixedPositions; row < kFixedPositions + kCandidates; ++row)
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

/// The character box made to show its whole line, as a list of plain items does.
void showWholeCharacterLine(TMainForm& window, const std::string& line) {
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    auto* items = new QStandardItemModel(cmbChr);
    cmbChr->setModel(items);
    cmbChr->addItem(FromShiftJis(line), QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    cmbChr->setCurrentIndex(0);
}

void searches(const QString& shortDir, const QString& longDir, const std::string& longCharacter, int rounds) {
    struct Case {
        const char* name;
        const QString* dir;
        bool wholeLineShown;
    };
    const Case cases[] = {
        {"short lines", &shortDir, false},
        {"1 MB character line and 1 MB fixed move line", &longDir, false},
        {"the same, straightforward: the character box shows it whole", &longDir, true},
    };
    std::printf("search of four fixed moves and %d candidates at five positions:\n", kCandidates);
    double shortMedian = 0;
    for (const Case& c : cases) {
        TMainForm window(c.dir->toStdString());
        window.show();
        WaitExposed(window);
        setUpSearch(window);
        if (c.wholeLineShown)
            showWholeCharacterLine(window, longCharacter);
        Series time, gap;
        int lines = 0;
        for (int round = 0; round < (c.wholeLineShown ? 1 : rounds); ++round) {
            const RunFigures run = search(window);
            time.add(run.ms);
            gap.add(static_cast<double>(run.longestGapMs));
            lines = run.lines;
        }
        const double median = time.median();
        if (shortMedian == 0)
            shortMedian = median;
        std::printf("  %s: %d lines, %.2f times the time with short lines\n", c.name, lines,
                    median / shortMedian);
        time.print("    run");
        gap.print("    longest gap of a 10 ms timer");
    }
}

// --- Drop-downs and the candidate list with a long line ----------------------------------------------

void longLineLists(const QString& longDir, int rounds) {
    TMainForm window(longDir.toStdString());
    window.show();
    WaitExposed(window);
    const int screenWidth = window.screen()->availableGeometry().width();
    Series chr, fixed, candidates;
    int chrWidth = 0, fixedWidth = 0;
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    choose(cmbChr, 0);
    choose(window.SelBoxes[0], 1);
    auto* clbWaza = child<QListView>(window, "clbWaza");
    auto* pages = child<QTabWidget>(window, "ptbMain");
    for (int round = 0; round < rounds; ++round) {
        const auto [chrMs, chrW] = openPopup(cmbChr);
        chr.add(chrMs);
        chrWidth = chrW;
        const auto [fixedMs, fixedW] = openPopup(window.MoveBoxes[0]);
        fixed.add(fixedMs);
        fixedWidth = fixedW;
        pages->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        clbWaza->viewport()->repaint();
        candidates.add(MsSince(clock));
        pages->setCurrentIndex(0);
    }
    std::printf("drop-downs and lists with the 1 MB lines (screen %d px wide):\n", screenWidth);
    chr.print(qPrintable(QStringLiteral("  character drop-down opens, %1 px wide").arg(chrWidth)));
    fixed.print(qPrintable(QStringLiteral("  fixed-move drop-down opens, %1 px wide").arg(fixedWidth)));
    candidates.print("  candidate list repaints");
}

/// The straightforward lists: every item the whole line, the drop-down as wide as the longest.
void straightforwardLists(const std::vector<std::string>& table, int rounds) {
    QStringList texts;
    std::size_t widest = 0;
    for (const std::string& line : table) {
        texts << FromShiftJis(line);
        widest = std::max(widest, line.size());
    }
    QWidget window;
    window.resize(449, 407);
    auto* box = new QComboBox(&window);
    box->setGeometry(160, 40, 129, 20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* delegate = new CompactItemDelegate(box);
    delegate->setTextColumns(static_cast<int>(widest));
    box->setItemDelegate(delegate);
    box->addItems(texts);
    QAbstractItemView* list = box->view();
    list->setMinimumWidth(static_cast<int>(widest) * box->fontMetrics().horizontalAdvance(QLatin1Char(' ')) +
                          2 * list->frameWidth() + 24);
    auto* view = new QListView(&window);
    view->setGeometry(8, 80, 377, 241);
    view->setUniformItemSizes(true);
    view->setModel(new QStringListModel(texts, view));
    window.show();
    WaitExposed(window);
    Series popup, repaint;
    int width = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto [ms, w] = openPopup(box);
        popup.add(ms);
        width = w;
        QElapsedTimer clock;
        clock.start();
        view->viewport()->repaint();
        repaint.add(MsSince(clock));
    }
    std::printf("straightforward lists with a line of %zu KiB:\n", kStraightforwardLine >> 10);
    popup.print(qPrintable(QStringLiteral("  drop-down opens, %1 px wide").arg(width)));
    repaint.print("  list repaints");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    const int rounds = windowbench::Rounds(argc, argv, 5);
    const windowbench::BoxAnswerer boxes(true);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));

    QTemporaryDir root;
    const auto folder = [&](const char* name) {
        QString path = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        return path;
    };

    // The search's table: four fixed moves, then the twelve candidates.
    std::vector<std::string> table;
    table.reserve(kFixedPositions + kCandidates);
    for (int i = 0; i < kFixedPositions; ++i)
        table.push_back(moveLine("固定技" + std::to_string(i + 1), 10 + i, "  追撃"));
    for (int i = 0; i < kCandidates; ++i)
        table.push_back(moveLine("候補技" + std::to_string(i + 1), 5 + i, "  空中"));
    const QString shortDir = folder("short");
    writeLines(shortDir + "/chr.txt", {sjis("kaede   楓")});
    writeLines(shortDir + "/kaede.txt", table);
    const QString longDir = folder("long");
    const std::string longCharacter = sjis("kaede   ") + longText(kLongLine);
    std::vector<std::string> longTable = table;
    longTable[0] = moveLine("固定技1", 10, longText(kLongLine));
    writeLines(longDir + "/chr.txt", {longCharacter});
    writeLines(longDir + "/kaede.txt", longTable);

    // One million characters named c0000000 .. c0999999; only the last one has a table.
    const QString millionDir = folder("million");
    {
        std::ofstream chr((millionDir + "/chr.txt").toStdString(), std::ios::binary);
        char line[64];
        for (int i = 0; i < kMillion; ++i) {
            std::snprintf(line, sizeof line, "c%07d %s", i, sjis("キャラクター").c_str());
            chr << line << "\r\n";
        }
        writeLines(millionDir + QStringLiteral("/c%1.txt").arg(kMillion - 1, 7, 10, QLatin1Char('0')),
                   {moveLine("技", 10)});
    }
    startUp(millionDir, kMillion, rounds, true);
    searches(shortDir, longDir, longCharacter, rounds);
    longLineLists(longDir, rounds);
    std::vector<std::string> straightforwardTable = table;
    straightforwardTable[0] = moveLine("固定技1", 10, longText(kStraightforwardLine));
    straightforwardLists(straightforwardTable, rounds);
    return 0;
}
