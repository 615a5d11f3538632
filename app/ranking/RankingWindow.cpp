#include "app/ranking/RankingWindow.h"

#include "app/AccessibleControls.h"
#include "app/Commands.h"
#include "app/CountText.h"
#include "app/MessageBox.h"
#include "app/WindowPlace.h"
#include "app/ranking/RankingFilterBar.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"

#include "search/RankingCsv.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using zelkomo::ComboStore;

RankingWindow::RankingWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_mainWindow(mainWindow), m_model(new RankingModel(this)),
      m_worker(new RankingWorker(this)) {
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("RankingWindow"));
    setWindowTitle(QStringLiteral("ランキング"));
    setAccessibleName(QStringLiteral("ランキング"));
    if (mainWindow)
        setFont(mainWindow->font());
    setMinimumSize(360, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    createFilterBar();
    createTable();
    createStatusBar();
    actRankClose = CreateCommand(this, "actRankClose", QStringLiteral("閉じる"),
                                 {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    addAction(actRankClose);
    connectControls();
    showCount();
    // Wide enough for a combo of nine moves of five characters, so that the top rows are told apart.
    resize(widthForCombo(fontMetrics().horizontalAdvance(QStringLiteral("立ち弱斬り ")) * 9), 460);
}

/// The window's width that shows a combo of this width whole beside the other columns.
int RankingWindow::widthForCombo(int comboWidth) const {
    const QHeaderView* columns = grdRanking->horizontalHeader();
    const int rest = columns->length() - columns->sectionSize(RankingModel::ComboColumn);
    // The cell's margins, the table's frame and scroll bar, the window's margins.
    return std::max(600, rest + comboWidth + 12 + 2 * grdRanking->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
}

RankingWindow::~RankingWindow() = default;

bool RankingWindow::isUpdating() const {
    return m_worker->busy() || m_model->isKeeping();
}

void RankingWindow::createFilterBar() {
    m_filterBar = new RankingFilterBar(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_filterBar);
}

void RankingWindow::createTable() {
    grdRanking = new RankingTable(this);
    grdRanking->setObjectName(QStringLiteral("grdRanking"));
    grdRanking->setAccessibleName(QStringLiteral("ランキング表"));
    grdRanking->setModel(m_model);
    grdRanking->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRanking->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdRanking->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRanking->setTabKeyNavigation(false);
    grdRanking->setAlternatingRowColors(true);
    // A combo too long for its column loses its middle, keeping its start and its last moves; the
    // tooltip shows it whole.
    grdRanking->setTextElideMode(Qt::ElideMiddle);
    // Every row has the same height, so the view never measures the millions of rows.
    grdRanking->setRowHeight(fontMetrics().height() + 4);

    QHeaderView* columns = grdRanking->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setHighlightSections(false);
    columns->setSortIndicator(RankingModel::columnOf(m_order.key),
                              m_order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const QFontMetrics metrics = fontMetrics();
    columns->resizeSection(RankingModel::RankColumn,
                           metrics.horizontalAdvance(QStringLiteral("00000000")) + 24);
    columns->resizeSection(RankingModel::MovesColumn, metrics.horizontalAdvance(QStringLiteral("段数")) + 24);
    columns->resizeSection(RankingModel::TotalColumn,
                           metrics.horizontalAdvance(QStringLiteral("0000000.00")) + 24);
    columns->setSectionResizeMode(RankingModel::ComboColumn, QHeaderView::Stretch);

    // The table's own commands, in its context menu: Ctrl+C and Ctrl+A elsewhere stay the filter's.
    actRankCopy = CreateCommand(grdRanking, "actRankCopy", QStringLiteral("コピー(&C)"), {QKeySequence::Copy},
                                QStringLiteral("コピー"));
    actRankCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* selectAll = CreateCommand(grdRanking, "actRankSelectAll", QStringLiteral("すべて選択(&A)"),
                                    {QKeySequence::SelectAll}, QStringLiteral("すべて選択"));
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(selectAll, &QAction::triggered, grdRanking, &QAbstractItemView::selectAll);
    grdRanking->addAction(actRankCopy);
    grdRanking->addAction(selectAll);
    grdRanking->setContextMenuPolicy(Qt::ActionsContextMenu);

    static_cast<QVBoxLayout*>(layout())->addWidget(grdRanking, 1);
}

void RankingWindow::createStatusBar() {
    lblRankCount = new QLabel(this);
    lblRankCount->setObjectName(QStringLiteral("lblRankCount"));
    lblRankCount->setAccessibleName(QStringLiteral("一致した行数"));
    lblRankStatus = new QLabel(this);
    lblRankStatus->setObjectName(QStringLiteral("lblRankStatus"));
    lblRankStatus->setAccessibleName(QStringLiteral("ランキングの状態"));
    actRankSave = CreateCommand(this, "actRankSave", QStringLiteral("CSV で保存(&S)…"), {QKeySequence::Save},
                                QStringLiteral("一致した行を、この順に CSV ファイルへ保存します"));
    addAction(actRankSave);
    btnRankCsv = new QPushButton(actRankSave->text(), this);
    btnRankCsv->setObjectName(QStringLiteral("btnRankCsv"));
    btnRankCsv->setAccessibleName(QStringLiteral("CSV で保存"));
    btnRankCsv->setAutoDefault(false);
    BindButton(btnRankCsv, actRankSave);

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblRankCount);
    bar->addSpacing(12);
    bar->addWidget(lblRankStatus, 1);
    bar->addWidget(btnRankCsv);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void RankingWindow::connectControls() {
    connect(m_filterBar, &RankingFilterBar::changed, this, &RankingWindow::requestRows);
    connect(grdRanking->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &RankingWindow::sortByColumn);
    connect(actRankCopy, &QAction::triggered, this, &RankingWindow::copySelectedRows);
    connect(actRankSave, &QAction::triggered, this, &RankingWindow::btnRankCsvClick);
    connect(actRankClose, &QAction::triggered, this, &QWidget::close);
    connect(m_worker, &RankingWorker::rowsReady, this, &RankingWindow::showRows);
    connect(m_worker, &RankingWorker::rowsFailed, this, &RankingWindow::showFailure);
    connect(m_worker, &RankingWorker::csvSaved, this, &RankingWindow::finishSave);
}

void RankingWindow::showAndRaise() {
    if (!m_placed && m_mainWindow) {
        // Wider where the top rows need it, as far as the screen has room.
        m_placed = true;
        int widest = 0;
        for (int row = 0; row < std::min(m_model->rowCount(), 200) && m_model->hasRow(row); ++row)
            widest = std::max(widest, grdRanking->fontMetrics().horizontalAdvance(
                                          m_model->index(row, RankingModel::ComboColumn).data().toString()));
        resize(std::max(width(), widthForCombo(widest)), height());
        PlaceBeside(*this, *m_mainWindow);
    }
    show();
    raise();
    activateWindow();
    grdRanking->setFocus();
}

void RankingWindow::closeEvent(QCloseEvent* event) {
    // A search for best lines is for the window: it stops as the window closes, and starts again
    // when the window shows.
    m_rowsDue = m_worker->stopSearch() || m_rowsDue;
    QWidget::closeEvent(event);
}

void RankingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(m_rowsDue, false))
        requestRows();
}

void RankingWindow::setStore(std::shared_ptr<const ComboStore> store, const QString& source) {
    m_source = source;
    m_best.reset();
    m_store = std::move(store);
    m_keptLine.reset();
    m_filterBar->setMoves(m_store.get());
    requestRows();
}

void RankingWindow::setBestLines(std::shared_ptr<const zelkomo::BestSearch> search,
                                 const zelkomo::BestLines& lines, std::size_t count) {
    m_best = std::move(search);
    m_bestCount = count;
    m_store = lines.store;
    m_keptLine.reset();
    m_worker->keepBest(m_best, count, lines);
    m_filterBar->setMoves(m_store.get());
    requestRows();
}

void RankingWindow::clearStore(const QString& why) {
    setStore(nullptr, why);
}

void RankingWindow::setSetUpNote(const QString& note) {
    const bool shown = m_store && !isUpdating() && lblRankStatus->text() == m_setUpNote;
    m_setUpNote = note;
    if (shown)
        lblRankStatus->setText(note);
}

void RankingWindow::showRun(const SearchRun::Outcome& outcome) {
    using Reason = SearchRun::StopReason;
    // The rows of a search stopped before its end say so.
    const bool cancelled = outcome.reason == Reason::User || outcome.reason == Reason::Close;
    if (outcome.store)
        setStore(outcome.store, outcome.reason == Reason::StoreFull ? QStringLiteral("上限で打ち切った検索")
                                : cancelled ? QStringLiteral("キャンセルされた検索")
                                            : QString());
    else if (outcome.reason != Reason::Failure && outcome.best.status == zelkomo::BestStatus::Found)
        setBestLines(outcome.bestSearch, outcome.best, outcome.bestCount);
    else if (cancelled)
        clearStore(QStringLiteral("検索がキャンセルされたため、累計の上位の行はありません"));
}

void RankingWindow::sortByColumn(int column, Qt::SortOrder order) {
    m_order = RankingModel::orderOf(column, order);
    requestRows();
}

void RankingWindow::requestRows() {
    if (!m_store) {
        m_worker->cancel();
        grdRanking->release();
        m_model->clear();
        showCount();
        return;
    }
    const zelkomo::LineFilter filter = m_filterBar->filter();
    const QModelIndex current = grdRanking->currentIndex();
    // A request while the last is under way keeps the line found before it.
    const bool currentThere = current.isValid() && !m_model->isKeeping() && m_model->hasRow(current.row());
    if (!m_best) {
        if (currentThere && m_model->store() == m_store)
            m_keptLine = m_model->lineAt(current.row());
        lblRankStatus->setText(QStringLiteral("並べ替えています…"));
        keepRowsInView();
        m_worker->request(m_store, m_order, filter);
        return;
    }
    // The parts but the text become constraints of the search, by the moves' names.
    zelkomo::BestConstraints constraints;
    if (filter.moves > 0)
        constraints.minMoves = constraints.maxMoves = filter.moves;
    if (filter.move >= 0)
        constraints.required.push_back(m_store->moveName(static_cast<std::size_t>(filter.move)));
    for (const int move : filter.excluded)
        constraints.excluded.push_back(m_store->moveName(static_cast<std::size_t>(move)));
    constraints.maxRepeats = filter.maxRepeats;
    const bool sameLines = m_model->store() && m_shownBest == m_best && constraints == m_shownConstraints;
    if (currentThere && sameLines)
        m_keptLine = m_model->lineAt(current.row());
    else if (!sameLines)
        m_keptLine.reset();
    lblRankStatus->setText(sameLines ? QStringLiteral("並べ替えています…")
                                     : QStringLiteral("上位の行を探しています…"));
    keepRowsInView();
    zelkomo::LineFilter text;
    text.text = filter.text;
    m_worker->requestBest(m_best, m_bestCount, std::move(constraints), m_order, std::move(text));
}

/// The rows in view stay on screen while the next are made; the others let their memory go, for a
/// sort of many rows needs room of its own. Until the rows come the table neither scrolls nor
/// selects, and what needs every row (a copy, a save) waits.
void RankingWindow::keepRowsInView() {
    if (!m_model->store() || m_model->isKeeping())
        return;
    m_model->keepOnly(grdRanking->topRow(), grdRanking->rowsInView() + 1);
    grdRanking->hold();
    actRankCopy->setEnabled(false);
    actRankSave->setEnabled(false);
}

void RankingWindow::showRows(const RankingRows& rows) {
    m_shownConstraints = rows.constraints;
    m_shownBest = rows.best;
    grdRanking->release();
    m_model->setRows(rows.store, rows.shown, rows.ranks);
    finishRows();
}

/// Once the rows are in the view: the current line where it went, the count, and the news.
void RankingWindow::finishRows() {
    const int row = m_keptLine ? m_model->rowOfLine(*m_keptLine) : -1;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, RankingModel::ComboColumn);
        grdRanking->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        grdRanking->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else {
        grdRanking->scrollToTop();
    }
    // A move both asked for and left out leaves nothing, which is worth a word.
    const zelkomo::LineFilter filter = m_filterBar->filter();
    const bool contradicts = filter.move >= 0 && std::ranges::count(filter.excluded, filter.move) > 0;
    lblRankStatus->setText(
        contradicts ? QStringLiteral("「技」の技が「除外する技」にも選ばれているため、一致する行はありません")
                    : m_setUpNote);
    showCount();
    actRankCopy->setEnabled(true);
    emit rowsShown();
}

void RankingWindow::showFailure(const QString& message) {
    // The rows before it are gone: the table is left empty, with the lines still named.
    grdRanking->release();
    if (m_model->isKeeping())
        m_model->setRows(m_model->store(), nullptr, nullptr);
    showCount();
    actRankCopy->setEnabled(true);
    lblRankStatus->setText(QStringLiteral("並べ替えられませんでした"));
    ShowMessageBox(this, MessageBoxKind::Error, message);
}

void RankingWindow::showCount() {
    if (!m_store) {
        SetAnnouncedText(lblRankCount, QStringLiteral("一致: 0 行"));
        lblRankStatus->setText(m_source.isEmpty()
                                   ? QStringLiteral("検索が終わると、見つかったコンボがここに並びます")
                                   : m_source);
    } else if (!m_best) {
        SetAnnouncedText(lblRankCount,
                         QStringLiteral("一致: %1 / %2%3 行")
                             .arg(GroupedCount(static_cast<qulonglong>(m_model->rowCount())),
                                  m_source.isEmpty() ? QString() : m_source + QStringLiteral("の "),
                                  GroupedCount(static_cast<qulonglong>(m_store->size()))));
    } else {
        // What the list holds: the best lines of all, or of the lines that pass the filter.
        const ComboStore* held = m_model->store() ? m_model->store().get() : m_store.get();
        const QString all = QString::fromStdString(m_best->lineCount().groupedText());
        const QString best = m_shownConstraints == zelkomo::BestConstraints()
                                 ? QStringLiteral("上位 %1 行 / 全 %2 行")
                                 : QStringLiteral("条件に合う上位 %1 行 / 全 %2 行");
        QString text = best.arg(GroupedCount(static_cast<qulonglong>(held->rowCount())), all);
        if (!m_filterBar->filter().text.empty())
            text = QStringLiteral("一致: %1 / ")
                       .arg(GroupedCount(static_cast<qulonglong>(m_model->rowCount()))) +
                   text;
        SetAnnouncedText(lblRankCount, text);
    }
    actRankSave->setEnabled(m_model->rowCount() > 0 && !m_worker->saving() && !m_model->isKeeping());
}
