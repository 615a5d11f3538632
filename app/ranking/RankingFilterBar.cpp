#include "app/ranking/RankingFilterBar.h"

#include "app/AccessibleControls.h"
#include "app/ShiftJisText.h"
#include "app/WheelGuard.h"
#include "app/ranking/DropDownButton.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* createCaption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

/// A menu of check boxes that stays open while they are ticked, so several are chosen at one go.
class CheckMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (toggleActive())
            return;
        QMenu::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && toggleActive())
            return;
        // Space runs a command item (すべて外す) as Return does, and the menu stays open.
        QAction* action = activeAction();
        if (key == Qt::Key_Space && action && action->isEnabled() && !action->isSeparator()) {
            action->trigger();
            return;
        }
        QMenu::keyPressEvent(event);
    }

private:
    bool toggleActive() {
        QAction* action = activeAction();
        if (!action || !action->isCheckable() || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
};

} // namespace

RankingFilterBar::RankingFilterBar(QWidget* parent) : QWidget(parent) {
    SetAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("絞り込み"));
    cmbRankMoves = new QComboBox(this);
    cmbRankMoves->setObjectName(QStringLiteral("cmbRankMoves"));
    cmbRankMoves->setAccessibleName(QStringLiteral("段数で絞り込み"));
    cmbRankMoves->addItem(QStringLiteral("指定なし"));
    for (std::size_t moves = 1; moves <= zelkomo::ComboStore::kMaxDepth; ++moves)
        cmbRankMoves->addItem(QString::number(moves));

    cmbRankMove = new QComboBox(this);
    cmbRankMove->setObjectName(QStringLiteral("cmbRankMove"));
    cmbRankMove->setAccessibleName(QStringLiteral("含む技で絞り込み"));
    cmbRankMove->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbRankMove->setMinimumContentsLength(16);

    btnRankExclude = new DropDownButton(this);
    btnRankExclude->setObjectName(QStringLiteral("btnRankExclude"));
    btnRankExclude->setAccessibleName(QStringLiteral("除外する技"));
    btnRankExclude->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    btnRankExclude->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    btnRankExclude->setFocusPolicy(Qt::StrongFocus);
    m_excludeMenu = new CheckMenu(btnRankExclude);
    m_excludeMenu->setObjectName(QStringLiteral("mnuRankExclude"));
    // A list longer than the screen scrolls in one column rather than wrapping into several.
    m_excludeMenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    btnRankExclude->setMenu(m_excludeMenu);

    cmbRankRepeats = new QComboBox(this);
    cmbRankRepeats->setObjectName(QStringLiteral("cmbRankRepeats"));
    cmbRankRepeats->setAccessibleName(QStringLiteral("同じ技を使える回数"));
    cmbRankRepeats->addItem(QStringLiteral("指定なし"));
    // Nine times is every position: no limit.
    for (std::size_t times = 1; times < zelkomo::ComboStore::kMaxDepth; ++times)
        cmbRankRepeats->addItem(QString::number(times));
    setMoves(nullptr);

    edtRankText = new QLineEdit(this);
    edtRankText->setObjectName(QStringLiteral("edtRankText"));
    edtRankText->setAccessibleName(QStringLiteral("コンボの文字で絞り込み"));
    edtRankText->setPlaceholderText(QStringLiteral("コンボに含む文字"));
    edtRankText->setClearButtonEnabled(true);

    // Two rows: what the combo is made of, then what it must not hold and its text.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->addWidget(createCaption(this, QStringLiteral("段数(&N):"), cmbRankMoves));
    first->addWidget(cmbRankMoves);
    first->addSpacing(8);
    first->addWidget(createCaption(this, QStringLiteral("技(&M):"), cmbRankMove));
    first->addWidget(cmbRankMove);
    first->addSpacing(8);
    first->addWidget(createCaption(this, QStringLiteral("同じ技は(&R)"), cmbRankRepeats));
    first->addWidget(cmbRankRepeats);
    first->addWidget(new QLabel(QStringLiteral("回まで"), this));
    first->addStretch(1);
    auto* second = new QHBoxLayout;
    second->addWidget(createCaption(this, QStringLiteral("除外する技(&X):"), btnRankExclude));
    second->addWidget(btnRankExclude, 1);
    second->addSpacing(8);
    second->addWidget(createCaption(this, QStringLiteral("文字(&T):"), edtRankText));
    second->addWidget(edtRankText, 1);
    layout->addLayout(first);
    layout->addLayout(second);
    // Tab follows the rows, left to right.
    setTabOrder(cmbRankMoves, cmbRankMove);
    setTabOrder(cmbRankMove, cmbRankRepeats);
    setTabOrder(cmbRankRepeats, btnRankExclude);
    setTabOrder(btnRankExclude, edtRankText);

    // A wheel turned over the filters while the table has the focus scrolls past them: each change
    // would start a new order or search.
    for (QComboBox* box : {cmbRankMoves, cmbRankMove, cmbRankRepeats})
        GuardWheel(box);

    connect(cmbRankMoves, &QComboBox::currentIndexChanged, this, &RankingFilterBar::changed);
    connect(cmbRankMove, &QComboBox::activated, this, [this] {
        m_chosenMove = cmbRankMove->currentData().toByteArray();
        emit changed();
    });
    connect(cmbRankRepeats, &QComboBox::currentIndexChanged, this, &RankingFilterBar::changed);
    connect(m_excludeMenu, &QMenu::triggered, this, [this](QAction* action) {
        if (action->isCheckable()) {
            const QByteArray name = action->data().toByteArray();
            m_excludedMoves.removeAll(name);
            if (action->isChecked())
                m_excludedMoves.push_back(name);
        } else {
            m_excludedMoves.clear();
            for (QAction* move : m_excludeMenu->actions())
                move->setChecked(false);
        }
        showExcluded();
        emit changed();
    });
    connect(edtRankText, &QLineEdit::textChanged, this, &RankingFilterBar::changed);
}

