// The results pane when full: select-all, copy and a paste of the whole pane into itself, for the
// program's pane and for a plain QPlainTextEdit with the same lines (Qt's own copy and paste). The
// pane holds 1,000,000 combo lines, as after a search that filled it. Prints the median, min and max
// of each over the rounds, and the resident memory after each.
//
//   QT_QPA_PLATFORM=offscreen pane_bench [rounds] [--pane-only]
//   xvfb-run -a -s "-screen 0 1024x768x24" pane_bench [rounds]    (with a selection clipboard)
//
// --pane-only leaves out the plain edit, whose paste takes many seconds and a gigabyte.
#include "ProcessStatus.h"
#include "app/ApplicationSetup.h"
#include "app/run/ResultPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 1'000'000;

long residentMb() {
    return testsupport::StatusKb("VmRSS") / 1024;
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
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> ms;
    long residentMb = 0;
    void print(const char* name) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-34s median %8.1f ms  min %8.1f  max %8.1f  (%zu rounds)  resident %5ld MB\n", name,
                    ms[ms.size() / 2], ms.front(), ms.back(), ms.size(), residentMb);
    }
};

/// Presses OK on the notice a cut paste shows.
void answerBoxes() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
    }
}

/// Ctrl+A, Ctrl+C and Ctrl+V: select-all, copy and a paste of everything into the full edit (which cuts
/// nothing away: the selection is collapsed first, so a plain edit grows to twice the lines).
template <typename Edit> void measure(Edit& edit, const char* name, int rounds, int pasteRounds) {
    Figures selectAll, copy, paste;
    for (int round = 0; round < rounds; ++round) {
        fill(edit);
        selectAll.ms.push_back(timedMs([&] { press(edit, Qt::Key_A); }));
        selectAll.residentMb = residentMb();
        copy.ms.push_back(timedMs([&] { press(edit, Qt::Key_C); }));
        copy.residentMb = residentMb();
        if (QGuiApplication::clipboard()->text().size() < kLines)
            std::fprintf(stderr, "%s: the copy did not reach the clipboard\n", name);
        if (round < pasteRounds) {
            edit.moveCursor(QTextCursor::End);
            paste.ms.push_back(timedMs([&] { press(edit, Qt::Key_V); }));
            paste.residentMb = residentMb();
            std::printf("  %s: %d lines after the paste\n", name, edit.document()->blockCount());
        }
    }
    const std::string prefix = name;
    selectAll.print((prefix + " select-all").c_str());
    copy.print((prefix + " copy").c_str());
    paste.print((prefix + " paste of the whole pane").c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool paneOnly = argc > 2 && std::string(argv[2]) == "--pane-only";
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, answerBoxes);
    boxes.start(5);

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
