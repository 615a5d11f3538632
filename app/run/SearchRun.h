#pragma once

#include "search/ComboSearch.h"
#include "search/ComboStore.h"
#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataLineModel;
class QComboBox;
class QWidget;
class ResultPane;

/// What one run walks with, fixed from the start of its walk to its end.
struct RunSetup {
    std::vector<zelkomo::WazaTableRec> candidates; ///< at most kWazaTableSize
    std::array<int32_t, zelkomo::kPositionCount> rates{};
    zelkomo::CalcMethod method = zelkomo::CalcMethod::Truncate;
    std::size_t storeLimit = zelkomo::ComboStore::kDefaultLimit;
};

/// One search of the window: reads the positions from the window's position tables, writes the
/// lines to the results pane while it has room and every line to the run's store, keeps the window
/// responsive at each progress report, and keeps the one reason the run was stopped. It is the only
/// writer of the search's inputs.
class SearchRun : public QObject, public zelkomo::PositionSource, public zelkomo::SearchSink {
    Q_OBJECT

public:
    enum class StopReason {
        None,
        User,      ///< the cancel button
        Close,     ///< the window was asked to close
        StoreFull, ///< the store reached its limit
        Failure,   ///< a fixed move's damage did not convert
    };

    /// How far a run has come: the lines so far, and the lines the rows as they are now make in all.
    struct Progress {
        uint64_t lines = 0;
        uint64_t expectedLines = 0;
        qint64 elapsedMs = 0;
    };

    using PositionTable = std::array<QComboBox*, zelkomo::kPositionCount>;

    /// The tables are read at every step, so a table cleared while the window closes is seen at once.
    SearchRun(QWidget& window, const PositionTable& modes, const PositionTable& moves,
              const DataLineModel& moveLines, ResultPane& pane);

    /// The run counts as active from now on, with no stop asked, so that a cancel or a close during
    /// the event processing before its walk stops it; the last run's store is let go.
    void open();
    /// Fixes the inputs of the walk: the candidate table, the rates, the method and a new store.
    void begin(const RunSetup& setup);
    /// Walks every combo from the starter, then ends the run with finished(), also when the walk
    /// throws ConversionFailure, which then goes on to the caller.
    void walk();

    bool isRunning() const { return m_running; }
    /// Ends the walk at its next step. The first reason stays, but a close outranks the others: the
    /// window still has to close once the run has unwound.
    void stop(StopReason reason);
    /// Why the current or last run stopped; None while nothing stopped it.
    StopReason stopReason() const;
    /// Whether lines went on past the pane's capacity into the store only.
    bool paneOverflowed() const { return m_paneOverflowed; }
    /// Every line of the current or last run.
    std::shared_ptr<const zelkomo::ComboStore> store() const { return m_store; }
    Progress progress();

    /// The selected index of the position's mode list; -1 when nothing is selected or the window is
    /// closing.
    int Mode(int position) override;
    /// The whole line of the move selected in the position's fixed-move list, or "".
    std::string FixedMoveLine(int position) override;
    /// The name and damage fields of that line: the walk reads only them, however long the line.
    std::string FixedMoveFields(int position) override;
    /// Adds the line to the pane while it has room for it and the closing lines.
    void AppendLine(std::string_view line) override;
    /// Shows the progress and processes the window's events, which may stop the run.
    void ReportProgress(int position, int candidate) override;
    /// Whether the run was stopped, by the user, a close or a full store.
    bool IsCancelled() override;

signals:
    /// The position and candidate of the last report, when the window is about to repaint.
    void progressShown(int position, int candidate, const SearchRun::Progress& progress);
    /// The run has ended, with the lines of its store, for the reason given (None: it completed).
    /// The run is no longer active, and its lines are in the pane.
    void finished(std::shared_ptr<const zelkomo::ComboStore> store, SearchRun::StopReason reason);

private:
    void end(StopReason reason);

    QWidget& m_window;
    const PositionTable& m_modes;
    const PositionTable& m_moves;
    const DataLineModel& m_moveLines;
    ResultPane& m_pane;

    bool m_running = false;
    StopReason m_reason = StopReason::None;
    bool m_paneOverflowed = false;
    std::shared_ptr<zelkomo::ComboStore> m_store;
    QElapsedTimer m_repaintClock;
    QElapsedTimer m_runClock;
    QElapsedTimer m_eventClock;
};