void RankingFilterBar::setMoves(const zelkomo::ComboStore* store) {
    cmbRankMove->clear();
    cmbRankMove->addItem(QStringLiteral("指定なし"), QByteArray());
    m_excludeMenu->clear();
    m_excludeMenu->addAction(QStringLiteral("すべて外す"))
        ->setObjectName(QStringLiteral("actRankExcludeNone"));
    m_excludeMenu->addSeparator();
    for (std::size_t move = 0; store && move < store->moveCount(); ++move) {
        const std::string& name = store->moveName(move);
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        const QString text = FromShiftJis(name);
        cmbRankMove->addItem(text, bytes);
        if (!m_chosenMove.isEmpty() && bytes == m_chosenMove)
            cmbRankMove->setCurrentIndex(cmbRankMove->count() - 1);
        // A name with an ampersand would otherwise show a shortcut.
        QAction* action =
            m_excludeMenu->addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setCheckable(true);
        action->setData(bytes);
        action->setChecked(m_excludedMoves.contains(bytes));
    }
    showExcluded();
}

/// The button names the move left out, or the first and how many; its tooltip names them all.
void RankingFilterBar::showExcluded() {
    QStringList names;
    for (const QAction* action : m_excludeMenu->actions()) {
        if (action->isCheckable() && action->isChecked())
            names.push_back(FromShiftJis(action->data().toByteArray().toStdString()));
    }
    QString text = QStringLiteral("なし");
    if (names.size() == 1)
        text = names.first();
    else if (names.size() > 1)
        text = QStringLiteral("%1 など %2 個").arg(names.first()).arg(names.size());
    btnRankExclude->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    const QString tip = QStringLiteral("除外する技: ") +
                        (names.isEmpty() ? QStringLiteral("なし") : names.join(QStringLiteral("、")));
    btnRankExclude->setToolTip(tip);
    btnRankExclude->setAccessibleDescription(tip);
}

zelkomo::LineFilter RankingFilterBar::filter() const {
    zelkomo::LineFilter filter;
    filter.moves = cmbRankMoves->currentIndex();
    // The items after "指定なし" are the store's moves in its own order, and so are the menu's
    // after its first two.
    filter.move = cmbRankMove->currentIndex() - 1;
    const QList<QAction*> actions = m_excludeMenu->actions();
    for (int i = 2; i < actions.size(); ++i) {
        if (actions[i]->isChecked())
            filter.excluded.push_back(i - 2);
    }
    filter.maxRepeats = cmbRankRepeats->currentIndex();
    filter.text = edtRankText->text().toStdU16String();
    return filter;
}
