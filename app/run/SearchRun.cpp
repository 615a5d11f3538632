#include "app/run/SearchRun.h"

#include "app/ErrorGuard.h"
#include "app/lists/DataLineModel.h"
#include "app/run/BackgroundRelease.h"
#include "app/run/ClosingLines.h"
#include "app/run/ResultPane.h"

#include "data/MoveData.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

using namespace zelkomo;

namespace {

constexpr int kRepaintIntervalMs = 16;
constexpr int kMaxBatchLines = 4096;
// Past the pane a report costs little but event processing; events are then processed at a report
// once this much time has passed since they last were, so the walk is not held up by it.
constexpr int kStoreOnlyEventIntervalMs = 2;

} // namespace

SearchRun::SearchRun(QWidget& window, const PositionTable& modes, const PositionTable& moves,
                     const DataLineModel& moveLines, const QComboBox& hitState, ResultPane& pane)
    : QObject(&window), m_window(window), m_modes(modes), m_moves(moves), m_moveLines(moveLines),
      m_hitState(hitState), m_pane(pane) {}

void SearchRun::start(const RunInputs& inputs) {
    emit started(static_cast<int>(inputs.candidates.size()));
    open();
    try {
        QCoreApplication::processEvents(); // paints the new states; a cancel now ends the run at once
        m_pane.appendLine(QStringLiteral("検索する技数:") + QString::number(inputs.candidates.size()));
        begin(inputs);
        if (!m_fitsStore)
            startBestSearch();
        walk();
        if (m_reason == StopReason::None && m_fitsStore && m_store->full() && walkedEveryLine()) {
            // A set-up of exactly as many lines as the store holds fills it with its last line:
            // nothing was cut off, so the run completed.
            m_walkedEveryLine = true;
        } else if (!m_fitsStore && (m_reason == StopReason::None || m_reason == StopReason::PaneFull)) {
            // The walk's part is done: its lines are shown while the best lines are waited for.
            m_reason = StopReason::None;
            m_pane.flush();
            if (awaitBestSearch())
                return; // the run ends when they come
            takeBestOutcome();
        }
    } catch (...) {
        fail();
        return;
    }
    end(stopReason());
}

void SearchRun::fail() {
    m_outcome.failure = CurrentFailure();
    m_bestJob.cancel();
    // The run ends all the same; a close asked for still has to happen.
    end(m_reason == StopReason::Close ? StopReason::Close : StopReason::Failure);
}

void SearchRun::open() {
    m_running = true;
    m_reason = StopReason::None;
    m_paneOverflowed = false;
    m_fitsStore = true;
    m_walkedEveryLine = false;
    m_stage = Stage::Walk;
    m_outcome = Outcome();
    m_awaitingBest = false;
    m_bestJob.cancel();
    m_bestFailure = nullptr;
    // A new store each run: the last one may still be shown, sorted or saved elsewhere.
    ReleaseInBackground(std::exchange(m_store, nullptr));
}

void SearchRun::begin(const RunInputs& inputs) {
    // The rows as they are now: the best lines are those of these rows, whatever changes later.
    for (int p = 0; p < kPositionCount; ++p) {
        m_bestInputs.modes[static_cast<std::size_t>(p)] = Mode(p);
        m_bestInputs.fixedMoves[static_cast<std::size_t>(p)] = FixedMoveFields(p);
        m_bestInputs.fixedSites[static_cast<std::size_t>(p)] = FixedMoveSite(p);
    }
    const std::size_t count = std::min<std::size_t>(inputs.candidates.size(), kWazaTableSize);
    m_bestInputs.candidates.assign(inputs.candidates.begin(),
                                   inputs.candidates.begin() + static_cast<std::ptrdiff_t>(count));
    // Read after the events at the start, like the rows; the properties cannot change under a run.
    m_bestInputs.rates = PositionRatesFor(m_hitState.currentIndex(), inputs.settings);
    m_bestInputs.method = inputs.method;
    m_candidateCount = static_cast<int>(count);

    // The walk's inputs, written here alone.
    ComboSearch& search = ProgramSearch();
    std::copy_n(inputs.candidates.begin(), count, search.WazaTable.begin());
    search.WazaCount = m_candidateCount;
    search.PositionRate = m_bestInputs.rates;
    search.Method = inputs.method;
    search.ProgressCount = 0;
    search.setRules(inputs.rules);
    m_bestInputs.rules = search.rules(); // the best lines follow the rules the walk follows

    m_outcome = Outcome();
    m_expectedModes.reset();
    m_outcome.lineCount = linesOf(m_bestInputs.modes);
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
    m_walking = true;
    const auto walked = qScopeGuard([this, &search] {
        search.setStore(nullptr);
        m_walking = false;
    });
    search.SearchStep(*this, *this, 0, 0, 0, {});
}

bool SearchRun::walkedEveryLine() {
    for (int p = 0; p < kPositionCount; ++p) {
        if (Mode(p) != m_bestInputs.modes[static_cast<std::size_t>(p)])
            return false;
    }
    return LineCount(m_store->size()) == m_outcome.lineCount;
}

