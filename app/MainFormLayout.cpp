#include "app/Unit1.h"

#include "app/AccessibleControls.h"
#include "app/Application.h"
#include "app/Commands.h"
#include "app/Glyphs.h"
#include "app/PaneCycle.h"
#include "app/WheelGuard.h"
#include "app/WindowFont.h"
#include "app/lists/CompactItemDelegate.h"
#include "app/lists/DataLineModel.h"
#include "app/lists/MoveCheckModel.h"
#include "app/rules/RulesControl.h"
#include "app/run/ResultPane.h"
#include "app/run/SearchProgressBar.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include <utility>

// The controls of the main window, each with its parent, place and size.

using namespace zelkomo;

namespace {

/// The mark of a line a search cannot use, as large as a list's items are high.
constexpr QSize kMarkSize(12, 12);

QStringList modeItems() {
    return {QStringLiteral("（なし）"), QStringLiteral("固定技から"), QStringLiteral("候補技から")};
}

/// A list lays its items out a batch at a time between events, not all at once: a table at the
/// limit of lines would hold the window up for most of 100 ms at its first key or scroll.
void setBatchedLayout(QListView* list) {
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(20'000);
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

} // namespace

void TMainForm::buildWindow() {
    InstallAccessibleControls();
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(GlyphIcon(QStringLiteral(":/glyphs/exec.png")));
    setFont(WindowFont());
    setFixedSize(449, 407);
    move(201, 107);
    m_moveListModel = new DataLineModel(this);
    m_candidateModel = new MoveCheckModel(this);
}

/// One action per command of the main window. They are the window's own, so their shortcuts work
/// wherever the focus is in it, also during a run, whose progress reports process events.
void TMainForm::createCommands() {
    const auto command = [this](const char* name, const QString& text, const QList<QKeySequence>& keys,
                                const char* glyph) {
        QAction* action = CreateCommand(this, name, text, keys);
        action->setIcon(GlyphIcon(QString::fromLatin1(glyph)));
        addAction(action);
        return action;
    };
    actExit =
        command("actExit", QStringLiteral("終了"), {QKeySequence(Qt::CTRL | Qt::Key_Q)}, ":/glyphs/exit.png");
    actExec = command("actExec", QStringLiteral("検索実行"),
                      {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                       QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                      ":/glyphs/exec.png");
    actCancel = command("actCancel", QStringLiteral("キャンセル"), {QKeySequence(Qt::Key_Escape)},
                        ":/glyphs/cancel.png");
    actRanking = command("actRanking", QStringLiteral("ランキング"), {QKeySequence(Qt::CTRL | Qt::Key_R)},
                         ":/glyphs/ranking.png");
    actProperty = command("actProperty", QStringLiteral("プロパティ"),
                          {QKeySequence(Qt::CTRL | Qt::Key_Comma)}, ":/glyphs/property.png");
    actCheck = command("actCheck", QStringLiteral("技表の点検"), {QKeySequence(Qt::CTRL | Qt::Key_T)},
                       ":/glyphs/warning.png");
    actOpenSetup = CreateCommand(this, "actOpenSetup", QStringLiteral("セットアップを開く…"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_O)});
    actSaveSetup = CreateCommand(this, "actSaveSetup", QStringLiteral("セットアップを保存…"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_S)});
    actAbout =
        CreateCommand(this, "actAbout", QStringLiteral("Zelkomo について"), {QKeySequence(Qt::Key_F1)});
    // The pages turn from anywhere in the window, also from a drop-down list, which would otherwise
    // take Ctrl+PgUp and Ctrl+PgDn as a change of its item.
    actNextPage =
        CreateCommand(this, "actNextPage", QStringLiteral("次のページ"),
                      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Tab)});
    actPreviousPage = CreateCommand(
        this, "actPreviousPage", QStringLiteral("前のページ"),
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    addActions({actOpenSetup, actSaveSetup, actAbout, actNextPage, actPreviousPage});
    actCheckAll = CreateCommand(this, "actCheckAll", QStringLiteral("すべて選択"), {});
    actUncheckAll = CreateCommand(this, "actUncheckAll", QStringLiteral("すべて解除"), {});
}

