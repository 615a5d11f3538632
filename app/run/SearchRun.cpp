#include "app/run/SearchRun.h"

#include "app/lists/DataLineModel.h"
#include "app/run/BackgroundRelease.h"
#include "app/run/ResultPane.h"

#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <thread>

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
    m_fitsStore = true;
    m_walkedEveryLine = false;
    m_stage = Stage::Walk;
    m_outcome = Outcome();
    // A new store each run: the last one may still be shown, sorted or saved elsewhere.
    ReleaseInBackground(std::move(m_store));
}

void SearchRun::begin(const RunInputs& inputs) {
    ComboSearch& search = ProgramSearch();
    const std::size_t count = std::min(inputs.candidates.size(), search.WazaTable.size());
    std::copy_n(inputs.candidates.begin(), count, search.WazaTable.begin());
    search.WazaCount = static_cast<int>(count);
    search.PositionRate = inputs.rates;
    search.Method = inputs.method;
    search.ProgressCount = 0;
    // The set-up as it is now: the best lines are those of these rows, whatever changes later.
    m_bestInputs = ReadBestInputs(*this, search);
    m_outcome = Outcome();
    m_outcome.lineCount = ExactLineCount(m_bestInputs.modes, search.WazaCount);
    m_outcome.bestCount = std::min(kBestLineCount, inputs.storeLimit);
    m_fitsStore = m_outcome.lineCount <= LineCount(inputs.storeLimit);
    m_stage = Stage::Walk;
    m_walkLines = 0;
    const int room = std::max(0, m_pane.capacity() - m_pane.lineCount() - ResultPane::kClosingLineCount);
    m_walkTarget = std::min(m_outcome.lineCount.toUint64().value_or(UINT64_MAX), static_cast<uint64_t>(room));
    if (m_fitsStore) {
        m_store = std::make_shared<ComboStore>();
        m_store->setLimit(inputs.storeLimit);
    }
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
    if (m_reason == StopReason::None && m_fitsStore && m_store->full() && walkedEveryLine()) {
        // A set-up of exactly as many lines as the store holds fills it with its last line: nothing
        // was cut off, so the run completed.
        m_walkedEveryLine = true;
        end(StopReason::None);
        return;
    }
    if (!m_fitsStore && (m_reason == StopReason::None || m_reason == StopReason::PaneFull)) {
        // The walk's part is done: its lines are shown while the best lines are searched for.
        m_reason = StopReason::None;
        m_pane.flush();
        try {
            searchBest();
        } catch (...) {
            end(m_reason == StopReason::Close ? StopReason::Close : StopReason::Failure);
            throw;
        }
    }
    end(stopReason());
}

bool SearchRun::walkedEveryLine() {
    for (int p = 0; p < kPositionCount; ++p) {
        if (Mode(p) != m_bestInputs.modes[static_cast<std::size_t>(p)])
            return false;
    }
    return LineCount(m_store->size()) == m_outcome.lineCount;
}

void SearchRun::searchBest() {
    // Throws ConversionFailure for a fixed move the walk did not reach, as the walk would there.
    auto search = std::make_shared<const BestSearch>(m_bestInputs);
    m_outcome.bestSearch = search;
    m_outcome.lineCount = search->lineCount();
    m_stage = Stage::BestThreshold;
    m_bestProgress = BestProgress();
    m_stageClock.start();
    m_bestStop = std::stop_source();
    const quint64 generation = ++m_bestGeneration;
    emit bestProgressShown(progress());

    QEventLoop loop;
    BestLines found;
    std::exception_ptr failure;
    std::thread searching([&, stop = m_bestStop.get_token(), count = m_outcome.bestCount, generation] {
        try {
            found = search->run(count, {}, stop, [this, generation](const BestProgress& now) {
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, now] {
                        if (generation == m_bestGeneration)
                            showBestProgress(now);
                    },
                    Qt::QueuedConnection);
            });
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends when the application quits: the search then stops at once.
    m_bestStop.request_stop();
    searching.join();
    ++m_bestGeneration; // progress reported late is dropped
    if (failure)
        std::rethrow_exception(failure);
    m_outcome.best = std::move(found);
    if (m_outcome.best.status == BestStatus::Cancelled && m_reason == StopReason::None)
        m_reason = StopReason::User;
}

void SearchRun::showBestProgress(const BestProgress& progress) {
    m_bestProgress = progress;
    if (progress.phase >= 2 && m_stage != Stage::BestLines) {
        m_stage = Stage::BestLines;
        m_stageClock.restart();
    }
    emit bestProgressShown(this->progress());
}

/// Not running comes first, so that nothing that fails after it leaves the run active for good.
void SearchRun::end(StopReason reason) {
    m_running = false;
    m_reason = reason;
    m_stage = Stage::Walk;
    m_pane.flush();
    m_outcome.reason = reason;
    m_outcome.store = m_store;
    emit finished(m_outcome);
}

SearchRun::Progress SearchRun::progress() {
    std::array<int, kPositionCount> modes{};
    for (int p = 0; p < kPositionCount; ++p)
        modes[static_cast<std::size_t>(p)] = Mode(p);
    Progress now;
    now.stage = m_stage;
    if (m_stage != Stage::Walk) {
        now.lines = m_bestProgress.kept;
        now.expectedLines = m_bestProgress.wanted;
        now.elapsedMs = m_stageClock.elapsed();
        return now;
    }
    if (m_fitsStore) {
        now.lines = m_store ? m_store->size() : 0;
        now.expectedLines = ExpectedLineCount(modes, ProgramSearch().WazaCount);
    } else {
        // Only the lines the pane has room for are walked; the best lines are counted apart.
        now.lines = m_walkLines;
        now.expectedLines = m_walkTarget;
    }
    now.elapsedMs = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    return now;
}

void SearchRun::stop(StopReason reason) {
    if (reason == StopReason::Close || stopReason() == StopReason::None)
        m_reason = reason;
    if (reason == StopReason::User || reason == StopReason::Close)
        m_bestStop.request_stop();
}

SearchRun::StopReason SearchRun::stopReason() const {
    if (m_reason == StopReason::None && m_store && m_store->full() && !m_walkedEveryLine)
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
        if (!m_fitsStore) {
            // Past the store the walk ends with the pane: the best lines come from their own search.
            stop(StopReason::PaneFull);
            return;
        }
        // The pane is full: the run goes on into the store alone, without making text for the pane.
        m_paneOverflowed = true;
        ProgramSearch().setTextWanted(false);
        return;
    }
    m_pane.appendShiftJisLine(line);
    ++m_walkLines;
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
