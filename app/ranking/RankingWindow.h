#pragma once

#include "app/ranking/RankingWorker.h"
#include "app/run/SearchRun.h"

#include "search/BestSearch.h"
#include "search/ComboOrder.h"
#include "search/ComboStore.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class RankingFilterBar;
class RankingModel;
class RankingTable;

/// The ranking: every line of the last run in a table, sorted by a click on a column's header and
/// filtered by the number of moves, moves it holds or not, repeats and a text. A window of its own
/// beside the main window; the main window fills it when a run ends and empties it when the next
/// starts.
///
/// For a run too large for its store the ranking holds the run's best lines instead. The filters
/// other than the text then ask for the best lines of the whole run that pass them, searched again
/// off the user-interface thread; the text filters the lines held.
class RankingWindow : public QWidget {
    Q_OBJECT

public:
    explicit RankingWindow(QWidget* mainWindow);
    ~RankingWindow() override;

    /// Shows every line of a run's store, in the order and through the filter chosen; source, when
    /// given, says whose lines they are ("キャンセルされた検索").
    void setStore(std::shared_ptr<const zelkomo::ComboStore> store, const QString& source = {});
    /// Shows lines, the best count lines of search, and answers each filter with the best lines
    /// that pass it.
    void setBestLines(std::shared_ptr<const zelkomo::BestSearch> search, const zelkomo::BestLines& lines,
                      std::size_t count);
    /// Shows nothing, as a new run starts; why, when given, says why there is nothing.
    void clearStore(const QString& why = {});
    /// Shows what a run that ended leaves: every line of its store, or its best lines, or, for a
    /// run stopped before its best lines, why there are none.
    void showRun(const SearchRun::Outcome& outcome);
    /// Says, while nothing else is to be said, whose set-up the rows are of when it is no longer the
    /// main window's; empty while it is.
    void setSetUpNote(const QString& note);
    /// Shows the window, or brings it to the front.
    void showAndRaise();

    RankingModel* model() const { return m_model; }
    /// True while a new order or filter is being worked out; the table shows the rows in view before
    /// it.
    bool isUpdating() const;
    /// Puts the selected rows on the clipboard, as tab-separated text: the columns' names, then a line
    /// a row.
    void copySelectedRows();
    /// Writes the rows shown to path as CSV; csvSaved follows.
    void saveCsvTo(const QString& path);

    /// More selected rows than this are not copied: such text is for a file.
    static constexpr qsizetype kMaxCopiedRows = 100'000;

signals:
    /// The table shows the rows of the latest order and filter.
    void rowsShown();
    void csvSaved(bool saved);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createFilterBar();
    void createTable();
    void createStatusBar();
    int widthForCombo(int comboWidth) const;
    void connectControls();

    void requestRows();
    void keepRowsInView();
    void showRows(const RankingRows& rows);
    void finishRows();
    void showFailure(const QString& message);
    void showCount();
    void sortByColumn(int column, Qt::SortOrder order);
    void btnRankCsvClick();
    void finishSave(const QString& path, const QString& error);

    QWidget* m_mainWindow;
    RankingFilterBar* m_filterBar = nullptr;
    RankingTable* grdRanking = nullptr;
    QLabel* lblRankCount = nullptr;
    QLabel* lblRankStatus = nullptr;
    QPushButton* btnRankCsv = nullptr;
    QAction* actRankCopy = nullptr;
    QAction* actRankSave = nullptr;
    QAction* actRankClose = nullptr;

    RankingModel* m_model = nullptr;
    RankingWorker* m_worker = nullptr;
    std::shared_ptr<const zelkomo::ComboStore>
        m_store; // for best lines, the first list, which names the moves
    std::shared_ptr<const zelkomo::BestSearch> m_best;
    std::size_t m_bestCount = 0;
    std::shared_ptr<const zelkomo::BestSearch> m_shownBest; // the search of the best lines shown
    zelkomo::BestConstraints m_shownConstraints;            // and their constraints
    zelkomo::LineOrder m_order = zelkomo::kDefaultOrder;
    std::optional<uint32_t> m_keptLine; // the current line, found again in the new rows
    QString m_source;                   // whose lines are shown, or why there are none
    QString m_setUpNote;                // the set-up the lines are of, when not the window's
    QString m_saveFolder;
    bool m_placed = false;
    bool m_rowsDue = false; // a search for the rows stopped as the window closed
};
