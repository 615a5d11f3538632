#include "app/run/SearchRun.h"

#include "app/lists/DataLineModel.h"
#include "app/run/BackgroundRelease.h"
#include "app/run/ResultPane.h"

#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

using namespace zelkomo;

namespace {

constexpr int kRepaintIntervalMs = 16;
constexpr int kMaxBatchLines = 4096;
// Past the pane a report costs little but event processing; events are then processed at a report
// once this much time has passed since they last were, so the walk is not held up by it.
constexpr int kStoreOnlyEventIntervalMs = 2;

} // namespace

SearchRun::SearchRun(QWidget& window, const PositionTable& modes, const PositionTable& moves,
                     const DataLineModel& moveLines, ResultPane& pane)
    : QObject(&window), m_window(window), m_modes(modes), m_moves(moves), m_moveLines(moveLines),
      m_pane(pane) {}

void SearchRun::open() {
    m_running = true;
    m_reason = StopReason::None;
    m_paneOverflowed = false;
    // A new store each run: the last one may still be shown, sorted or saved elsewhere.
    ReleaseInBackground(std::move(m_store));
}

void SearchRun::begin(const RunSetup& setup) {
    ComboSearch& search = ProgramSearch();
    const std::size_t count = std::min(setup.candidates.size(), search.WazaTable.size());
    std::copy_n(setup.candidates.begin(), count, search.WazaTable.begin());
    search.WazaCount = static_cast<int>(count);
    search.PositionRate = setup.rates;
    search.Method = setup.method;
    search.ProgressCount = 0;
    m_store = std::make_shared<ComboStore>();
    m_store->setLimit(setup.storeLimit);
}

void SearchRun::walk() {
    ComboSearch& search = ProgramSearch();
    m_repaintClock.start();
    m_eventClock.start();
    m_runClock.start();
    search.setStore(m_store.get());
    try {
        search.SearchStep(*this, *this, 0, 0, 0, {});
    } catch (...) {
        // The run ends all the same; a close asked for still has to happen.
        search.setStore(nullptr);
        end(m_reason == StopReason::Close ? StopReason::Close : StopReason::Failure);
        throw;
    }
    search.setStore(nullptr);
    end(stopReason());
}

/// Not running comes first, so that nothing that fails after it leaves the run active for good.
void SearchRun::end(StopReason reason) {
    m_running = false;
    m_reason = reason;
    m_pane.flush();
    emit finished(m_store, reason);
}

SearchRun::Progress SearchRun::progress() {
    std::array<int, kPositionCount> modes{};
    for (int p = 0; p < kPositionCount; ++p)
        modes[static_cast<std::size_t>(p)] = Mode(p);
    Progress now;
    now.lines = m_store ? m_store->size() : 0;
    now.expectedLines = ExpectedLineCount(modes, ProgramSearch().WazaCount);
    now.elapsedMs = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    return now;
}

void SearchRun::stop(StopReason reason) {
    if (reason == StopReason::Close || stopReason() == StopReason::None)
        m_reason = reason;
}

SearchRun::StopReason SearchRun::stopReason() const {
    if (m_reason == StopReason::None && m_store && m_store->full())
        return StopReason::StoreFull;
    return m_reason;
}

int SearchRun::Mode(int position) {
    const QComboBox* box = m_modes.at(static_cast<std::size_t>(position));
    return box ? box->currentIndex() : -1;
}

std::string SearchRun::FixedMoveLine(int position) {
    const QComboBox* box = m_moves.at(static_cast<std::size_t>(position));
    const int row = box ? box->currentIndex() : -1;
    return row < 0 ? std::string() : std::string(m_moveLines.rawLine(row));
}

std::string SearchRun::FixedMoveFields(int position) {
    const QComboBox* box = m_moves.at(static_cast<std::size_t>(position));
    const int row = box ? box->currentIndex() : -1;
    return row < 0 ? std::string()
                   : std::string(m_moveLines.rawLine(row).substr(0, kMoveNameBytes + kMoveDamageBytes));
}

void SearchRun::AppendLine(std::string_view line) {
    if (!m_pane.hasRoomFor(1, ResultPane::kClosingLineCount)) {
        // The pane is full: the run goes on into the store alone, without making text for the pane.
        m_paneOverflowed = true;
        ProgramSearch().setTextWanted(false);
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
        emit progressShown(position, candidate, progress());
    }
    if (repaintDue) {
        m_window.repaint();
        m_repaintClock.restart();
    }
    if (m_paneOverflowed && !m_eventClock.hasExpired(kStoreOnlyEventIntervalMs))
        return;
    QCoreApplication::processEvents();
    m_eventClock.restart();
}

bool SearchRun::IsCancelled() {
    return stopReason() != StopReason::None;
}
