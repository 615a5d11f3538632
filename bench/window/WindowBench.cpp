#include "WindowBench.h"

#include "ProcessStatus.h"
#include "app/Unit1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace windowbench {

int Rounds(int argc, char* argv[], int fallback) {
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

double MsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

GapWatch::GapWatch(std::function<void(qint64 gapMs)> onTick) : m_onTick(std::move(onTick)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 gap = m_clock.restart();
        m_longest = std::max(m_longest, gap);
        if (m_onTick)
            m_onTick(gap);
    });
}

void GapWatch::start() {
    m_longest = 0;
    m_clock.start();
    m_timer.start(10);
}

qint64 GapWatch::stop() {
    m_timer.stop();
    m_longest = std::max(m_longest, m_clock.elapsed());
    return m_longest;
}

std::vector<double> Series::sorted() const {
    std::vector<double> values = m_values;
    std::sort(values.begin(), values.end());
    return values;
}

double Series::median() const {
    const std::vector<double> values = sorted();
    if (values.empty())
        return 0;
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Series::min() const {
    return m_values.empty() ? 0 : *std::min_element(m_values.begin(), m_values.end());
}

double Series::max() const {
    return m_values.empty() ? 0 : *std::max_element(m_values.begin(), m_values.end());
}

double Series::percentile(int percent) const {
    const std::vector<double> values = sorted();
    if (values.empty())
        return 0;
    return values[std::min(values.size() - 1, values.size() * static_cast<std::size_t>(percent) / 100)];
}

void Series::print(const char* name, const char* unit) const {
    std::printf("%-58s median %9.1f %s  min %9.1f  max %9.1f  (%zu rounds)\n", name, median(), unit, min(),
                max(), size());
}

long ResidentKb() {
    return testsupport::StatusKb("VmRSS");
}

long PeakKb() {
    return testsupport::StatusKb("VmHWM");
}

bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

BoxAnswerer::BoxAnswerer(bool report) {
    QObject::connect(&m_timer, &QTimer::timeout, [report] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (report)
            std::printf("  (box: %s)\n", qPrintable(box->text().left(120)));
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
    });
    m_timer.start(5);
}

void WaitExposed(QWidget& widget) {
    while (!widget.windowHandle() || !widget.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

std::unique_ptr<TMainForm> ShownWindow(const QString& dir, Series& time) {
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TMainForm>(dir.toStdString());
    window->show();
    WaitExposed(*window);
    time.add(MsSince(clock));
    return window;
}

} // namespace windowbench
