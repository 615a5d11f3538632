#include "app/ranking/RankingWorker.h"

#include "app/ErrorGuard.h"

#include "search/RankingCsv.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

/// The rows for a request, from what was kept where it still holds; nothing once stop is requested.
std::optional<RankingRows> makeRows(RankingRows rows, const std::stop_token& stop) {
    if (!rows.store) {
        // The best lines under new constraints: searched again over every line of the set-up.
        zelkomo::BestLines best = rows.best->run(rows.bestCount, rows.constraints, stop);
        if (best.status == zelkomo::BestStatus::Cancelled)
            return std::nullopt;
        rows.store = std::move(best.store);
        rows.ordered.reset();
        rows.matches.reset();
        rows.ranks.reset();
        if (rows.order == zelkomo::kDefaultOrder)
            rows.ordered = std::make_shared<const std::vector<uint32_t>>(std::move(best.ranked));
    }
    const zelkomo::ComboStore& store = *rows.store;
    if (!rows.ordered) {
        rows.ordered =
            std::make_shared<const std::vector<uint32_t>>(zelkomo::OrderLines(store, rows.order, stop));
        rows.shown.reset();
    }
    if (stop.stop_requested())
        return std::nullopt;
    if (!rows.ranks) {
        // From the order when it is by total, which it is as the ranking opens.
        const bool byTotal = rows.order.key == zelkomo::OrderKey::Total;
        rows.ranks = std::make_shared<const zelkomo::TotalRanks>(
            store, byTotal ? std::span<const uint32_t>(*rows.ordered) : std::span<const uint32_t>(), stop);
        if (stop.stop_requested())
            return std::nullopt;
    }
    if (rows.filter.takesEveryLine()) {
        rows.matches.reset();
        rows.shown = rows.ordered;
        return rows;
    }
    if (!rows.matches)
        rows.matches =
            std::make_shared<const std::vector<uint8_t>>(zelkomo::MatchLines(store, rows.filter, stop));
    if (stop.stop_requested())
        return std::nullopt;
    rows.shown =
        std::make_shared<const std::vector<uint32_t>>(zelkomo::SelectLines(*rows.ordered, *rows.matches));
    return rows;
}

/// What failed, for the user; outOfMemory when it was memory.
QString failureText(const std::exception_ptr& failure, const QString& outOfMemory) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (...) {
        return CurrentFailureText();
    }
}

} // namespace

void RankingWorker::request(std::shared_ptr<const zelkomo::ComboStore> store, zelkomo::LineOrder order,
                            zelkomo::LineFilter filter) {
    RankingRows rows;
    rows.store = std::move(store);
    rows.order = order;
    rows.filter = std::move(filter);
    start(std::move(rows));
}

void RankingWorker::requestBest(std::shared_ptr<const zelkomo::BestSearch> search, std::size_t count,
                                zelkomo::BestConstraints constraints, zelkomo::LineOrder order,
                                zelkomo::LineFilter filter) {
    RankingRows rows;
    rows.order = order;
    rows.filter = std::move(filter);
    rows.best = std::move(search);
    rows.bestCount = count;
    rows.constraints = std::move(constraints);
    if (m_kept.best == rows.best && m_kept.bestCount == rows.bestCount &&
        m_kept.constraints == rows.constraints)
        rows.store = m_kept.store;
    start(std::move(rows));
}

void RankingWorker::keepBest(std::shared_ptr<const zelkomo::BestSearch> search, std::size_t count,
                             const zelkomo::BestLines& lines) {
    m_kept = RankingRows();
    m_kept.store = lines.store;
    m_kept.best = std::move(search);
    m_kept.bestCount = count;
    m_kept.ordered = std::make_shared<const std::vector<uint32_t>>(lines.ranked);
    m_kept.ranks = std::make_shared<const zelkomo::TotalRanks>(*lines.store, lines.ranked);
}

void RankingWorker::start(RankingRows rows) {
    m_busy = true;
    m_searching = !rows.store;

    if (rows.store && m_kept.store == rows.store) {
        if (m_kept.order == rows.order)
            rows.ordered = m_kept.ordered;
        if (m_kept.filter == rows.filter)
            rows.matches = m_kept.matches;
        rows.ranks = m_kept.ranks;
    } else {
        m_kept.ranks.reset();
    }
    // What this request does not take goes now: the new rows are made in its room.
    m_kept.ordered = rows.ordered;
    m_kept.matches = rows.matches;
    m_kept.shown.reset();
    m_rowsJob.replaceWith(BackgroundJob::start(
        this,
        [rows = std::move(rows)](const std::stop_token& stop) mutable {
            return makeRows(std::move(rows), stop);
        },
        [this](JobResult<std::optional<RankingRows>> result) { rowsMade(std::move(result)); }));
}

void RankingWorker::rowsMade(JobResult<std::optional<RankingRows>> result) {
    m_busy = false;
    if (result.failure) {
        emit rowsFailed(failureText(
            result.failure, QStringLiteral("メモリが足りないため、ランキングを並べ替えられませんでした")));
        return;
    }
    if (!*result.value)
        return; // stopped, which only a request dropped is
    // The rows are handed on as a copy of their own: a receiver may make a new request, which
    // changes what is kept, while it still reads them.
    const RankingRows made = std::move(**result.value);
    m_kept = made;
    emit rowsReady(made);
}

void RankingWorker::cancel() {
    m_rowsJob.abandon();
    m_busy = false;
    m_kept = RankingRows();
}

bool RankingWorker::stopSearch() {
    if (!m_busy || !m_searching)
        return false;
    m_rowsJob.abandon();
    m_busy = false;
    return true;
}

void RankingWorker::saveCsv(std::shared_ptr<const zelkomo::ComboStore> store,
                            std::shared_ptr<const zelkomo::TotalRanks> ranks,
                            std::shared_ptr<const std::vector<uint32_t>> rows, const QString& path) {
    m_saving = true;
    m_saveJob = BackgroundJob::start(
        this,
        [store = std::move(store), ranks = std::move(ranks), rows = std::move(rows),
         path](const std::stop_token& stop) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return file.errorString();
            // Why a write failed, as the system said it: read at once, for discarding the file may
            // set another error, and Qt reports a write cut short as unknown.
            QString cause;
            const bool written = zelkomo::WriteRankingCsv(
                *store, *ranks, *rows,
                [&file, &cause](std::string_view piece) {
                    errno = 0;
                    const auto size = static_cast<qint64>(piece.size());
                    if (file.write(piece.data(), size) == size)
                        return true;
                    cause = WriteFailureText(errno);
                    return false;
                },
                stop);
            // The last bytes are written out here, not in commit, which renames the file even when
            // they do not fit.
            errno = 0;
            const bool flushed = written && file.flush();
            if (written && !flushed)
                cause = WriteFailureText(errno);
            // Unless committed, the file is left as it was.
            if (!flushed || !file.commit())
                return cause.isEmpty() ? file.errorString() : cause;
            return QString();
        },
        [this, path](JobResult<QString> result) {
            m_saving = false;
            emit csvSaved(path, result.failure
                                    ? failureText(result.failure, QStringLiteral("メモリが足りません"))
                                    : *result.value);
        });
}
