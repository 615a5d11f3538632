#include "app/rules/RulesWindow.h"

#include "app/Commands.h"
#include "app/MessageBox.h"
#include "app/ShiftJisText.h"
#include "app/WindowPlace.h"

#include "data/ComboRules.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

using zelkomo::ComboRules;
using zelkomo::RuleItem;

namespace {

QString joined(const QStringList& names) {
    return names.join(QStringLiteral("、"));
}

QStringList itemNames(const std::vector<RuleItem>& items) {
    QStringList names;
    for (const RuleItem& item : items)
        names << FromShiftJis(item.name);
    return names;
}

/// Moves in the order of the character's table, which is how the user knows them; a name the table
/// does not hold goes last.
QStringList inTableOrder(const std::vector<std::string>& moves, const std::vector<std::string>& table) {
    std::unordered_map<std::string_view, std::size_t> place;
    for (std::size_t row = 0; row < table.size(); ++row)
        place.emplace(table[row], row);
    std::vector<std::string> sorted = moves;
    std::stable_sort(sorted.begin(), sorted.end(), [&place](const std::string& a, const std::string& b) {
        const auto at = [&place](const std::string& name) {
            const auto it = place.find(name);
            return it == place.end() ? place.size() : it->second;
        };
        return at(a) < at(b);
    });
    QStringList names;
    for (const std::string& move : sorted)
        names << FromShiftJis(move);
    return names;
}

/// A row of the tree: a name, what it holds, and a tooltip that says it in full.
void addRow(QTreeWidgetItem* section, const QString& name, const QString& holds, const QString& tip) {
    auto* row = new QTreeWidgetItem(section, {name, holds});
    row->setToolTip(0, tip);
    row->setToolTip(1, tip);
}

} // namespace

QString RulesCountText(const ComboRules& rules) {
    return QStringLiteral("グループ %1、つながり %2、上限 %3")
        .arg(rules.groups.size())
        .arg(rules.links.size())
        .arg(rules.limits.size());
}

RulesWindow::RulesWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("RulesWindow"));
    setWindowTitle(QStringLiteral("つながり表"));
    setAccessibleName(QStringLiteral("つながり表"));
    if (mainWindow)
        setFont(mainWindow->font());
    resize(560, 440);
    setMinimumSize(360, 240);
    createControls();
    setRules({});
}

