#include "app/Unit1.h"

#include "app/ErrorGuard.h"
#include "app/MessageBox.h"
#include "app/ProForm.h"
#include "app/ShiftJisText.h"
#include "app/lists/CompactItemDelegate.h"
#include "app/lists/DataLineModel.h"
#include "app/lists/DataLines.h"
#include "app/lists/MoveCheckModel.h"
#include "app/ranking/RankingWindow.h"
#include "app/run/ResultPane.h"
#include "app/run/SearchProgressBar.h"
#include "app/run/SearchRun.h"

#include "data/Failure.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace zelkomo;

namespace {

/// What the popup of a drop-down adds around its list: its frame and margins.
int popupFrame(const QAbstractItemView* list) {
    const auto* container = qobject_cast<const QFrame*>(list->parentWidget());
    if (!container)
        return 0;
    const QMargins margins = container->layout() ? container->layout()->contentsMargins() : QMargins();
    return 2 * container->frameWidth() + margins.left() + margins.right();
}

} // namespace

TMainForm::TMainForm(const std::string& programDir, QWidget* parent)
    : QWidget(parent), m_programDir(programDir) {
    setupWindow();
    createCommands();
    createToolBar();
    createCharacterBox();
    createPages();
    m_run = new SearchRun(*this, SelBoxes, MoveBoxes, *m_moveListModel, *memResult);
    m_ranking = new RankingWindow(this);
    // The main window's commands work from the ranking window too; cancel is not among them, since
    // Esc closes the ranking window there.
    m_ranking->addActions({actExec, actExit, actRanking, actProperty});
    connectHandlers();
    FormCreate();
    m_proForm = new ProForm(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::connectHandlers() {
    // Every handler runs under the guard, so no failure reaches Qt.
    const auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    // A disabled command does nothing, from its button or its shortcut: F5 while a search runs.
    connect(actExit, &QAction::triggered, this, guarded(&TMainForm::btnExitClick));
    connect(actExec, &QAction::triggered, this, guarded(&TMainForm::btnExecClick));
    connect(actCancel, &QAction::triggered, this, guarded(&TMainForm::btnCancelClick));
    connect(actProperty, &QAction::triggered, this, guarded(&TMainForm::btnPropertyClick));
    connect(actRanking, &QAction::triggered, this, guarded(&TMainForm::btnRankingClick));
    // Only the user's choice counts, never an index the code sets.
    connect(cmbChr, &QComboBox::activated, this, guarded(&TMainForm::cmbChrChange));
    for (QComboBox* box : cmbSel) {
        connect(box, &QComboBox::activated, this,
                [this, box] { RunGuarded(this, [this, box] { cmbSel1Change(box); }); });
    }
    connect(m_run, &SearchRun::progressShown, this, &TMainForm::showProgress);
    // The end of a run runs under the guard too: it decodes the store's moves for the ranking.
    connect(m_run, &SearchRun::finished, this,
            [this](const std::shared_ptr<const ComboStore>& store, SearchRun::StopReason reason) {
                RunGuarded(this, [&] { runFinished(*store, reason); });
                RunGuarded(this, [&] { m_ranking->setStore(store); });
            });
}

void TMainForm::FormCreate() {
    // Each step runs under the guard; a failure shows its box and skips the steps after it.
    RunGuarded(this, [this] { ProgramDir = JoinPath(m_programDir, ""); }) &&
        RunGuarded(this,
                   [this] {
                       IniFileName = JoinPath(ProgramDir, "zelkomo.ini");
                       // A file over its limit is ignored like an unreadable one, and the user told.
                       if (ReadCorrectionSettings() == SettingsFileState::TooLarge)
                           ShowMessageBox(this, MessageBoxKind::Plain,
                                          QString::fromStdString(
                                              SettingsFileIgnoredMessage(IniFileName, kIniFileLimit)));
                   }) &&
        RunGuarded(this, [this] { fillCharacterList(); });
}

void TMainForm::fillCharacterList() {
    // A model over the lines, not one item each: a list of a million characters fills at once.
    auto* characters = new DataLineModel(cmbChr);
    characters->setLines(LoadDataLines(JoinPath(ProgramDir, "chr.txt")));
    cmbChr->setModel(characters);
    cmbChr->setCurrentIndex(-1);
}

void TMainForm::FormClose() {
    SelBoxes.fill(nullptr);
    MoveBoxes.fill(nullptr);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (m_run->isRunning()) {
        // The run is inside a progress report: end it, and close once it has unwound.
        m_run->stop(SearchRun::StopReason::Close);
        event->ignore();
        return;
    }
    FormClose();
    m_ranking->close();
    event->accept();
}

void TMainForm::cmbChrChange() {
    const QByteArray line = cmbChr->currentData().toByteArray();
    const std::string key = CharacterKey(std::string_view(line.constData(), line.size()));
    if (!MoveTableExists(key)) {
        ShowMessageBox(this, MessageBoxKind::Plain, QStringLiteral("技表データファイルが見つかりません"));
        return;
    }
    // Read first, so that an unreadable table leaves the lists as they were.
    std::shared_ptr<const DataLines> lines = LoadDataLinesAside(MoveTablePath(key));
    fitListsToLines(ShownColumns(lines->widestBytes));
    m_candidateModel->setLines(lines);
    m_moveListModel->setLines(std::move(lines));
    for (QComboBox* box : cmbP)
        box->setCurrentIndex(-1);
    for (QComboBox* box : cmbSel)
        box->setCurrentIndex(ModeNone);
    for (QComboBox* box : cmbP)
        box->setEnabled(false);
}

void TMainForm::fitListsToLines(int columns) {
    if (auto* delegate = qobject_cast<CompactItemDelegate*>(clbWaza->itemDelegate()))
        delegate->setTextColumns(columns);
    for (QComboBox* box : cmbP) {
        if (auto* delegate = qobject_cast<CompactItemDelegate*>(box->itemDelegate()))
            delegate->setTextColumns(columns);
        // The drop-down opens as wide as the longest line, not just as wide as the box, and never
        // wider than the screen.
        QAbstractItemView* list = box->view();
        const int chrome =
            2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        const int wanted = columns * fontMetrics().horizontalAdvance(QLatin1Char(' ')) + chrome;
        list->setMinimumWidth(std::min(wanted, screen()->availableGeometry().width() - popupFrame(list)));
    }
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
    // Gathered into the run's setup, not the search: a line that fails to convert leaves the
    // candidate table and the window as they were.
    RunSetup run;
    run.candidates.reserve(checked.size());
    for (int row : checked)
        run.candidates.push_back(MakeWazaTableRec(m_candidateModel->rawLine(row)));

    ptbMain->setCurrentWidget(TabSheet3);
    memResult->clearLines();
    RunSearch(std::move(run));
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
    if (m_proForm->exec() != QDialog::Accepted)
        return;
    const ProForm::Values values = m_proForm->values();
    CorrectionSettings = values.rates;
    m_method = values.method;
}

void TMainForm::btnRankingClick() {
    m_ranking->showAndRaise();
}

void TMainForm::RunSearch(RunSetup run) {
    setRunning(true);
    // Only the buttons and the cursor come back here, however the handler ends: the guard's
    // destructor may not throw. The rest of the end of a run is the walk's last step (runFinished).
    const auto restore = qScopeGuard([this] { setRunning(false); });
    const QString count = QString::number(run.candidates.size());
    lblInfo1->setText(QStringLiteral("技数:") + count);
    lblInfo3->setText(QStringLiteral("----"));
    m_ranking->clearStore(); // the last run's lines go, so that open() can free them aside
    m_run->open();
    QCoreApplication::processEvents(); // paints the new states; a cancel now ends the run at once
    memResult->appendLine(QStringLiteral("検索する技数:") + count);
    // The hit state is read now, after the events; the properties dialog cannot open before the run ends.
    run.rates = PositionRatesFor(cmbHit1->currentIndex(), CorrectionSettings);
    run.method = m_method;
    run.storeLimit = m_storeLimit;
    m_run->begin(run);
    m_run->walk();
    memResult->setFocus(); // not the character list, where an arrow key would reload the character
}

/// The search and properties commands disabled, cancel enabled and the hourglass on while a run is
/// active, and back when it ends: the one place of their enabled state. Nothing here throws: it
/// runs in the guard of RunSearch.
void TMainForm::setRunning(bool running) {
    actExec->setEnabled(!running);
    actProperty->setEnabled(!running);
    actCancel->setEnabled(running);
    if (running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

/// The closing lines, unless a failure ended the run, and the tool bar as after a run.
void TMainForm::runFinished(const ComboStore& store, SearchRun::StopReason reason) {
    // First, so that a failure below cannot keep the window open.
    if (reason == SearchRun::StopReason::Close)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    if (reason != SearchRun::StopReason::Failure)
        writeClosingLines(store, reason);
    prbSearch->clear();
    lblInfo1->setText(QString());
    lblInfo2->setText(QString());
    lblInfo3->setText(QString());
}

void TMainForm::writeClosingLines(const ComboStore& store, SearchRun::StopReason reason) {
    const QLocale numbers(QLocale::English);           // 12,356,631
    const int shownLines = memResult->lineCount() - 1; // the header is not a combo line
    QString closing;
    if (reason == SearchRun::StopReason::StoreFull) {
        closing = QStringLiteral("ランキングの上限 %1 行に達したため、検索を打ち切りました")
                      .arg(numbers.toString(static_cast<qulonglong>(store.limit())));
    } else {
        closing = reason == SearchRun::StopReason::None ? QStringLiteral("終了")
                                                        : QStringLiteral("キャンセルされました");
    }
    if (m_run->paneOverflowed()) {
        closing +=
            QStringLiteral("（%1 行が見つかりました。結果欄には最初の %2 行を表示しています。"
                           "すべての行はランキングにあります）")
                .arg(numbers.toString(static_cast<qulonglong>(store.size())), numbers.toString(shownLines));
    }
    memResult->appendLine(QString());
    memResult->appendLine(closing);
    memResult->flush();
}

void TMainForm::showProgress(int position, int candidate, const SearchRun::Progress& progress) {
    lblInfo2->setText(QString::number(position));
    lblInfo3->setText(QString::number(candidate));
    prbSearch->showProgress(progress);
}

void TMainForm::setResultCapacity(int lines) {
    memResult->setCapacity(lines);
}
