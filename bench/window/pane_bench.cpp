// The results pane when full: select-all, copy and a paste of the whole pane into itself, for the
// program's pane and for a plain QPlainTextEdit with the same lines (Qt's own copy and paste). The
// pane holds 1,000,000 combo lines, as after a search that filled it. Prints the median, min and max
// of each over the rounds, and the resident memory after each.
//
//   QT_QPA_PLATFORM=offscreen pane_bench [rounds] [--pane-only]
//   xvfb-run -a -s "-screen 0 1024x768x24" pane_bench [rounds]    (with a selection clipboard)
//
// --pane-only leaves out the plain edit, whose paste takes many seconds and a gigabyte.
#include "WindowBench.h"
#include "app/Application.h"
#include "app/run/ResultPane.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int kLines = 1'000'000;

long residentMb() {
    return windowbench::ResidentKb() / 1024;
}

/// Line i of a run that filled the pane: " name name ...  = total".
QString comboLine(int i) {
    return QStringLiteral(" 始動・踏み込み斬り 空中追撃技%1 空中追撃技%2 空中追撃技%3  = %4")
        .arg(i % 31 + 1)
        .arg(i / 31 % 31 + 1)
        .arg(i / 961 % 31 + 1)
        .arg(100 + i % 97);
}

void fill(ResultPane& pane) {
    pane.clearLines();
    for (int i = 0; i < kLines; ++i) {
        pane.appendLine(comboLine(i));
        if (pane.pendingLines() >= 8192)
            pane.flush();
    }
    pane.flush();
}

void fill(QPlainTextEdit& edit) {
    edit.clear();
    QString batch;
    for (int i = 0; i < kLines; ++i) {
        if (!batch.isEmpty())
            batch += QLatin1Char('\n');
        batch += comboLine(i);
        if (i % 8192 == 8191 || i + 1 == kLines) {
            edit.appendPlainText(batch);
            batch.clear();
        }
    }
}

/// The shortcut pressed the way the user presses it: with a selection clipboard, Ctrl+A also hands
/// the selection to it.
void press(QWidget& widget, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(&widget, &up);
}

double timedMs(const std::function<void()>& action) {
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    return windowbench::MsSince(clock);
}

/// The times of one step over the rounds, and the resident memory after its last round.
struct Figures {
    windowbench::Series ms;
    long residentMb = 0;
    void print(const std::string& name) const {
        std::printf("%-34s median %8.1f ms  min %8.1f  max %8.1f  (%zu rounds)  resident %5ld MB\n",
                    name.c_str(), ms.median(), ms.min(), ms.max(), ms.size(), residentMb);
    }
};

/// Ctrl+A, Ctrl+C and Ctrl+V: select-all, copy and a paste of everything into the full edit (which cuts
/// nothing away: the selection is collapsed first, so a plain edit grows to twice the lines).
template <typename Edit> void measure(Edit& edit, const char* name, int rounds, int pasteRounds) {
    Figures selectAll, copy, paste;
    for (int round = 0; round < rounds; ++round) {
        fill(edit);
        selectAll.ms.add(timedMs([&] { press(edit, Qt::Key_A); }));
        selectAll.residentMb = residentMb();
        copy.ms.add(timedMs([&] { press(edit, Qt::Key_C); }));
        copy.residentMb = residentMb();
        if (QGuiApplication::clipboard()->text().size() < kLines)
            std::fprintf(stderr, "%s: the copy did not reach the clipboard\n", name);
        if (round < pasteRounds) {
            edit.moveCursor(QTextCursor::End);
            paste.ms.add(timedMs([&] { press(edit, Qt::Key_V); }));
            paste.residentMb = residentMb();
            std::printf("  %s: %d lines after the paste\n", name, edit.document()->blockCount());
        }
    }
    const std::string prefix = name;
    selectAll.print(prefix + " select-all");
    copy.print(prefix + " copy");
    paste.print(prefix + " paste of the whole pane");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication();
    const int rounds = windowbench::Rounds(argc, argv, 5);
    const bool paneOnly = argc > 2 && std::string(argv[2]) == "--pane-only";
    const windowbench::BoxAnswerer boxes; // the notice a cut paste shows

    std::printf("platform %s, selection clipboard %s; %d lines in the pane; resident %ld MB\n",
                qPrintable(QGuiApplication::platformName()),
                QGuiApplication::clipboard()->supportsSelection() ? "yes" : "no", kLines, residentMb());
    {
        ResultPane pane;
        pane.resize(393, 241);
        pane.show();
        measure(pane, "pane", rounds, rounds);
    }
    {
        // The plain edit's paste takes many seconds and doubles the memory: two rounds only.
        QPlainTextEdit plain;
        plain.setUndoRedoEnabled(false);
        plain.resize(393, 241);
        plain.show();
        if (!paneOnly)
            measure(plain, "plain QPlainTextEdit", rounds, std::min(rounds, 2));
    }
    return 0;
}
