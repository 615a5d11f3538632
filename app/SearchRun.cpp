#include "SearchRun.h"

#include "MoveLineModel.h"
#include "ResultPane.h"

#include "search/ComboSearch.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>

using namespace zelkomo;

namespace {

constexpr int kRepaintIntervalMs = 16;
constexpr int kMaxBatchLines = 8192;

} // namespace

SearchRun::SearchRun(QWidget& window, const PositionTable& modes, const PositionTable& moves,
                     const MoveLineModel& moveLines, ResultPane& pane)
    : QObject(&window), m_window(window), m_modes(modes), m_moves(moves), m_moveLines(moveLines),
      m_pane(pane) {}

void SearchRun::begin() {
    m_running = true;
    m_reason = StopReason::None;
    ProgramSearch().CancelFlag = false;
}

void SearchRun::walk() {
    m_repaintClock.start();
    ProgramSearch().SearchStep(*this, *this, 0, 0, 0, {});
}

void SearchRun::finish() {
    m_pane.flush();
    m_running = false;
}

void SearchRun::stop(StopReason reason) {
    if (m_reason == StopReason::None || reason == StopReason::Close)
        m_reason = reason;
    ProgramSearch().CancelFlag = true;
}

int SearchRun::Mode(int position) {
    const QComboBox* box = m_modes.at(static_cast<std::size_t>(position));
    return box ? box->currentIndex() : -1;
}

std::string SearchRun::FixedMoveLine(int position) {
    const QComboBox* box = m_moves.at(static_cast<std::size_t>(position));
    const int row = box ? box->currentIndex() : -1;
    return row < 0 ? std::string() : m_moveLines.rawLine(row);
}

void SearchRun::AppendLine(std::string_view line) {
    if (!m_pane.hasRoomFor(1, ResultPane::kClosingLineCount)) {
        // The pane is full: the run stops like a cancellation and says why in its closing line.
        stop(StopReason::PaneFull);
        return;
    }
    m_pane.appendShiftJisLine(line);
}

void SearchRun::ReportProgress(int position, int candidate) {
    // Painting and adding lines to the document are what cost. The window repaints at most about
    // 60 times a second, and a batch is added early when it grows large, so that no single addition
    // holds up the event processing that runs at every report.
    const bool repaintDue = m_repaintClock.hasExpired(kRepaintIntervalMs);
    if (repaintDue || m_pane.pendingLines() >= kMaxBatchLines) {
        m_pane.flush();
        emit progressShown(position, candidate);
    }
    if (repaintDue) {
        m_window.repaint();
        m_repaintClock.restart();
    }
    QCoreApplication::processEvents();
}

bool SearchRun::IsCancelled() {
    return ProgramSearch().CancelFlag;
}
