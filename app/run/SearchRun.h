#pragma once

#include "app/BackgroundJob.h"
#include "app/ErrorGuard.h"

#include "data/CorrectionSettings.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"
#include "search/LineCount.h"
#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

class DataLineModel;
class QComboBox;
class QWidget;
class ResultPane;

/// What one run walks with besides the rows, fixed from its start to its end.
struct RunInputs {
    std::vector<zelkomo::WazaTableRec> candidates; ///< at most kWazaTableSize
    /// The correction rates in force; the hit state that picks the starter's is read with the rows.
    zelkomo::CorrectionSettingsRec settings;
    zelkomo::CalcMethod method = zelkomo::CalcMethod::Truncate;
    std::size_t storeLimit = zelkomo::ComboStore::kDefaultLimit;
    /// The character's combo rules the run follows; null for none.
    std::shared_ptr<const zelkomo::ComboRules> rules;
};

/// One search of the window, from its start to its closing lines: reads the positions from the
/// window's position tables, writes the lines to the results pane while it has room and every line
/// to the run's store, keeps the window responsive at each progress report, and keeps the one reason
/// the run was stopped. It is the only writer of the search's inputs.
///
/// A set-up that makes more lines than the store holds is not walked into a store: its best lines by
/// total are searched for on a thread of their own from the start, and handed on the moment they are
/// found, while the walk fills the pane and ends there; the run is active until both have ended.
class SearchRun : public QObject, public zelkomo::PositionSource, public zelkomo::SearchSink {
    Q_OBJECT

public:
    enum class StopReason {
        None,
        User,      ///< the cancel button
        Close,     ///< the window was asked to close
        StoreFull, ///< the store reached its limit
        Failure,   ///< a fixed move's damage did not convert
        PaneFull,  ///< the pane is full, and the set-up makes more lines than the store holds
    };

    /// The best lines a run keeps at most when its set-up does not fit in the store.
    static constexpr std::size_t kBestLineCount = 1'000'000;

    /// What a run is doing.
    enum class Stage {
        Walk,          ///< writing lines
        BestThreshold, ///< looking through the totals for the lowest of the best lines
        BestLines,     ///< keeping the best lines
    };

    /// How far a run has come. While it walks: the lines so far, and the lines it is expected to
    /// write (those the rows as they are now make, or the pane's room when the best lines follow);
    /// while it keeps the best lines: those kept and those wanted. The time is that of the stage.
    struct Progress {
        uint64_t lines = 0;
        uint64_t expectedLines = 0;
        qint64 elapsedMs = 0;
        Stage stage = Stage::Walk;
        bool pastStore = false;     ///< the walk writes only the pane's first lines
        bool bestAlongside = false; ///< the best lines are searched for while the walk goes on
    };

    /// How a run ended.
    struct Outcome {
        StopReason reason = StopReason::None;
        /// Every line of the walk, for a set-up that fits in the store; null otherwise.
        std::shared_ptr<const zelkomo::ComboStore> store;
        /// The lines the set-up makes, as it was when the run started.
        zelkomo::LineCount lineCount;
        /// For a set-up past the store: the search of its best lines, and what it found (Found with
        /// its lines, or Cancelled); null and Cancelled when it never ran.
        std::shared_ptr<const zelkomo::BestSearch> bestSearch;
        zelkomo::BestLines best{zelkomo::BestStatus::Cancelled, nullptr, {}};
        std::size_t bestCount = 0; ///< the best lines asked for
        /// What went wrong, for a run that ended in Failure: what its error box tells.
        FailureReport failure;
    };

    using PositionTable = std::array<QComboBox*, zelkomo::kPositionCount>;

    /// The tables are read at every step, so a table cleared while the window closes is seen at once;
    /// the hit state once, with the rows the run starts from.
    SearchRun(QWidget& window, const PositionTable& modes, const PositionTable& moves,
              const DataLineModel& moveLines, const QComboBox& hitState, ResultPane& pane);

    /// Runs a search from the rows as they are now and inputs: started(), the header line, the walk
    /// and, for a set-up past the store, the search of its best lines; then the closing lines and
    /// finished(). Returns once the walk has ended: the run has ended then too, unless it waits for
    /// its best lines, when it ends from the event loop once they come. A failure ends it with an
    /// outcome that says so.
    void start(const RunInputs& inputs);

    bool isRunning() const { return m_running; }
    /// Ends the walk at its next step. The first reason stays, but a close outranks the others: the
    /// window still has to close once the run has unwound.
    void stop(StopReason reason);
    /// Why the current or last run stopped; None while nothing stopped it.
    StopReason stopReason() const;
    /// Whether lines went on past the pane's capacity into the store only.
    bool paneOverflowed() const { return m_paneOverflowed; }
    /// Whether the set-up of the current or last run fits in its store, so that the walk keeps every line.
    bool fitsStore() const { return m_fitsStore; }
    Stage stage() const { return m_stage; }
    /// Every line of the current or last run.
    std::shared_ptr<const zelkomo::ComboStore> store() const { return m_store; }
    Progress progress();

