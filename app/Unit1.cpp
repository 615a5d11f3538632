#include "Unit1.h"

#include "CompactItemDelegate.h"
#include "ErrorGuard.h"
#include "Glyphs.h"
#include "MessageBox.h"
#include "MoveCheckModel.h"
#include "MoveLineModel.h"
#include "MoveLines.h"
#include "ProForm.h"
#include "ShiftJisText.h"
#include "WindowFont.h"

#include "data/MoveData.h"
#include "data/Unitini.h"
#include "search/ComboSearch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace zelkomo;

namespace {

constexpr int kClosingLineCount = 2; // an empty line and the closing message
constexpr int kRepaintIntervalMs = 16;
constexpr int kMaxBatchLines = 8192;
constexpr int kMinimumCapacity = 1 + kClosingLineCount;

const char* const kRowCaptions[kPositionCount] = {
    "始動技", "１発目", "２発目", "３発目", "４発目", "５発目", "６発目", "７発目", "８発目",
};

QStringList modeItems() {
    return {QStringLiteral("（なし）"), QStringLiteral("固定技から"), QStringLiteral("候補技から")};
}

QStringList hitStateItems() {
    return {QStringLiteral("ノーマル"), QStringLiteral("カウンター"), QStringLiteral("硬化カウンター")};
}

} // namespace

/// The window while a search runs: the search button disabled, cancel enabled and the hourglass on;
/// back to the after-a-run state when the run ends, however it ends.
class TMainForm::RunState {
public:
    explicit RunState(TMainForm& form) : m_form(form) {
        m_form.m_running = true;
        m_form.m_capacityReached = false;
        m_form.btnExec->setEnabled(false);
        m_form.btnProperty->setEnabled(false);
        m_form.btnCancel->setEnabled(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunState() {
        m_form.memResult->flush();
        m_form.lblInfo1->setText(QString());
        m_form.lblInfo2->setText(QString());
        m_form.lblInfo3->setText(QString());
        m_form.btnExec->setEnabled(true);
        m_form.btnProperty->setEnabled(true);
        m_form.btnCancel->setEnabled(false);
        QApplication::restoreOverrideCursor();
        m_form.m_running = false;
        // A close asked for during the run happens now that the run has unwound.
        if (m_form.m_closeRequested)
            QMetaObject::invokeMethod(&m_form, &QWidget::close, Qt::QueuedConnection);
    }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

private:
    TMainForm& m_form;
};

TMainForm::TMainForm(const std::string& programDir, QWidget* parent)
    : QWidget(parent), m_programDir(programDir) {
    setupWindow();
    createToolBar();
    createCharacterBox();
    createPages();
    connectHandlers();
    FormCreate();
    m_proForm = new ProForm(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::setupWindow() {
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
    btnProperty = createToolButton("btnProperty", {194, 2, 23, 25}, QStringLiteral(":/glyphs/property.svg"));
    btnProperty->setToolTip(QStringLiteral("プロパティ"));
    btnProperty->setAccessibleName(QStringLiteral("プロパティ"));
    btnProperty->setFocusPolicy(Qt::NoFocus);
    btnProperty->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));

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
    connect(btnProperty, &QToolButton::clicked, this, guarded(&TMainForm::btnPropertyClick));
    // Only the user's choice counts, never an index the code sets.
    connect(cmbChr, &QComboBox::activated, this, guarded(&TMainForm::cmbChrChange));
    for (QComboBox* box : cmbSel) {
        connect(box, &QComboBox::activated, this,
                [this, box] { RunGuarded(this, [this, box] { cmbSel1Change(box); }); });
    }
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
    if (m_running) {
        // The run is inside a progress report: end it, and close once it has unwound.
        ProgramSearch().CancelFlag = true;
        m_closeRequested = true;
        event->ignore();
        return;
    }
    m_closeRequested = false;
    FormClose();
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
    ProgramSearch().CancelFlag = true;
}

void TMainForm::btnPropertyClick() {
    // The rates of a run are taken when it starts; the dialog never opens in the middle of one.
    if (m_running)
        return;
    m_proForm->exec();
}

void TMainForm::RunSearch() {
    ComboSearch& search = ProgramSearch();
    RunState running(*this);
    lblInfo1->setText(QStringLiteral("技数:") + QString::number(search.WazaCount));
    lblInfo3->setText(QStringLiteral("----"));
    search.CancelFlag = false;
    QCoreApplication::processEvents(); // paints the new states; a cancel now ends the run at once
    memResult->appendLine(QStringLiteral("検索する技数:") + QString::number(search.WazaCount));
    search.PositionRate = PositionRatesFor(cmbHit1->currentIndex(), CorrectionSettings);
    search.ProgressCount = 0;
    m_repaintClock.start();
    search.SearchStep(*this, *this, 0, 0, 0, {});
    writeClosingLines();
}

void TMainForm::writeClosingLines() {
    memResult->appendLine(QString());
    if (m_capacityReached) {
        memResult->appendLine(QStringLiteral("結果欄の上限 %1 行に達したため、検索を打ち切りました")
                                  .arg(QLocale(QLocale::English).toString(memResult->capacity())));
    } else {
        memResult->appendLine(ProgramSearch().CancelFlag ? QStringLiteral("キャンセルされました")
                                                         : QStringLiteral("終了"));
    }
}

int TMainForm::Mode(int position) {
    const QComboBox* box = SelBoxes.at(static_cast<std::size_t>(position));
    return box ? box->currentIndex() : -1;
}

std::string TMainForm::FixedMoveLine(int position) {
    const QComboBox* box = MoveBoxes.at(static_cast<std::size_t>(position));
    const int row = box ? box->currentIndex() : -1;
    return row < 0 ? std::string() : m_moveListModel->rawLine(row);
}

void TMainForm::AppendLine(std::string_view line) {
    if (!memResult->hasRoomFor(1, kClosingLineCount)) {
        // The pane is full: the run stops like a cancellation and says why in its closing line.
        m_capacityReached = true;
        ProgramSearch().CancelFlag = true;
        return;
    }
    memResult->appendShiftJisLine(line);
}

void TMainForm::ReportProgress(int position, int candidate) {
    m_reportedPosition = position;
    m_reportedCandidate = candidate;
    // Painting and adding lines to the document are what cost. The window repaints at most about
    // 60 times a second, and a batch is added early when it grows large, so that no single addition
    // holds up the event processing that runs at every report.
    const bool lineByLine = memResult->feedMode() == ResultPane::FeedMode::LineByLine;
    const bool repaintDue = lineByLine || m_repaintClock.hasExpired(kRepaintIntervalMs);
    if (repaintDue || memResult->pendingLines() >= kMaxBatchLines) {
        memResult->flush();
        showProgress();
    }
    if (repaintDue) {
        repaint();
        m_repaintClock.restart();
    }
    QCoreApplication::processEvents();
}

void TMainForm::showProgress() {
    lblInfo2->setText(QString::number(m_reportedPosition));
    lblInfo3->setText(QString::number(m_reportedCandidate));
}

bool TMainForm::IsCancelled() {
    return ProgramSearch().CancelFlag;
}

void TMainForm::setResultCapacity(int lines) {
    memResult->setCapacity(std::max(lines, kMinimumCapacity));
}

void TMainForm::setLineByLineFeed(bool lineByLine) {
    memResult->setFeedMode(lineByLine ? ResultPane::FeedMode::LineByLine : ResultPane::FeedMode::Batched);
}