void TMainForm::createToolBar() {
    Panel1 = new QFrame(this);
    SetAccessibleRole(Panel1, QAccessible::ToolBar);
    Panel1->setAccessibleName(QStringLiteral("ツールバー"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, width(), 29);

    btnExit = createToolButton("btnExit", {8, 2, 33, 25}, actExit);
    btnExec = createToolButton("btnExec", {56, 2, 81, 25}, actExec);
    btnExec->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCancel = createToolButton("btnCancel", {138, 2, 23, 25}, actCancel);
    btnProperty = createToolButton("btnProperty", {194, 2, 23, 25}, actProperty);
    btnRanking = createToolButton("btnRanking", {168, 2, 23, 25}, actRanking);
    // The combo rules' toggle, in the room left between the properties and the labels.
    m_rules = new RulesControl(*this, *Panel1, {217, 2, 15, 25});

    lblInfo1 = createProgressLabel(Panel1, "lblInfo1", QStringLiteral("技数"), {232, 9}, 56);
    lblInfo2 = createProgressLabel(Panel1, "lblInfo2", QStringLiteral("位置"), {288, 9}, 32);
    lblInfo3 = createProgressLabel(Panel1, "lblInfo3", QStringLiteral("候補番号"), {320, 9}, 32);
    // Shown only while the character list or the chosen table has lines a search cannot use.
    btnCheck = createToolButton("btnCheck", {354, 2, 23, 25}, actCheck);
    btnCheck->hide();

    // The share of the run's lines done and the time left, in the room right of the labels.
    prbSearch = new SearchProgressBar(Panel1);
    prbSearch->setObjectName(QStringLiteral("prbSearch"));
    prbSearch->setGeometry(384, 6, 60, 17);

    // The commands without a button of their own, on the tool bar's menu.
    auto* separator = new QAction(Panel1);
    separator->setSeparator(true);
    auto* secondSeparator = new QAction(Panel1);
    secondSeparator->setSeparator(true);
    Panel1->addActions({actOpenSetup, actSaveSetup, separator, actCheck, m_rules->toggle(),
                        m_rules->showCommand(), secondSeparator, actAbout});
    Panel1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TMainForm::createCharacterBox() {
    GroupBox1 = new QGroupBox(QStringLiteral("キャラクター"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 32, 433, 65);
    cmbChr = createDropDown(GroupBox1, QStringLiteral("cmbChr"), {8, 13, 289, 20});
    cmbChr->setAccessibleName(QStringLiteral("キャラクター"));

    // The lines the set-up makes, in the free room right of the list, under the progress bar.
    lblLineCount = new QLabel(GroupBox1);
    lblLineCount->setObjectName(QStringLiteral("lblLineCount"));
    lblLineCount->setAccessibleName(QStringLiteral("検索する行数"));
    lblLineCount->setGeometry(304, 13, 121, 44);
    lblLineCount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblLineCount->setWordWrap(true);
}

void TMainForm::createPages() {
    ptbMain = new QTabWidget(this);
    ptbMain->setObjectName(QStringLiteral("ptbMain"));
    ptbMain->setAccessibleName(QStringLiteral("ページ"));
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
    // Tab skips the tool bar's buttons; F6 reaches them, and the character box and the pages.
    CyclePanes(this, {Panel1, GroupBox1, ptbMain});
}

namespace {

/// The first and last rows a label's text draws ink on, the text laid out as the label does (-1, -1
/// for none). Glyphs sit differently in their line from one font to another, and the metrics' bounds
/// are not exact enough to tell.
std::pair<int, int> InkedRows(const QLabel& label) {
    QImage image(label.size(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), static_cast<int>(label.alignment()), label.text());
    }
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        // Darker than the faint edge of a glyph's smoothing.
        if (std::any_of(row, row + image.width(), [](uchar grey) { return grey < 0xd0; })) {
            rows.first = rows.first < 0 ? y : rows.first;
            rows.second = y;
        }
    }
    return rows;
}

} // namespace

void TMainForm::createPositionRows(QWidget* parent) {
    // A heading has the 12 pixels above the drop-downs, its text a line taller. The line's last row is
    // left out when its glyphs reach it and leave its first row empty, else its first row (fonts differ
    // there), so that the text neither touches the drop-downs nor loses its top.
    constexpr int kHeadingHeight = 12;
    for (const auto& [name, caption, left] :
         {std::tuple{"Label10", "技指定方法", 56}, std::tuple{"Label11", "始動技・固定技", 168},
          std::tuple{"Label12", "ヒット状態", 304}}) {
        QLabel* heading = createLabel(parent, name, QString::fromUtf8(caption), {left, 28});
        const auto [first, last] = InkedRows(*heading);
        const bool raise = last >= kHeadingHeight - 1 && first >= heading->height() - kHeadingHeight;
        heading->setAlignment(Qt::AlignLeft | (raise ? Qt::AlignBottom : Qt::AlignTop));
        heading->resize(heading->width(), kHeadingHeight);
    }
    for (int p = 0; p < kPositionCount; ++p) {
        const QString row = QString::number(p + 1);
        const int top = 40 + 24 * p;
        const QString caption = QString::fromUtf8(kPositionCaptions[p]);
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
    cmbHit1->setAccessibleName(QString::fromUtf8(kPositionCaptions[0]) + QStringLiteral(" ヒット状態"));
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
    setBatchedLayout(clbWaza);
    clbWaza->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clbWaza->setModel(m_candidateModel);
    clbWaza->setAccessibleName(QStringLiteral("コンボ候補技"));
    clbWaza->setIconSize(kMarkSize);
    // Shift and Ctrl pick several rows, Ctrl+A all of them, and Space ticks or clears them together.
    clbWaza->setSelectionMode(QAbstractItemView::ExtendedSelection);
    actToggleCandidates = CreateCommand(clbWaza, "actToggleCandidates", QStringLiteral("選んだ行の切り替え"),
                                        {QKeySequence(Qt::Key_Space)});
    actToggleCandidates->setShortcutContext(Qt::WidgetShortcut);
    clbWaza->addAction(actToggleCandidates);
    // The lines the table check marks cleared, every other ticked: what a search can use.
    actCheckUsable = CreateCommand(clbWaza, "actCheckUsable", QStringLiteral("使える行だけ選択"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_U)});
    actCheckUsable->setShortcutContext(Qt::WidgetShortcut);
    clbWaza->addAction(actCheckUsable);
    clbWaza->setContextMenuPolicy(Qt::CustomContextMenu);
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
    box->setIconSize(kMarkSize);
    if (auto* list = qobject_cast<QListView*>(box->view())) {
        list->setUniformItemSizes(true);
        setBatchedLayout(list);
    }
    GuardWheel(box);
    return box;
}

QToolButton* TMainForm::createToolButton(const char* name, const QRect& geometry, QAction* command) {
    auto* button = new QToolButton(Panel1);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setDefaultAction(command);
    button->setAccessibleName(command->text());
    button->setIconSize(kGlyphSize);
    // Flat tool buttons take no keyboard focus; the keyboard reaches them through shortcuts.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