    /// The selected index of the position's mode list; -1 when nothing is selected or the window has
    /// closed.
    int Mode(int position) override;
    /// The whole line of the move selected in the position's fixed-move list, or "".
    std::string FixedMoveLine(int position) override;
    /// The name and damage fields of that line: the walk reads only them, however long the line.
    std::string FixedMoveFields(int position) override;
    /// The file and line number of that line.
    zelkomo::LineSite FixedMoveSite(int position) override;
    /// Adds the line to the pane while it has room for it and the closing lines.
    void AppendLine(std::string_view line) override;
    /// False once the pane is full and the walk goes on into the store alone.
    bool WantsText() override { return !m_paneOverflowed; }
    /// Shows the progress and processes the window's events, which may stop the run.
    void ReportProgress(int position, int candidate) override;
    /// Whether the run was stopped, by the user, a close or a full store.
    bool IsCancelled() override;

signals:
    /// A run has started with that many candidates; nothing of it has been read yet.
    void started(int candidates);
    /// The position and candidate of the last report, when the window is about to repaint.
    void progressShown(int position, int candidate, const SearchRun::Progress& progress);
    /// How far the search of the best lines has come, now and then while it runs.
    void bestProgressShown(const SearchRun::Progress& progress);
    /// The best lines of a set-up past the store, found while the run goes on or as it ends.
    void bestLinesFound(std::shared_ptr<const zelkomo::BestSearch> search, const zelkomo::BestLines& lines,
                        std::size_t count);
    /// The run has ended, for the reason given (None: it completed). The run is no longer active,
    /// and its lines, closing lines included, are in the pane.
    void finished(const SearchRun::Outcome& outcome);

private:
    friend class WindowProbe;

    /// The run counts as active from now on, with no stop asked, so that a cancel or a close during
    /// the event processing before its walk stops it; the last run's store is let go.
    void open();
    /// Reads the rows once and fixes the inputs of the walk: the candidate table, the rates, the
    /// method and a new store.
    void begin(const RunInputs& inputs);
    /// Walks every combo from the starter; throws ConversionFailure as the walk does.
    void walk();
    /// Starts the search of the best lines of the rows read at the start, off this thread. A fixed
    /// move that does not convert is kept as the failure of the run, for when the walk has ended.
    void startBestSearch();
    /// Whether the run waits for the best search, which is still under way: it then ends when the
    /// search delivers (or, stopped, gives up), from the event loop.
    bool awaitBestSearch();
    /// Once the best search has ended and the walk too: its failure thrown, or a search that gave up
    /// without a stop reason counted as the user's.
    void takeBestOutcome();
    void bestSearchEnded(JobResult<zelkomo::BestLines> result);
    /// The best search's lines as the outcome's, handed on, unless the run was stopped; its failure
    /// kept for the end of the run.
    void keepBestLines(JobResult<zelkomo::BestLines> result);
    /// Ends the run in the failure being handled.
    void fail();
    void end(StopReason reason);
    void showBestProgress(const zelkomo::BestProgress& progress);
    /// Whether the store holds every line of the set-up, the rows being as the run started.
    bool walkedEveryLine();
    /// The lines a walk of the run makes with these modes: its candidates, the fixed moves it started
    /// from, and its rules.
    zelkomo::LineCount linesOf(const std::array<int, zelkomo::kPositionCount>& modes);

    QWidget& m_window;
    const PositionTable& m_modes;
    const PositionTable& m_moves;
    const DataLineModel& m_moveLines;
    const QComboBox& m_hitState;
    ResultPane& m_pane;

    bool m_running = false;
    StopReason m_reason = StopReason::None;
    bool m_paneOverflowed = false;
    bool m_fitsStore = true;
    bool m_walkedEveryLine = false; // a full store that holds every line: the run completed
    Stage m_stage = Stage::Walk;
    uint64_t m_walkLines = 0;  // lines written by the walk, for a set-up past the store
    uint64_t m_walkTarget = 0; // the lines the pane has room for then
    // Under rules, the lines expected with the modes of the last report.
    std::optional<std::array<int, zelkomo::kPositionCount>> m_expectedModes;
    uint64_t m_expectedLines = 0;
    std::shared_ptr<zelkomo::ComboStore> m_store;
    int m_candidateCount = 0;
    zelkomo::BestInputs m_bestInputs;
    Outcome m_outcome;
    std::exception_ptr m_bestFailure; // a fixed move the best search could not read
    zelkomo::BestProgress m_bestProgress;
    bool m_walking = false;
    bool m_awaitingBest = false; // the walk has ended, and the run with the best search
    quint64 m_bestGeneration = 0;
    QElapsedTimer m_stageClock;
    QElapsedTimer m_repaintClock;
    QElapsedTimer m_runClock;
    QElapsedTimer m_eventClock;
    // Run on the best search's thread before its work: where a probe holds the work back.
    std::function<void(const std::stop_token&)> m_beforeBestWork;
    BackgroundJob m_bestJob; // last: stopped and waited for before the rest goes
};