void SearchRun::startBestSearch() {
    std::shared_ptr<const BestSearch> search;
    try {
        search = std::make_shared<const BestSearch>(m_bestInputs);
    } catch (...) {
        // A fixed move the walk may not reach: the run fails where the walk would, after its lines.
        m_bestFailure = std::current_exception();
        return;
    }
    m_outcome.bestSearch = search;
    m_outcome.lineCount = search->lineCount();
    m_bestProgress = BestProgress();
    const quint64 generation = ++m_bestGeneration;
    m_bestJob = BackgroundJob::start(
        this,
        [this, search, count = m_outcome.bestCount, generation,
         before = m_beforeBestWork](const std::stop_token& stop) {
            if (before)
                before(stop);
            return search->run(count, {}, stop, [this, generation](const BestProgress& now) {
                // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks): Qt owns the queued call and deletes
                // it
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, now] {
                        if (generation == m_bestGeneration)
                            showBestProgress(now);
                    },
                    Qt::QueuedConnection);
                // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
            });
        },
        [this](JobResult<BestLines> result) { bestSearchEnded(std::move(result)); });
}

bool SearchRun::awaitBestSearch() {
    if (!m_bestJob.pending() || m_bestFailure)
        return false;
    m_stage = m_bestProgress.phase >= 2 ? Stage::BestLines : Stage::BestThreshold;
    m_stageClock.start();
    m_awaitingBest = true;
    emit bestProgressShown(progress());
    return true;
}

void SearchRun::takeBestOutcome() {
    ++m_bestGeneration; // progress reported late is dropped
    if (m_bestFailure)
        std::rethrow_exception(m_bestFailure);
    if (m_outcome.best.status == BestStatus::Cancelled && m_reason == StopReason::None)
        m_reason = StopReason::User;
}

void SearchRun::bestSearchEnded(JobResult<BestLines> result) {
    keepBestLines(std::move(result));
    if (!std::exchange(m_awaitingBest, false))
        return; // the walk goes on, and ends the run itself
    try {
        takeBestOutcome();
    } catch (...) {
        fail();
        return;
    }
    end(stopReason());
}

void SearchRun::keepBestLines(JobResult<BestLines> result) {
    if (result.failure) {
        m_bestFailure = result.failure; // the run's failure once the walk has ended
        return;
    }
    // Lines found after the user or a close stopped the run are not shown: a stopped run ranks nothing
    // it had not shown before the stop.
    if (m_reason == StopReason::User || m_reason == StopReason::Close)
        return;
    m_outcome.best = std::move(*result.value);
    if (m_outcome.best.status == BestStatus::Found)
        emit bestLinesFound(m_outcome.bestSearch, m_outcome.best, m_outcome.bestCount);
}

void SearchRun::showBestProgress(const BestProgress& progress) {
    m_bestProgress = progress;
    if (m_walking || m_stage == Stage::Walk)
        return; // the bar shows the walk until it ends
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
    m_outcome.reason = reason;
    m_outcome.store = m_store;
    m_pane.flush();
    if (reason != StopReason::Failure) {
        for (const QString& line : ClosingLines(m_outcome, m_pane.lineCount() - 1, m_paneOverflowed))
            m_pane.appendLine(line);
        m_pane.flush();
    }
    emit finished(m_outcome);
}

LineCount SearchRun::linesOf(const std::array<int, kPositionCount>& modes) {
    ComboSearch& search = ProgramSearch();
    if (!search.rules())
        return ExactLineCount(modes, search.WazaCount);
    std::vector<std::string> candidates;
    candidates.reserve(static_cast<std::size_t>(std::max(search.WazaCount, 0)));
    for (int c = 0; c < search.WazaCount; ++c)
        candidates.push_back(search.WazaTable[static_cast<std::size_t>(c)].Name);
    std::array<std::string, kPositionCount> fixed;
    for (std::size_t p = 0; p < kPositionCount; ++p)
        fixed[p] = MoveName(m_bestInputs.fixedMoves[p]);
    return RuledLineCount(modes, candidates, fixed, search.rules().get());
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
        if (!ProgramSearch().rules()) {
            now.expectedLines = ExpectedLineCount(modes, m_candidateCount);
        } else {
            // Counted over states only when the rows have changed since the last report.
            if (m_expectedModes != modes) {
                m_expectedModes = modes;
                m_expectedLines = linesOf(modes).toUint64().value_or(UINT64_MAX);
            }
            now.expectedLines = m_expectedLines;
        }
    } else {
        // Only the lines the pane has room for are walked; the best lines are counted apart.
        now.lines = m_walkLines;
        now.expectedLines = m_walkTarget;
        now.pastStore = true;
        now.bestAlongside = m_bestJob.pending();
    }
    now.elapsedMs = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    return now;
}

void SearchRun::stop(StopReason reason) {
    if (reason == StopReason::Close || stopReason() == StopReason::None)
        m_reason = reason;
    if (reason == StopReason::User || reason == StopReason::Close)
        m_bestJob.requestStop();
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

LineSite SearchRun::FixedMoveSite(int position) {
    const QComboBox* box = m_moves.at(static_cast<std::size_t>(position));
    return m_moveLines.siteOf(box ? box->currentIndex() : -1);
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
