#pragma once

// What the window benchmarks share: the rounds asked for, a watch on the gaps of the event loop,
// the median, least and most of repeated rounds, the process's resident memory, and an answerer of
// the boxes a run shows, so that no benchmark waits for a user, and the main window opened and timed.

#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QString;
class QWidget;
class TMainForm;

namespace windowbench {

/// The rounds the first argument asks for (at least 1), or fallback without one.
int Rounds(int argc, char* argv[], int fallback);

/// Milliseconds since clock started, to the nanosecond.
double MsSince(const QElapsedTimer& clock);

/// Ticks every 10 ms while started and keeps the longest time between two ticks: how long the event
/// loop was held up. onTick runs at every tick with the gap that tick ended.
class GapWatch {
public:
    explicit GapWatch(std::function<void(qint64 gapMs)> onTick = {});
    void start();
    /// Stops ticking; the longest gap, the time since the last tick included.
    qint64 stop();
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    std::function<void(qint64)> m_onTick;
};

/// The figures of repeated rounds.
class Series {
public:
    void add(double value) { m_values.push_back(value); }
    std::size_t size() const { return m_values.size(); }
    /// The middle value; the mean of the middle two for an even count.
    double median() const;
    double min() const;
    double max() const;
    /// The value below which percent of the values lie.
    double percentile(int percent) const;
    /// One line: name, median, min and max in unit, and the rounds.
    void print(const char* name, const char* unit = "ms") const;

private:
    std::vector<double> sorted() const;
    std::vector<double> m_values;
};

/// Resident memory now, and its peak since the last ResetPeakMemory(), in kB.
long ResidentKb();
long PeakKb();
/// Starts the peak count again from the present size; false where the system cannot.
bool ResetPeakMemory();

/// Presses OK on every message box for as long as it lives; with report, prints what each said.
class BoxAnswerer {
public:
    explicit BoxAnswerer(bool report = false);

private:
    QTimer m_timer;
};

/// Waits until widget, shown already, is on the screen.
void WaitExposed(QWidget& widget);

/// The main window over the data folder dir, shown and on the screen; the milliseconds from its making
/// until then go into time.
std::unique_ptr<TMainForm> ShownWindow(const QString& dir, Series& time);

} // namespace windowbench
