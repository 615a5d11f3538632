#include "Unit1.h"

#include "AccessibleControls.h"
#include "CompactItemDelegate.h"
#include "ErrorGuard.h"
#include "Glyphs.h"
#include "MessageBox.h"
#include "MoveCheckModel.h"
#include "MoveLineModel.h"
#include "MoveLines.h"
#include "ProForm.h"
#include "RankingWindow.h"
#include "ResultPane.h"
#include "SearchRun.h"
#include "ShiftJisText.h"
#include "WindowFont.h"

#include "data/Failure.h"
#include "data/IniFile.h"
#include "data/MoveData.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"
#include "search/ComboStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace zelkomo;

namespace {

constexpr int kProgressSteps = 1000;

/// "1:05" for minutes and seconds, "1:02:05" past an hour.
QString durationText(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

const char* const kRowCaptions[kPositionCount] = {
    "始動技", "１発目", "２発目", "３発目", "４発目", "５発目", "６発目", "７発目", "８発目",
};

QStringList modeItems() {
    return {QStringLiteral("（なし）"), QStringLiteral("固定技から"), QStringLiteral("候補技から")};
}

QStringList hitStateItems() {
    return {QStringLiteral("ノーマル"), QStringLiteral("カウンター"), QStringLiteral("硬化カウンター")};
}

/// A tool-bar label that shows search progress; a screen reader hears its caption with what it shows.
QLabel* createProgressLabel(QWidget* parent, const char* name, const QString& caption, QPoint place,
                            int width) {
    auto* label = new QLabel(parent);
    SetAccessibleCaption(label, caption);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(QStringLiteral("    "));
    label->move(place);
    label->adjustSize();
    label->resize(width, label->height());
    return label;
}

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
    createToolBar();
    createCharacterBox();
    createPages();
    m_run = new SearchRun(*this, SelBoxes, MoveBoxes, *m_moveListModel, *memResult);
    m_ranking = new RankingWindow(this);
    connectHandlers();
    createShortcuts();
    FormCreate();
    m_proForm = new ProForm(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::setupWindow() {
    InstallAccessibleControls();
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(GlyphIcon(QStringLiteral(":/glyphs/exec.svg")));
    setFont(WindowFont());
    setFixedSize(449, 407);
    move(201, 107);
    m_moveListModel = new MoveLineModel(this);
    m_candidateModel = new MoveCheckModel(this);
}

void TMainForm::createToolBar() {
    Panel1 = new QFrame(this);
    SetAccessibleRole(Panel1, QAccessible::ToolBar);
    Panel1->setAccessibleName(QStringLiteral("ツールバー"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, width(), 29);

    btnExit = createToolButton("btnExit", {8, 2, 33, 25}, QStringLiteral(":/glyphs/exit.svg"));
    btnExit->setToolTip(QStringLiteral("終了"));
    btnExit->setAccessibleName(QStringLiteral("終了"));
    btnExec = createToolButton("btnExec", {56, 2, 81, 25}, QStringLiteral(":/glyphs/exec.svg"));
    btnExec->setText(QStringLiteral("検索実行"));
    btnExec->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnExec->setAccessibleName(QStringLiteral("検索実行"));
    btnCancel = createToolButton("btnCancel", {138, 2, 23, 25}, QStringLiteral(":/glyphs/cancel.svg"));
    btnCancel->setToolTip(QStringLiteral("キャンセル"));
    btnCancel->setAccessibleName(QStringLiteral("キャンセル"));
    btnProperty = createToolButton("btnProperty", {194, 2, 23, 25}, QStringLiteral(":/glyphs/property.svg"));
    btnProperty->setToolTip(QStringLiteral("プロパティ"));
    btnProperty->setAccessibleName(QStringLiteral("プロパティ"));
    btnProperty->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    btnRanking = createToolButton("btnRanking", {168, 2, 23, 25}, QStringLiteral(":/glyphs/ranking.svg"));
    btnRanking->setToolTip(QStringLiteral("ランキング"));
    btnRanking->setAccessibleName(QStringLiteral("ランキング"));

    lblInfo1 = createProgressLabel(Panel1, "lblInfo1", QStringLiteral("技数"), {232, 9}, 56);
    lblInfo2 = createProgressLabel(Panel1, "lblInfo2", QStringLiteral("位置"), {288, 9}, 32);
    lblInfo3 = createProgressLabel(Panel1, "lblInfo3", QStringLiteral("候補番号"), {320, 9}, 60);

    // The share of the run's lines done and the time left, in the room right of the labels.
    prbSearch = new QProgressBar(Panel1);
    prbSearch->setObjectName(QStringLiteral("prbSearch"));
    prbSearch->setGeometry(384, 6, 60, 17);
    prbSearch->setRange(0, kProgressSteps);
    prbSearch->setTextVisible(true);
    prbSearch->setAlignment(Qt::AlignCenter);
    prbSearch->setAccessibleName(QStringLiteral("検索の進み具合"));
    prbSearch->reset();
}

void TMainForm::createCharacterBox() {
    GroupBox1 = new QGroupBox(QStringLiteral("キャラクター"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 32, 433, 65);
    cmbChr = createDropDown(GroupBox1, QStringLiteral("cmbChr"), {8, 13, 289, 20});
    cmbChr->setAccessibleName(QStringLiteral("キャラクター"));
}

void TMainForm::createPages() {
    ptbMain = new QTabWidget(this);
    ptbMain->setObjectName(QStringLiteral("ptbMain"));
    ptbMain->setGeometry(8, 96, 433, 305);

    const auto addPage = [this](const char* name, const QString& caption, const QString& frameName,
                                const QString& frameCaption) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        ptbMain->addTab(page, caption);
        auto* frame = new QGroupBox(frameCaption, page);
        frame->setObjectName(frameName);
        frame->setGeometry(8, 8, 409, 265);
        return std::pair{page, frame};
    };
    std::tie(TabSheet1, GroupBox2) =
        addPage("TabSheet1", QStringLiteral("コンボ始動技・固定技指定"), QStringLiteral("GroupBox2"),
                QStringLiteral("コンボ始動・固定技"));
    std::tie(TabSheet2, GroupBox3) = addPage("TabSheet2", QStringLiteral("コンボ検索候補技指定"),
                                             QStringLiteral("GroupBox3"), QStringLiteral("コンボ候補技"));
    std::tie(TabSheet3, GroupBox4) = addPage("TabSheet3", QStringLiteral("検索経過・結果"),
                                             QStringLiteral("GroupBox4"), QStringLiteral("結果"));
    createPositionRows(GroupBox2);
    createCandidateList(GroupBox3);
    createResultPane(GroupBox4);
    ptbMain->setCurrentIndex(0);
}

void TMainForm::createPositionRows(QWidget* parent) {
    createLabel(parent, "Label10", QStringLiteral("技指定方法"), {56, 28});
    createLabel(parent, "Label11", QStringLiteral("始動技・固定技"), {168, 28});
    createLabel(parent, "Label12", QStringLiteral("ヒット状態"), {304, 28});
    for (int p = 0; p < kPositionCount; ++p) {
        const QString row = QString::number(p + 1);
        const int top = 40 + 24 * p;
        const QString caption = QString::fromUtf8(kRowCaptions[p]);
        createLabel(parent, qPrintable(QStringLiteral("Label") + row), caption, {8, top + 4});

        QComboBox* mode = createDropDown(parent, QStringLiteral("cmbSel") + row, {48, top, 105, 20});
        mode->addItems(modeItems());
        mode->setCurrentIndex(-1);
        mode->setProperty("Tag", p + 1);
        mode->setAccessibleName(caption + QStringLiteral(" 技指定方法"));
        cmbSel[static_cast<std::size_t>(p)] = mode;

        QComboBox* move = createDropDown(parent, QStringLiteral("cmbP") + row, {160, top, 129, 20});
        move->setModel(m_moveListModel);
        move->setCurrentIndex(-1);
        move->setEnabled(false);
        move->setAccessibleName(caption + QStringLiteral(" 技"));
        cmbP[static_cast<std::size_t>(p)] = move;
    }
    cmbHit1 = createDropDown(parent, QStringLiteral("cmbHit1"), {296, 40, 97, 20});
    cmbHit1->addItems(hitStateItems());
    cmbHit1->setCurrentIndex(-1);
    cmbHit1->setAccessibleName(QString::fromUtf8(kRowCaptions[0]) + QStringLiteral(" ヒット状態"));
    // Tab goes through the starter's row, hit state included, before the next row.
    setTabOrder(cmbP[0], cmbHit1);
    SelBoxes = cmbSel;
    MoveBoxes = cmbP;
}

void TMainForm::createCandidateList(QWidget* parent) {
    clbWaza = new QListView(parent);
    clbWaza->setObjectName(QStringLiteral("clbWaza"));
    clbWaza->setGeometry(8, 16, 377, 241);
    clbWaza->setItemDelegate(new CompactItemDelegate(clbWaza));
    clbWaza->setUniformItemSizes(true);
    clbWaza->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clbWaza->setModel(m_candidateModel);
    clbWaza->setAccessibleName(QStringLiteral("コンボ候補技"));
}

void TMainForm::createResultPane(QWidget* parent) {
    memResult = new ResultPane(parent);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setGeometry(8, 16, 393, 241);
    memResult->setAccessibleName(QStringLiteral("結果"));
    // The pane stays editable, but Tab moves on instead of typing a tab.
    memResult->setTabChangesFocus(true);
}

QLabel* TMainForm::createLabel(QWidget* parent, const char* name, const QString& caption, QPoint place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(place);
    label->adjustSize();
    return label;
}

QComboBox* TMainForm::createDropDown(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    // The box never measures its items: a move table can hold many thousands of lines.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setItemDelegate(new CompactItemDelegate(box));
    if (auto* list = qobject_cast<QListView*>(box->view()))
        list->setUniformItemSizes(true);
    return box;
}

QToolButton* TMainForm::createToolButton(const char* name, const QRect& geometry, const QString& glyph) {
    auto* button = new QToolButton(Panel1);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(kGlyphSize);
    // Flat tool buttons take no keyboard focus; the keyboard reaches them through shortcuts.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TMainForm::connectHandlers() {
    // Every handler runs under the guard, so no failure reaches Qt.
    const auto guarded = [this](void (TMainForm::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btnExit, &QToolButton::clicked, this, guarded(&TMainForm::btnExitClick));
    connect(btnExec, &QToolButton::clicked, this, guarded(&TMainForm::btnExecClick));
    connect(btnCancel, &QToolButton::clicked, this, guarded(&TMainForm::btnCancelClick));
    connect(btnProperty, &QToolButton::clicked, this, guarded(&TMainForm::btnPropertyClick));
    connect(btnRanking, &QToolButton::clicked, this, guarded(&TMainForm::btnRankingClick));
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this), &QShortcut::activated, this,
            guarded(&TMainForm::btnRankingClick));
    // Only the user's choice counts, never an index the code sets.
    connect(cmbChr, &QComboBox::activated, this, guarded(&TMainForm::cmbChrChange));
    for (QComboBox* box : cmbSel) {
        connect(box, &QComboBox::activated, this,
                [this, box] { RunGuarded(this, [this, box] { cmbSel1Change(box); }); });
    }
    connect(m_run, &SearchRun::progressShown, this, &TMainForm::showProgress);
}

void TMainForm::createShortcuts() {
    // Each shortcut clicks its button, so it does only what the button would do now: F5 does nothing
    // while a search runs, Esc nothing when none does. They also work during a run, whose progress
    // reports process events.
    const auto clickOn = [this](QToolButton* button, const QList<QKeySequence>& keys) {
        for (const QKeySequence& key : keys)
            connect(new QShortcut(key, this), &QShortcut::activated, button, &QToolButton::click);
    };
    clickOn(btnExec, {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                      QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    clickOn(btnCancel, {QKeySequence(Qt::Key_Escape)});
    clickOn(btnExit, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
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
    auto* characters = new MoveLineModel(cmbChr);
    characters->setLines(LoadMoveLines(JoinPath(ProgramDir, "chr.txt")));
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
    std::shared_ptr<const MoveLines> lines = LoadMoveLines(MoveTablePath(key));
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
    // Gathered aside first: a line that fails to convert leaves the table and the window as they were.
    std::vector<WazaTableRec> candidates;
    candidates.reserve(checked.size());
    for (int row : checked)
        candidates.push_back(MakeWazaTableRec(m_candidateModel->rawLine(row)));

    ptbMain->setCurrentWidget(TabSheet3);
    ComboSearch& search = ProgramSearch();
    std::move(candidates.begin(), candidates.end(), search.WazaTable.begin());
    search.WazaCount = static_cast<int>(candidates.size());
    memResult->clearLines();
    RunSearch();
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
    m_proForm->exec();
}

void TMainForm::btnRankingClick() {
    m_ranking->showAndRaise();
}

void TMainForm::RunSearch() {
    ComboSearch& search = ProgramSearch();
    setRunning(true);
    // However the run ends, the window comes back to its after-a-run state.
    const auto restore = qScopeGuard([this] { setRunning(false); });
    lblInfo1->setText(QStringLiteral("技数:") + QString::number(search.WazaCount));
    lblInfo3->setText(QStringLiteral("----"));
    m_ranking->clearStore(); // the last run's lines go, so that begin() can free them aside
    m_run->begin();
    QCoreApplication::processEvents(); // paints the new states; a cancel now ends the run at once
    memResult->appendLine(QStringLiteral("検索する技数:") + QString::number(search.WazaCount));
    // The rates and the method of a run are taken now; the properties dialog cannot open before it ends.
    search.PositionRate = PositionRatesFor(cmbHit1->currentIndex(), CorrectionSettings);
    search.Method = CalculationMethod;
    search.ProgressCount = 0;
    m_run->walk();
    writeClosingLines();
    memResult->setFocus(); // not the character list, where an arrow key would reload the character
}

/// The search button disabled, cancel enabled and the hourglass on while a run is active; the
/// after-a-run state when it ends, and a close asked for during the run happens then.
void TMainForm::setRunning(bool running) {
    if (!running) {
        m_run->finish();
        m_ranking->setStore(m_run->store());
        prbSearch->reset();
        prbSearch->setFormat(QStringLiteral("%p%"));
        prbSearch->setToolTip(QString());
        lblInfo1->setText(QString());
        lblInfo2->setText(QString());
        lblInfo3->setText(QString());
    }
    btnExec->setEnabled(!running);
    btnProperty->setEnabled(!running);
    btnCancel->setEnabled(running);
    if (running) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (m_run->stopReason() == SearchRun::StopReason::Close)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::writeClosingLines() {
    const QLocale numbers(QLocale::English);           // 12,356,631
    const int shownLines = memResult->lineCount() - 1; // the header is not a combo line
    QString closing;
    if (m_run->stopReason() == SearchRun::StopReason::StoreFull) {
        closing = QStringLiteral("ランキングの上限 %1 行に達したため、検索を打ち切りました")
                      .arg(numbers.toString(static_cast<qulonglong>(m_run->storeLimit())));
    } else {
        closing =
            ProgramSearch().CancelFlag ? QStringLiteral("キャンセルされました") : QStringLiteral("終了");
    }
    if (m_run->paneOverflowed()) {
        closing += QStringLiteral("（%1 行が見つかりました。結果欄には最初の %2 行を表示しています。"
                                  "すべての行はランキングにあります）")
                       .arg(numbers.toString(static_cast<qulonglong>(m_run->store()->size())),
                            numbers.toString(shownLines));
    }
    memResult->appendLine(QString());
    memResult->appendLine(closing);
}

void TMainForm::showProgress(int position, int candidate, const SearchRun::Progress& progress) {
    lblInfo2->setText(QString::number(position));
    lblInfo3->setText(QString::number(candidate));
    // The rows may have changed since the run started, so the expected count can fall below the
    // lines already made; the bar then waits just short of its end.
    const double expected = static_cast<double>(std::max(progress.expectedLines, progress.lines + 1));
    const double share = static_cast<double>(progress.lines) / expected;
    prbSearch->setValue(static_cast<int>(share * kProgressSteps));
    QString text = QStringLiteral("%p%");
    QString tip = QStringLiteral("%1 / %2 行")
                      .arg(static_cast<qulonglong>(progress.lines))
                      .arg(static_cast<qulonglong>(expected));
    if (progress.lines > 0 && progress.elapsedMs >= 1000) {
        const double left = static_cast<double>(progress.elapsedMs) / 1000.0 * (1.0 - share) / share;
        if (left < 1e7) {
            const QString leftText = durationText(static_cast<qint64>(left + 0.5));
            text += QLatin1Char(' ') + leftText;
            tip += QStringLiteral("、残り約 ") + leftText;
        }
    }
    prbSearch->setFormat(text);
    prbSearch->setToolTip(tip);
    prbSearch->setAccessibleDescription(tip);
}

void TMainForm::setResultCapacity(int lines) {
    memResult->setCapacity(lines);
}
