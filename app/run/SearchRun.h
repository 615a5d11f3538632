#pragma once

#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelkomo {
class ComboStore;
}
class DataLineModel;
class QComboBox;
class QWidget;
class ResultPane;

/// One search of the window: reads the positions from the window's position tables, writes the
/// lines to the results pane while it has room and every line to the run's store, keeps the window
/// responsive at each progress report, and keeps the one reason the run was stopped.
class SearchRun : public QObject, public zelkomo::PositionSource, public zelkomo::SearchSink {
    Q_OBJECT

public:
    enum class StopReason {
        None,
        User,      ///< the cancel button
        Close,     ///< the window was asked to close
        StoreFull, ///< the store reached its limit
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

    /// Clears the cancel flag and the stop reason and starts a new store; the run counts as active
    /// until finish().
    void begin();
    /// Walks every combo from the starter with the search's rates and candidates. Throws
    /// ConversionFailure like the search.
    void walk();
    /// Puts the lines still pending into the pane; the run is no longer active.
    void finish();

    bool isRunning() const { return m_running; }
    /// Ends the walk at its next step. A close outranks the other reasons: the window still has to
    /// close once the run has unwound.
    void stop(StopReason reason);
    StopReason stopReason() const { return m_reason; }
    /// Whether lines went on past the pane's capacity into the store only.
    bool paneOverflowed() const { return m_paneOverflowed; }
    /// Every line of the current or last run.
    std::shared_ptr<const zelkomo::ComboStore> store() const { return m_store; }
    /// Lines the store of the next runs holds at most.
    void setStoreLimit(std::size_t lines) { m_storeLimit = lines; }
    std::size_t storeLimit() const { return m_storeLimit; }
    Progress progress();

    int Mode(int position) override;
    std::string FixedMoveLine(int position) override;
    std::string FixedMoveFields(int position) override;
    void AppendLine(std::string_view line) override;
    void ReportProgress(int position, int candidate) override;
    bool IsCancelled() override;

signals:
    /// The position and candidate of the last report, when the window is about to repaint.
    void progressShown(int position, int candidate, const SearchRun::Progress& progress);

private:
    QWidget& m_window;
    const PositionTable& m_modes;
    const PositionTable& m_moves;
    const DataLineModel& m_moveLines;
    ResultPane& m_pane;

    bool m_running = false;
    StopReason m_reason = StopReason::None;
    bool m_paneOverflowed = false;
    std::shared_ptr<zelkomo::ComboStore> m_store;
    std::size_t m_storeLimit;
    QElapsedTimer m_repaintClock;
    QElapsedTimer m_runClock;
    QElapsedTimer m_eventClock;
};
