#pragma once

#include "app/BackgroundJob.h"
#include "app/FileWrite.h"

#include "search/BestSearch.h"
#include "search/ComboFilter.h"
#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

/// The rows of a ranking, and what they were made from.
struct RankingRows {
    std::shared_ptr<const zelkomo::ComboStore> store;
    zelkomo::LineOrder order;
    zelkomo::LineFilter filter;
    /// For a list of best lines: their search, the lines wanted and the constraints store was
    /// searched under; null for every line of a run.
    std::shared_ptr<const zelkomo::BestSearch> best;
    std::size_t bestCount = 0;
    zelkomo::BestConstraints constraints;
    std::shared_ptr<const std::vector<uint32_t>> ordered; ///< every line, in order
    std::shared_ptr<const std::vector<uint8_t>> matches;  ///< the filter's flags; none when it takes all
    std::shared_ptr<const std::vector<uint32_t>> shown;   ///< the lines that pass, in order
    std::shared_ptr<const zelkomo::TotalRanks> ranks;     ///< of every row of store
};

/// Sorts, filters and saves a ranking off the user-interface thread, a job for the rows and one for a
/// save. A store is never changed while it is shared, so the threads read it freely. Only the answer
/// to the latest request arrives; an older one is stopped and dropped without waiting for it. The last order
/// and filter are kept, so a change of one of them does not make the other again; what a request does not use
/// is let go as it starts.
class RankingWorker : public QObject {
    Q_OBJECT

public:
    explicit RankingWorker(QObject* parent = nullptr) : QObject(parent) {}

    /// Works out the rows of store in order through filter; rowsReady follows.
    void request(std::shared_ptr<const zelkomo::ComboStore> store, zelkomo::LineOrder order,
                 zelkomo::LineFilter filter);
    /// Works out the best count lines of search under constraints, in order through filter; the
    /// search runs again only when the constraints are not those of the lines kept. rowsReady follows.
    void requestBest(std::shared_ptr<const zelkomo::BestSearch> search, std::size_t count,
                     zelkomo::BestConstraints constraints, zelkomo::LineOrder order,
                     zelkomo::LineFilter filter);
    /// Keeps lines, the best count lines of search under no constraint, for the requests to come.
    void keepBest(std::shared_ptr<const zelkomo::BestSearch> search, std::size_t count,
                  const zelkomo::BestLines& lines);
    /// Drops the request under way and what is kept.
    void cancel();
    /// Stops the request under way when it searches for best lines, and keeps the rest; false when
    /// there is no such request.
    bool stopSearch();
    bool busy() const { return m_busy; }

    /// Writes rows of store, ranked by ranks, as CSV to path, replacing the file only once all of it is
    /// written; csvSaved follows.
    void saveCsv(std::shared_ptr<const zelkomo::ComboStore> store,
                 std::shared_ptr<const zelkomo::TotalRanks> ranks,
                 std::shared_ptr<const std::vector<uint32_t>> rows, const QString& path);
    bool saving() const { return m_saving; }

signals:
    void rowsReady(const RankingRows& rows);
    /// A request that could not be met, with the reason for the user.
    void rowsFailed(const QString& message);
    /// error is empty when the file was written.
    void csvSaved(const QString& path, const QString& error);

private:
    void start(RankingRows rows);
    void rowsMade(JobResult<std::optional<RankingRows>> result);

    bool m_busy = false;
    bool m_searching = false; // the request under way searches for best lines
    bool m_saving = false;
    RankingRows m_kept;
    // Last: stopped and waited for before the rest goes.
    BackgroundJob m_rowsJob;
    BackgroundJob m_saveJob; // stopped only when the worker goes
};
