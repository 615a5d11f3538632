#include "app/tablecheck/TableCheckWindow.h"

#include "app/AccessibleControls.h"
#include "app/Commands.h"
#include "app/FaultText.h"
#include "app/WindowFont.h"
#include "app/WindowPlace.h"
#include "app/lists/DataLines.h"
#include "app/tablecheck/TableCheckModel.h"

#include "data/ShiftJis.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

using zelkomo::LineFault;
using zelkomo::LineProblem;
using zelkomo::TableCheck;

namespace {

/// Half-width columns of text in the window's fixed-pitch font: its bytes in Shift-JIS.
int columnsOf(const QString& text) {
    return static_cast<int>(zelkomo::Utf8ToShiftJis(text.toStdString()).size());
}

/// A guide to columns of width: "[caption---]".
QString guide(const QString& caption, int width) {
    return QLatin1Char('[') + caption + QString(std::max(0, width - 2 - columnsOf(caption)), u'-') +
           QLatin1Char(']');
}

/// A line as the pane shows it: decoded, each tab or other control byte one visible column.
QString shownLine(std::string_view line) {
    QString text = ShownText(line);
    for (QChar& c : text) {
        if (c == u'\t')
            c = QChar(0x00BB); // »
        else if (c.unicode() < 0x20)
            c = QChar(0x00B7); // ·
    }
    return text;
}

QString columnGuide(bool characterLine) {
    if (characterLine)
        return guide(QStringLiteral("キー"), 8) + QStringLiteral("名前など");
    return guide(QStringLiteral("技名（1〜32 バイト目）"), 32) + guide(QStringLiteral("威力"), 8) +
           QStringLiteral("自由記述");
}

} // namespace

QString ProblemDetailText(const TableCheck& check, const LineProblem& problem) {
    const bool characterLine = problem.faults.has(LineFault::MissingTable);
    QStringList lines;
    const QString file = QString::fromStdString(check.file);
    lines << (problem.number == 0 ? QStringLiteral("%1 全体").arg(file)
                                  : QStringLiteral("%1 %2 行目").arg(file).arg(problem.number))
          << QString();
    for (LineFault fault : problem.faults.list())
        lines << QStringLiteral("・") + FaultExplanation(problem, fault);
    if (problem.number == 0)
        return lines.join(QLatin1Char('\n'));
    // A line of a rules file has no columns: it reads as a header or an indented name.
    const bool rulesLine =
        problem.faults.has(LineFault::NotRuleLine) || problem.faults.has(LineFault::UnknownName) ||
        problem.faults.has(LineFault::LimitWithoutCount) ||
        problem.faults.has(LineFault::ItemWithoutHeader) || problem.faults.has(LineFault::GroupInItself);
    if (rulesLine) {
        lines << QString() << QStringLiteral("読み込んだ行:") << shownLine(problem.text);
        return lines.join(QLatin1Char('\n'));
    }
    lines << QString() << QStringLiteral("読み込んだ行:")
          << QStringLiteral("         1         2         3         4")
          << QStringLiteral("1234567890123456789012345678901234567890") << columnGuide(characterLine)
          << shownLine(problem.text);
    if (!problem.corrected.empty())
        lines << QString() << QStringLiteral("こう書くと読めます:") << columnGuide(characterLine)
              << shownLine(problem.corrected);
    return lines.join(QLatin1Char('\n'));
}

TableCheckWindow::TableCheckWindow(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), m_model(new TableCheckModel(this)) {
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("TableCheckWindow"));
    setWindowTitle(QStringLiteral("技表の点検"));
    setAccessibleName(QStringLiteral("技表の点検"));
    setFont(WindowFont());
    resize(640, 480);
    setMinimumSize(400, 300);
    createControls();
    setChecks(nullptr, nullptr);
}