void RulesWindow::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    lblRulesFile = new QLabel(this);
    lblRulesFile->setObjectName(QStringLiteral("lblRulesFile"));
    lblRulesFile->setWordWrap(true);
    lblRulesFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblRulesFile);

    lblRulesSummary = new QLabel(this);
    lblRulesSummary->setObjectName(QStringLiteral("lblRulesSummary"));
    lblRulesSummary->setWordWrap(true);
    layout->addWidget(lblRulesSummary);

    trvRules = new QTreeWidget(this);
    trvRules->setObjectName(QStringLiteral("trvRules"));
    trvRules->setAccessibleName(QStringLiteral("つながり表の中身"));
    trvRules->setColumnCount(2);
    trvRules->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("技")});
    trvRules->setRootIsDecorated(true);
    trvRules->setUniformRowHeights(true);
    trvRules->setWordWrap(false);
    trvRules->setTextElideMode(Qt::ElideRight);
    trvRules->header()->resizeSection(0, 170);
    trvRules->header()->setStretchLastSection(true);
    layout->addWidget(trvRules, 1);

    btnRulesEdit = new QPushButton(QStringLiteral("ファイルを開く(&E)"), this);
    btnRulesEdit->setObjectName(QStringLiteral("btnRulesEdit"));
    btnRulesEdit->setToolTip(QStringLiteral("つながり表のファイルをテキストエディターで開きます"));
    btnRulesReload = new QPushButton(QStringLiteral("読み直す(&R)"), this);
    btnRulesReload->setObjectName(QStringLiteral("btnRulesReload"));
    btnRulesReload->setToolTip(QStringLiteral("ファイルをもう一度読み込みます"));
    btnRulesClose = new QPushButton(QStringLiteral("閉じる"), this);
    btnRulesClose->setObjectName(QStringLiteral("btnRulesClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRulesEdit);
    buttons->addWidget(btnRulesReload);
    buttons->addStretch(1);
    buttons->addWidget(btnRulesClose);
    layout->addLayout(buttons);

    actRulesClose = CreateCommand(this, "actRulesClose", QStringLiteral("閉じる"),
                                  {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    addAction(actRulesClose);
    connect(actRulesClose, &QAction::triggered, this, &QWidget::close);
    connect(btnRulesClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnRulesEdit, &QPushButton::clicked, this, &RulesWindow::openInEditor);
    connect(btnRulesReload, &QPushButton::clicked, this, &RulesWindow::reloadRequested);
}

void RulesWindow::setRules(Shown shown) {
    m_shown = std::move(shown);
    const ComboRules* rules = m_shown.rules.get();
    if (m_shown.path.isEmpty()) {
        lblRulesFile->setText(QStringLiteral("キャラクターが選ばれていません"));
        lblRulesSummary->setText(QString());
    } else {
        lblRulesFile->setText(QStringLiteral("ファイル: %1").arg(m_shown.path));
        QString summary;
        if (!m_shown.present)
            summary =
                QStringLiteral("%1 はありません。どの技の後にもどの技でも続けられます").arg(m_shown.fileName);
        else if (!rules)
            summary = QStringLiteral("%1 を読み込めませんでした").arg(m_shown.fileName);
        else
            summary = RulesCountText(*rules);
        if (rules && !rules->problems.empty())
            summary += QStringLiteral("\n%1 の %2 行は使われていません（理由は「技表の点検」にあります）")
                           .arg(m_shown.fileName)
                           .arg(rules->problems.size());
        lblRulesSummary->setText(summary);
    }
    lblRulesSummary->setAccessibleName(lblRulesSummary->text());
    btnRulesEdit->setEnabled(m_shown.present);
    btnRulesReload->setEnabled(!m_shown.path.isEmpty());
    fillTree();
}

void RulesWindow::fillTree() {
    trvRules->clear();
    const ComboRules* rules = m_shown.rules.get();
    if (!rules)
        return;
    const std::vector<std::string>& table = m_shown.moveNames;
    const auto section = [this](const QString& caption, std::size_t count) {
        auto* item = new QTreeWidgetItem(trvRules, {QStringLiteral("%1（%2）").arg(caption).arg(count)});
        item->setFirstColumnSpanned(true);
        return item;
    };

    // Groups by the moves they hold; what follows, the starters and the limits as written, with the
    // moves they stand for as the tooltip.
    QTreeWidgetItem* groups = section(QStringLiteral("グループ"), rules->groups.size());
    for (const auto& group : rules->groups)
        addRow(groups, FromShiftJis(group.name), joined(inTableOrder(group.moves, table)),
               QStringLiteral("書いたもの: %1").arg(joined(itemNames(group.items))));

    const auto moves = [&table](const std::vector<std::string>& names) {
        return QStringLiteral("技: %1").arg(joined(inTableOrder(names, table)));
    };
    QTreeWidgetItem* starters = section(QStringLiteral("始動"), rules->hasStarters ? 1 : 0);
    if (rules->hasStarters)
        addRow(starters, QStringLiteral("始められる技"), joined(itemNames(rules->starterItems)),
               moves(rules->starters));
    else
        addRow(starters, QStringLiteral("始められる技"), QStringLiteral("（指定なし: どの技からでも）"),
               QString());

    QTreeWidgetItem* links = section(QStringLiteral("つながり"), rules->links.size());
    for (const auto& link : rules->links) {
        const QString name = QStringLiteral("%1 の後").arg(FromShiftJis(link.name));
        const QString from = joined(inTableOrder(link.from, table));
        if (link.items.empty())
            addRow(links, name, QStringLiteral("（なし: コンボはここで終わる）"),
                   QStringLiteral("%1 の後には何も出せません").arg(from));
        else
            addRow(
                links, name, joined(itemNames(link.items)),
                QStringLiteral("%1 の後に出せる技: %2").arg(from, joined(inTableOrder(link.moves, table))));
    }

    QTreeWidgetItem* limits = section(QStringLiteral("上限"), rules->limits.size());
    for (const auto& limit : rules->limits)
        addRow(limits, FromShiftJis(limit.name), QStringLiteral("1 コンボに %1 回まで").arg(limit.max),
               moves(limit.moves));

    trvRules->expandAll();
    trvRules->setCurrentItem(trvRules->topLevelItem(0));
}

void RulesWindow::openInEditor() {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_shown.path)))
        ShowMessageBox(this, MessageBoxKind::Error,
                       QStringLiteral("%1 を開くプログラムが見つかりませんでした").arg(m_shown.path));
}

void RulesWindow::showAndRaise() {
    if (!m_placed && m_mainWindow) {
        m_placed = true;
        PlaceBeside(*this, *m_mainWindow);
    }
    show();
    raise();
    activateWindow();
    trvRules->setFocus();
}
