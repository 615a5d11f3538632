#include "app/ranking/RankingFilterBar.h"

#include "app/AccessibleControls.h"
#include "app/ShiftJisText.h"
#include "app/WheelGuard.h"
#include "app/ranking/CheckDropDown.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel* createCaption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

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

    cmbRankExclude = new CheckDropDown(this);
    cmbRankExclude->setObjectName(QStringLiteral("cmbRankExclude"));
    cmbRankExclude->setAccessibleName(QStringLiteral("除外する技"));
    cmbRankExclude->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    cmbRankExclude->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbRankExclude->setMinimumContentsLength(12);
    cmbRankExclude->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);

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
    second->addWidget(createCaption(this, QStringLiteral("除外する技(&X):"), cmbRankExclude));
    second->addWidget(cmbRankExclude, 1);
    second->addSpacing(8);
    second->addWidget(createCaption(this, QStringLiteral("文字(&T):"), edtRankText));
    second->addWidget(edtRankText, 1);
    layout->addLayout(first);
    layout->addLayout(second);
    // Tab follows the rows, left to right.
    setTabOrder(cmbRankMoves, cmbRankMove);
    setTabOrder(cmbRankMove, cmbRankRepeats);
    setTabOrder(cmbRankRepeats, cmbRankExclude);
    setTabOrder(cmbRankExclude, edtRankText);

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
    connect(cmbRankExclude, &CheckDropDown::toggled, this, [this] {
        // A move the run lacks stays left out for the next run that has it.
        for (int choice = 0; choice < cmbRankExclude->choiceCount(); ++choice) {
            const QByteArray name = cmbRankExclude->choiceData(choice).toByteArray();
            m_excludedMoves.removeAll(name);
            if (cmbRankExclude->isChecked(choice))
                m_excludedMoves.push_back(name);
        }
        showExcluded();
        emit changed();
    });
    connect(edtRankText, &QLineEdit::textChanged, this, &RankingFilterBar::changed);
}

void RankingFilterBar::setMoves(const zelkomo::ComboStore* store) {
    cmbRankMove->clear();
    cmbRankMove->addItem(QStringLiteral("指定なし"), QByteArray());
    cmbRankExclude->resetChoices(QStringLiteral("すべて外す"));
    for (std::size_t move = 0; store && move < store->moveCount(); ++move) {
        const std::string& name = store->moveName(move);
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        const QString text = FromShiftJis(name);
        cmbRankMove->addItem(text, bytes);
        if (!m_chosenMove.isEmpty() && bytes == m_chosenMove)
            cmbRankMove->setCurrentIndex(cmbRankMove->count() - 1);
        cmbRankExclude->addChoice(text, bytes, m_excludedMoves.contains(bytes));
    }
    showExcluded();
}

/// The button names the move left out, or the first and how many; its tooltip names them all.
void RankingFilterBar::showExcluded() {
    QStringList names;
    for (const int choice : cmbRankExclude->checkedChoices())
        names.push_back(FromShiftJis(cmbRankExclude->choiceData(choice).toByteArray().toStdString()));
    QString text = QStringLiteral("なし");
    if (names.size() == 1)
        text = names.first();
    else if (names.size() > 1)
        text = QStringLiteral("%1 など %2 個").arg(names.first()).arg(names.size());
    cmbRankExclude->setSummary(text);
    const QString tip = QStringLiteral("除外する技: ") +
                        (names.isEmpty() ? QStringLiteral("なし") : names.join(QStringLiteral("、")));
    cmbRankExclude->setToolTip(tip);
    cmbRankExclude->setAccessibleDescription(tip);
}

zelkomo::LineFilter RankingFilterBar::filter() const {
    zelkomo::LineFilter filter;
    filter.moves = cmbRankMoves->currentIndex();
    // The items after "指定なし" are the store's moves in its own order, and so are the choices
    // of the moves left out.
    filter.move = cmbRankMove->currentIndex() - 1;
    for (const int choice : cmbRankExclude->checkedChoices())
        filter.excluded.push_back(choice);
    filter.maxRepeats = cmbRankRepeats->currentIndex();
    filter.text = edtRankText->text().toStdU16String();
    return filter;
}
