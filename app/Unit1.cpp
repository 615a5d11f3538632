#include "app/Unit1.h"

#include "app/CommandLine.h"
#include "app/ErrorGuard.h"
#include "app/FaultText.h"
#include "app/MessageBox.h"
#include "app/ProForm.h"
#include "app/ShiftJisText.h"
#include "app/lists/CompactItemDelegate.h"
#include "app/lists/DataLineModel.h"
#include "app/lists/DataLines.h"
#include "app/lists/MoveCheckModel.h"
#include "app/ranking/RankingWindow.h"
#include "app/rules/RulesControl.h"
#include "app/run/ResultPane.h"
#include "app/run/SearchProgressBar.h"
#include "app/run/SearchRun.h"
#include "app/tablecheck/TableCheckWindow.h"

#include "data/ComboRules.h"
#include "data/Failure.h"
#include "data/FileRead.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/MoveTableFolder.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"
#include "search/BestSearch.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"
#include "search/LineCount.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace zelkomo;

TMainForm::TMainForm(const std::string& programDir, QWidget* parent)
    : QWidget(parent), m_programDir(programDir) {
    buildWindow();
    createCommands();
    createToolBar();
    createCharacterBox();
    createPages();
    m_run = new SearchRun(*this, SelBoxes, MoveBoxes, *m_moveListModel, *cmbHit1, *memResult);
    m_ranking = new RankingWindow(this);
    // The main window's commands work from the ranking window too; cancel is not among them, since
    // Esc closes the ranking window there.
    m_ranking->addActions({actExec, actExit, actRanking, actProperty});
    m_checkWindow = new TableCheckWindow(this);
    m_checkWindow->addCommandButton("btnCheckRules", QStringLiteral("つながり表(&L)…"),
                                    m_rules->showCommand());
    connectHandlers();
    showLineCount();
    FormCreate();
    m_proForm = new ProForm(this);
    placeOnScreen();
}

TMainForm::~TMainForm() = default;

void TMainForm::connectHandlers() {
    // Every handler runs under the guard, so no failure reaches Qt.
    // A failure at a line of the table offers the table check at that line.
    const auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] {
            RunGuarded(
                this, [this, handler] { (this->*handler)(); }, openCheckAt());
        };
    };
    // A disabled command does nothing, from its button or its shortcut: F5 while a search runs.
    connect(actExit, &QAction::triggered, this, guarded(&TMainForm::btnExitClick));
    connect(actExec, &QAction::triggered, this, guarded(&TMainForm::btnExecClick));
    connect(actCancel, &QAction::triggered, this, guarded(&TMainForm::btnCancelClick));
    connect(actProperty, &QAction::triggered, this, guarded(&TMainForm::btnPropertyClick));
    connect(actRanking, &QAction::triggered, this, guarded(&TMainForm::btnRankingClick));
    connect(actCheck, &QAction::triggered, this, guarded(&TMainForm::btnCheckClick));
    connect(actOpenSetup, &QAction::triggered, this, guarded(&TMainForm::btnOpenSetupClick));
    connect(actSaveSetup, &QAction::triggered, this, guarded(&TMainForm::btnSaveSetupClick));
    connect(actAbout, &QAction::triggered, this, guarded(&TMainForm::btnAboutClick));
    connect(actNextPage, &QAction::triggered, this, [this] { turnPage(1); });
    connect(actPreviousPage, &QAction::triggered, this, [this] { turnPage(-1); });
    connect(actCheckAll, &QAction::triggered, m_candidateModel,
            [this] { m_candidateModel->setAllChecked(true); });
    connect(actUncheckAll, &QAction::triggered, m_candidateModel,
            [this] { m_candidateModel->setAllChecked(false); });
    connect(actToggleCandidates, &QAction::triggered, this, &TMainForm::toggleSelectedCandidates);
    connect(actCheckUsable, &QAction::triggered, this, &TMainForm::checkUsableCandidates);
    connect(clbWaza, &QListView::customContextMenuRequested, this, &TMainForm::clbWazaContextMenu);
    // Only the user's choice counts, never an index the code sets.
    connect(cmbChr, &QComboBox::activated, this, guarded(&TMainForm::cmbChrChange));
    for (QComboBox* box : cmbSel) {
        connect(box, &QComboBox::activated, this,
                [this, box] { RunGuarded(this, [this, box] { cmbSel1Change(box); }); });
    }
    connect(m_run, &SearchRun::started, this, &TMainForm::runStarted);
    connect(m_run, &SearchRun::progressShown, this, &TMainForm::showProgress);
    connect(m_run, &SearchRun::bestProgressShown, prbSearch, &SearchProgressBar::showProgress);
    // The ranking takes the best lines the moment they are found, under the guard: it decodes the
    // moves of their store.
    connect(m_run, &SearchRun::bestLinesFound, this,
            [this](std::shared_ptr<const BestSearch> search, const BestLines& lines, std::size_t count) {
                RunGuarded(this, [&] { m_ranking->setBestLines(std::move(search), lines, count); });
            });
    connect(m_run, &SearchRun::finished, this, &TMainForm::runFinished);
    // The count of lines follows every part of the set-up it depends on.
    for (QComboBox* box : cmbSel)
        connect(box, &QComboBox::currentIndexChanged, this, &TMainForm::showLineCount);
    for (QComboBox* box : cmbP)
        connect(box, &QComboBox::currentIndexChanged, this, &TMainForm::showLineCount);
    connect(m_candidateModel, &QAbstractItemModel::dataChanged, this, &TMainForm::showLineCount);
    connect(m_candidateModel, &QAbstractItemModel::modelReset, this, &TMainForm::showLineCount);
    connect(cmbHit1, &QComboBox::currentIndexChanged, this, &TMainForm::noteSetUpChange);
    connect(m_rules, &RulesControl::changed, this, [this] {
        showLineCount();
        showTableCheck();
    });
}

