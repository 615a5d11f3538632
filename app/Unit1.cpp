#include "Unit1.h"

#include "CompactItemDelegate.h"
#include "ErrorGuard.h"
#include "Glyphs.h"
#include "MessageBox.h"
#include "MoveCheckModel.h"
#include "MoveLineModel.h"
#include "MoveLines.h"
#include "RankingWindow.h"
#include "ResultPane.h"
#include "SearchRun.h"
#include "ShiftJisText.h"

#include "data/MoveData.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace zelkomo;

namespace {

const char* const kRowCaptions[kPositionCount] = {
    "始動技", "１発目", "２発目", "３発目", "４発目", "５発目", "６発目", "７発目", "８発目",
};

QStringList modeItems() {
    return {QStringLiteral("（なし）"), QStringLiteral("固定技から"), QStringLiteral("候補技から")};
}

QStringList hitStateItems() {
    return {QStringLiteral("ノーマル"), QStringLiteral("カウンター"), QStringLiteral("硬化カウンター")};
}

QFont windowFont() {
    QFont font;
    // A fixed-pitch Japanese font, so that the byte columns of the move lines line up.
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    return font;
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
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::setupWindow() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(GlyphIcon(QStringLiteral(":/glyphs/exec.svg")));
    setFont(windowFont());
    setFixedSize(449, 407);
    move(201, 107);
    m_moveListModel = new MoveLineModel(this);
    m_candidateModel = new MoveCheckModel(this);
}

void TMainForm::createToolBar() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, width(), 29);

    btnExit = createToolButton("btnExit", {8, 2, 33, 25}, QStringLiteral(":/glyphs/exit.svg"));
    btnExit->setToolTip(QStringLiteral("終了"));
    btnExec = createToolButton("btnExec", {56, 2, 81, 25}, QStringLiteral(":/glyphs/exec.svg"));
    btnExec->setText(QStringLiteral("検索実行"));
    btnExec->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCancel = createToolButton("btnCancel", {138, 2, 23, 25}, QStringLiteral(":/glyphs/cancel.svg"));
    btnCancel->setToolTip(QStringLiteral("キャンセル"));
    btnRanking = createToolButton("btnRanking", {168, 2, 23, 25}, QStringLiteral(":/glyphs/ranking.svg"));
    btnRanking->setToolTip(QStringLiteral("ランキング"));
    btnRanking->setAccessibleName(QStringLiteral("ランキング"));
    btnRanking->setFocusPolicy(Qt::NoFocus);

    const QString blank = QStringLiteral("    ");
    lblInfo1 = createLabel(Panel1, "lblInfo1", blank, {232, 9});
    lblInfo1->resize(56, lblInfo1->height());
    lblInfo2 = createLabel(Panel1, "lblInfo2", blank, {288, 9});
    lblInfo2->resize(32, lblInfo2->height());
    lblInfo3 = createLabel(Panel1, "lblInfo3", blank, {320, 9});
    lblInfo3->resize(60, lblInfo3->height());
}

void TMainForm::createCharacterBox() {
    GroupBox1 = new QGroupBox(QStringLiteral("キャラクター"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 32, 433, 65);
    cmbChr = createDropDown(GroupBox1, QStringLiteral("cmbChr"), {8, 13, 289, 20});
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
        createLabel(parent, qPrintable(QStringLiteral("Label") + row), QString::fromUtf8(kRowCaptions[p]),
                    {8, top + 4});

        QComboBox* mode = createDropDown(parent, QStringLiteral("cmbSel") + row, {48, top, 105, 20});
        mode->addItems(modeItems());
        mode->setCurrentIndex(-1);
        mode->setProperty("Tag", p + 1);
        cmbSel[static_cast<std::size_t>(p)] = mode;

        QComboBox* move = createDropDown(parent, QStringLiteral("cmbP") + row, {160, top, 129, 20});
        move->setModel(m_moveListModel);
        move->setCurrentIndex(-1);
        move->setEnabled(false);
        cmbP[static_cast<std::size_t>(p)] = move;
    }
    cmbHit1 = createDropDown(parent, QStringLiteral("cmbHit1"), {296, 40, 97, 20});
    cmbHit1->addItems(hitStateItems());
    cmbHit1->setCurrentIndex(-1);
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
}

void TMainForm::createResultPane(QWidget* parent) {
    memResult = new ResultPane(parent);
    memResult->setObjectName(QStringLiteral("memResult"));
    memResult->setGeometry(8, 16, 393, 241);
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

void TMainForm::FormCreate() {
    // Each step runs under the guard; a failure shows its box and skips the steps after it.
    RunGuarded(this, [this] { ProgramDir = JoinPath(m_programDir, ""); }) &&
        RunGuarded(this,
                   [] {
                       IniFileName = JoinPath(ProgramDir, "zelkomo.ini");
                       ReadCorrectionSettings();
                   }) &&
        RunGuarded(this, [this] { fillCharacterList(); });
}

void TMainForm::fillCharacterList() {
    const std::vector<std::string> lines = LoadLines(JoinPath(ProgramDir, "chr.txt"));
    for (const std::string& line : lines)
        cmbChr->addItem(FromShiftJis(line), QByteArray(line.data(), static_cast<qsizetype>(line.size())));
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
    fitListsToLines(static_cast<int>(lines->widestBytes));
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
        // The drop-down opens as wide as the longest line, not just as wide as the box.
        QAbstractItemView* list = box->view();
        const int chrome =
            2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        list->setMinimumWidth(columns * fontMetrics().horizontalAdvance(QLatin1Char(' ')) + chrome);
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
    m_run->begin();
    QCoreApplication::processEvents(); // paints the new states; a cancel now ends the run at once
    memResult->appendLine(QStringLiteral("検索する技数:") + QString::number(search.WazaCount));
    search.PositionRate = PositionRatesFor(cmbHit1->currentIndex(), CorrectionSettings);
    search.ProgressCount = 0;
    m_run->walk();
    writeClosingLines();
}

/// The search button disabled, cancel enabled and the hourglass on while a run is active; the
/// after-a-run state when it ends, and a close asked for during the run happens then.
void TMainForm::setRunning(bool running) {
    if (!running) {
        m_run->finish();
        lblInfo1->setText(QString());
        lblInfo2->setText(QString());
        lblInfo3->setText(QString());
    }
    btnExec->setEnabled(!running);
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
    memResult->appendLine(QString());
    if (m_run->stopReason() == SearchRun::StopReason::PaneFull) {
        memResult->appendLine(QStringLiteral("結果欄の上限 %1 行に達したため、検索を打ち切りました")
                                  .arg(QLocale(QLocale::English).toString(memResult->capacity())));
    } else {
        memResult->appendLine(ProgramSearch().CancelFlag ? QStringLiteral("キャンセルされました")
                                                         : QStringLiteral("終了"));
    }
}

void TMainForm::showProgress(int position, int candidate) {
    lblInfo2->setText(QString::number(position));
    lblInfo3->setText(QString::number(candidate));
}

void TMainForm::setResultCapacity(int lines) {
    memResult->setCapacity(lines);
}
