#include "app/ranking/RankingFilterBar.h"

#include "app/ShiftJisText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* createCaption(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

RankingFilterBar::RankingFilterBar(QWidget* parent) : QWidget(parent) {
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
    setMoves(nullptr);

    edtRankText = new QLineEdit(this);
    edtRankText->setObjectName(QStringLiteral("edtRankText"));
    edtRankText->setAccessibleName(QStringLiteral("コンボの文字で絞り込み"));
    edtRankText->setPlaceholderText(QStringLiteral("コンボに含む文字"));
    edtRankText->setClearButtonEnabled(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createCaption(this, QStringLiteral("段数(&N):"), cmbRankMoves));
    layout->addWidget(cmbRankMoves);
    layout->addSpacing(8);
    layout->addWidget(createCaption(this, QStringLiteral("技(&M):"), cmbRankMove));
    layout->addWidget(cmbRankMove);
    layout->addSpacing(8);
    layout->addWidget(createCaption(this, QStringLiteral("文字(&T):"), edtRankText));
    layout->addWidget(edtRankText, 1);

    connect(cmbRankMoves, &QComboBox::currentIndexChanged, this, &RankingFilterBar::changed);
    connect(cmbRankMove, &QComboBox::activated, this, [this] {
        m_chosenMove = cmbRankMove->currentData().toByteArray();
        emit changed();
    });
    connect(edtRankText, &QLineEdit::textChanged, this, &RankingFilterBar::changed);
}

void RankingFilterBar::setMoves(const zelkomo::ComboStore* store) {
    cmbRankMove->clear();
    cmbRankMove->addItem(QStringLiteral("指定なし"), QByteArray());
    if (!store)
        return;
    for (std::size_t move = 0; move < store->moveCount(); ++move) {
        const std::string& name = store->moveName(move);
        const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
        cmbRankMove->addItem(FromShiftJis(name), bytes);
        if (!m_chosenMove.isEmpty() && bytes == m_chosenMove)
            cmbRankMove->setCurrentIndex(cmbRankMove->count() - 1);
    }
}

zelkomo::LineFilter RankingFilterBar::filter() const {
    zelkomo::LineFilter filter;
    filter.moves = cmbRankMoves->currentIndex();
    // The items after "指定なし" are the store's moves in its own order.
    filter.move = cmbRankMove->currentIndex() - 1;
    filter.text = edtRankText->text().toStdU16String();
    return filter;
}