void TMainForm::FormCreate() {
    // Each step runs under the guard; a failure shows its box and skips the steps after it.
    const bool settingsRead =
        RunGuarded(this, [this] { ProgramDir = JoinPath(m_programDir, ""); }) && RunGuarded(this, [this] {
            IniFileName = JoinPath(ProgramDir, "zelkomo.ini");
            // A file over its limit, or one whose path the system cannot take, is ignored like a
            // missing one, and the user told.
            const SettingsFileState state = ReadCorrectionSettings();
            if (state == SettingsFileState::TooLarge)
                ShowMessageBox(
                    this, MessageBoxKind::Plain,
                    QString::fromStdString(SettingsFileIgnoredMessage(IniFileName, kIniFileLimit)));
            else if (state == SettingsFileState::PathTooLong)
                ShowMessageBox(this, MessageBoxKind::Plain,
                               QString::fromStdString(SettingsPathTooLongMessage(IniFileName)));
        });
    // What the file gave, also when a value of it stopped the reading.
    m_fileSettings = CorrectionSettings;
    if (settingsRead)
        RunGuarded(this, [this] { fillCharacterList(); });
}

/// The tables let go of the rows; the controls themselves stay the window's until it goes.
void TMainForm::FormClose() {
    SelBoxes.fill(nullptr);
    MoveBoxes.fill(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (m_run->isRunning()) {
        // The run is inside a progress report or waits for its best lines: end it, and close once
        // it has ended.
        m_run->stop(SearchRun::StopReason::Close);
        event->ignore();
        return;
    }
    FormClose();
    m_tableLoad.abandon(); // a closed window takes no table
    m_ranking->close();
    event->accept();
}

void TMainForm::clbWazaContextMenu(const QPoint& at) {
    const QModelIndex row = clbWaza->indexAt(at);
    // The table check opens at the line the menu was opened on.
    m_checkLine = row.isValid() ? static_cast<std::size_t>(row.row()) + 1 : 0;
    QMenu menu(clbWaza);
    menu.addAction(actCheckAll);
    menu.addAction(actUncheckAll);
    menu.addAction(actCheckUsable);
    menu.addSeparator();
    menu.addAction(actCheck);
    menu.exec(clbWaza->viewport()->mapToGlobal(at));
    m_checkLine = 0;
}

/// Space ticks every selected row when the current one is not ticked, and clears them when it is.
void TMainForm::toggleSelectedCandidates() {
    std::vector<int> rows;
    for (const QModelIndex& index : clbWaza->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    const QModelIndex current = clbWaza->currentIndex();
    if (rows.empty() && current.isValid())
        rows.push_back(current.row());
    if (rows.empty())
        return;
    const int lead = current.isValid() ? current.row() : rows.front();
    const bool ticked = m_candidateModel->index(lead).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    m_candidateModel->setChecked(rows, !ticked);
}

void TMainForm::turnPage(int step) {
    const int pages = ptbMain->count();
    ptbMain->setCurrentIndex((ptbMain->currentIndex() + step + pages) % pages);
}

/// The window at its own position (201, 107), moved just as far as it takes to be wholly within the
/// screen's free area, whatever the scale; at its top left when it is larger than that.
void TMainForm::placeOnScreen() {
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect area = shown->availableGeometry();
    // The frame is not known before the window is shown; a title bar and borders of about this much.
    const QMargins frame(4, 30, 4, 4);
    move(PlaceWithin(area, QRect(QPoint(201, 107), size().grownBy(frame))));
}

void TMainForm::cmbSel1Change(QComboBox* sender) {
    const int row = sender->property("Tag").toInt();
    cmbP.at(static_cast<std::size_t>(row - 1))->setEnabled(sender->currentIndex() == ModeFixed);
}

void TMainForm::btnExecClick() {
    const std::vector<int> checked = m_candidateModel->checkedRows();
    if (checked.size() > static_cast<std::size_t>(kWazaTableSize)) {
        ShowMessageBox(this, MessageBoxKind::Plain,
                       QStringLiteral("候補技は %1 個まで選べます（いま %2 個が選ばれています）")
                           .arg(kWazaTableSize)
                           .arg(checked.size()));
        return;
    }
    // Gathered into the run's inputs, not the search: a line that fails to convert leaves the
    // candidate table and the window as they were.
    RunInputs run;
    run.candidates.reserve(checked.size());
    for (int row : checked)
        run.candidates.push_back(
            MakeWazaTableRec(m_candidateModel->rawLine(row), m_candidateModel->siteOf(row)));
    run.settings = CorrectionSettings;
    run.method = m_method;
    run.storeLimit = m_storeLimit;
    run.rules = m_rules->inForce();

    ptbMain->setCurrentWidget(TabSheet3);
    memResult->clearLines();
    m_run->start(run);
}

void TMainForm::btnExitClick() {
    close();
}

void TMainForm::btnCancelClick() {
    m_run->stop(SearchRun::StopReason::User);
}

void TMainForm::btnPropertyClick() {
    // The rates of a run are taken when it starts; the dialog never opens in the middle of one.
    if (m_run->isRunning())
        return;
    m_proForm->setValues(CorrectionSettings, m_method);
    m_proForm->setFileRates(m_fileSettings);
    if (m_proForm->exec() != QDialog::Accepted)
        return;
    const ProForm::Values values = m_proForm->values();
    setRates(values.rates);
    m_method = values.method;
}

void TMainForm::setRates(const CorrectionSettingsRec& rates) {
    CorrectionSettings = rates;
}

void TMainForm::btnAboutClick() {
    ShowMessageBox(this, MessageBoxKind::About,
                   QStringLiteral("Zelkomo %1\n対戦格闘ゲームのコンボダメージ計算ツール\n\n"
                                  "MIT ライセンスのフリーソフトウェアです。\n\n"
                                  "データフォルダー: %2\nQt %3")
                       .arg(CommandLine::version(), QString::fromStdString(DisplayPath(ProgramDir)),
                            QString::fromLatin1(qVersion())));
}

void TMainForm::btnRankingClick() {
    m_ranking->showAndRaise();
}

/// The tool bar and the labels of a run, and the last run's lines out of the ranking, so that the
/// run can free them aside.
void TMainForm::runStarted(int candidates) {
    setRunning(true);
    lblInfo1->setText(QStringLiteral("技数:") + QString::number(candidates));
    lblInfo3->setText(QStringLiteral("----"));
    m_ranking->clearStore();
    rememberRunSetUp();
}

/// The hourglass on while a run is active, and the commands as a run wants them.
void TMainForm::setRunning(bool running) {
    m_searching = running;
    showCommandStates();
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

/// The window as after a run: the tool bar and labels, the ranking of a store, a failure's box.
void TMainForm::runFinished(const SearchRun::Outcome& outcome) {
    // First, so that nothing below can keep the window open.
    if (outcome.reason == SearchRun::StopReason::Close)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    prbSearch->clear();
    lblInfo1->setText(QString());
    lblInfo2->setText(QString());
    lblInfo3->setText(QString());
    setRunning(false);
    // Under the guard: the ranking decodes the store's moves.
    if (outcome.store)
        RunGuarded(this, [&] { m_ranking->showRun(outcome); });
    else if (outcome.reason == SearchRun::StopReason::Failure)
        m_ranking->clearStore(); // best lines found before the failure are not the run's
    else if (outcome.best.status != BestStatus::Found)
        m_ranking->showRun(outcome); // says why there are no best lines; found ones are shown already
    if (!outcome.failure.isEmpty()) {
        ShowFailureBox(this, outcome.failure, openCheckAt());
        return;
    }
    memResult->setFocus(); // not the character list, where an arrow key would reload the character
}

void TMainForm::showProgress(int position, int candidate, const SearchRun::Progress& progress) {
    lblInfo2->setText(QString::number(position));
    lblInfo3->setText(QString::number(candidate));
    prbSearch->showProgress(progress);
}

void TMainForm::setResultCapacity(int lines) {
    memResult->setCapacity(lines);
}

void TMainForm::setStoreLimit(std::size_t lines) {
    m_storeLimit = lines;
    showLineCount();
}

void TMainForm::showLineCount() {
    noteSetUpChange();
    std::array<int, kPositionCount> modes{};
    for (std::size_t p = 0; p < kPositionCount; ++p)
        modes[p] = cmbSel[p]->currentIndex();
    // Under the rules the count needs the moves by name: the candidates ticked and the fixed moves.
    const std::shared_ptr<const ComboRules> rules = m_rules->inForce();
    LineCount lines;
    if (rules) {
        std::vector<std::string> candidates;
        for (int row : m_candidateModel->checkedRows())
            candidates.push_back(MoveName(m_candidateModel->rawLine(row)));
        std::array<std::string, kPositionCount> fixed;
        for (std::size_t p = 0; p < kPositionCount; ++p) {
            if (const int row = cmbP[p]->currentIndex(); row >= 0)
                fixed[p] = MoveName(m_moveListModel->rawLine(row));
        }
        lines = RuledLineCount(modes, candidates, fixed, rules.get());
    } else {
        lines = ExactLineCount(modes, m_candidateModel->checkedCount());
    }
    const QLocale numbers(QLocale::English);
    // A break may come after each comma, so that a count past the label's width goes on below.
    QString text = QString::fromStdString(lines.groupedText());
    text.replace(QLatin1Char(','), QStringLiteral(",\u200B"));
    lblLineCount->setText(text + QStringLiteral(" 行") +
                          (rules ? QStringLiteral("\nつながり表どおり") : QString()));
    const QString limit = numbers.toString(static_cast<qulonglong>(m_storeLimit));
    const QString setUp =
        rules ? QStringLiteral("この設定でつながり表どおりに") : QStringLiteral("この設定で");
    const QString tip =
        lines <= LineCount(m_storeLimit)
            ? QStringLiteral("%1検索すると %2 行になります。すべての行がランキングに入ります（上限 %3 行）")
                  .arg(setUp, QString::fromStdString(lines.groupedText()), limit)
            : QStringLiteral("%1検索すると %2 行になり、ランキングの上限 %3 行を超えます。"
                             "ランキングには累計の上位 %4 行が入ります")
                  .arg(setUp, QString::fromStdString(lines.groupedText()), limit,
                       numbers.toString(
                           static_cast<qulonglong>(std::min(SearchRun::kBestLineCount, m_storeLimit))));
    lblLineCount->setToolTip(tip);
    lblLineCount->setAccessibleDescription(tip);
}