void TableCheckWindow::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    lblCheckSummary = new QLabel(this);
    lblCheckSummary->setObjectName(QStringLiteral("lblCheckSummary"));
    lblCheckSummary->setWordWrap(true);
    layout->addWidget(lblCheckSummary);

    grdCheck = new QTableView(this);
    grdCheck->setObjectName(QStringLiteral("grdCheck"));
    grdCheck->setAccessibleName(QStringLiteral("検索に使えない行"));
    grdCheck->setModel(m_model);
    grdCheck->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCheck->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCheck->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCheck->setWordWrap(false);
    grdCheck->setTabKeyNavigation(false);
    grdCheck->verticalHeader()->setVisible(false);
    grdCheck->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdCheck->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* columns = grdCheck->horizontalHeader();
    columns->setHighlightSections(false);
    columns->resizeSection(TableCheckModel::FileColumn,
                           fontMetrics().horizontalAdvance(QStringLiteral("kaede.txt")) + 16);
    columns->resizeSection(TableCheckModel::LineColumn,
                           fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    columns->resizeSection(TableCheckModel::FaultColumn, 260);
    columns->setStretchLastSection(true);
    layout->addWidget(grdCheck, 1);

    memCheckDetail = new QPlainTextEdit(this);
    memCheckDetail->setObjectName(QStringLiteral("memCheckDetail"));
    memCheckDetail->setAccessibleName(QStringLiteral("選んだ行の桁"));
    // The text's panel inside the pane is met by a screen reader too: it says what the pane says.
    memCheckDetail->viewport()->setAccessibleName(memCheckDetail->accessibleName());
    memCheckDetail->setReadOnly(true);
    memCheckDetail->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(memCheckDetail, 1);

    btnCheckClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnCheckClose->setObjectName(QStringLiteral("btnCheckClose"));
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(btnCheckClose);
    layout->addLayout(m_buttons);

    // Closes like the ranking and rules windows, from the keyboard as from the button.
    actCheckClose = CreateCommand(this, "actCheckClose", QStringLiteral("閉じる"),
                                  {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    addAction(actCheckClose);
    connect(actCheckClose, &QAction::triggered, this, &QWidget::close);
    connect(btnCheckClose, &QPushButton::clicked, this, &QWidget::close);
    connect(grdCheck->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TableCheckWindow::showDetail);
}

void TableCheckWindow::addCommandButton(const char* name, const QString& text, QAction* command) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    BindButton(button, command);
    m_buttons->insertWidget(0, button);
}

void TableCheckWindow::setChecks(std::shared_ptr<const TableCheck> characters,
                                 std::shared_ptr<const TableCheck> moves,
                                 std::shared_ptr<const TableCheck> rules) {
    m_characters = std::move(characters);
    m_moves = std::move(moves);
    m_rules = std::move(rules);
    m_model->setChecks({m_characters, m_moves, m_rules});
    QStringList summary;
    for (const TableCheck* check : {m_characters.get(), m_moves.get(), m_rules.get()}) {
        if (check)
            summary << (check->clean()
                            ? QStringLiteral("%1 に問題はありません").arg(QString::fromStdString(check->file))
                            : UnusableLinesText(*check));
    }
    lblCheckSummary->setText(summary.join(QLatin1Char('\n')));
    if (m_model->rowCount() > 0)
        grdCheck->setCurrentIndex(m_model->index(0, 0));
    showDetail();
}

void TableCheckWindow::showProblem(const TableCheck* check, std::size_t number) {
    const int row = m_model->rowOf(check, number);
    if (row >= 0)
        grdCheck->setCurrentIndex(m_model->index(row, 0));
    if (!m_placed && parentWidget()) {
        m_placed = true;
        PlaceBeside(*this, *parentWidget());
    }
    show();
    raise();
    activateWindow();
}

void TableCheckWindow::showDetail() {
    const auto [check, problem] = m_model->problemAt(grdCheck->currentIndex().row());
    memCheckDetail->setPlainText(problem ? ProblemDetailText(*check, *problem) : QString());
}
