#include "app/lists/CompactItemDelegate.h"

#include <QFontMetrics>

#include <algorithm>

int CompactItemDelegate::itemHeight(const QFont& font) {
    return std::max(kItemHeight, QFontMetrics(font).height() + 2);
}

QSize CompactItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_textColumns > 0) {
        // A list of uniform items is measured by its first one: widen it to the longest line.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QFontMetrics metrics(item.font);
        const int longest = m_textColumns * metrics.horizontalAdvance(QLatin1Char(' '));
        size.rwidth() += longest - metrics.horizontalAdvance(item.text);
    }
    return {size.width(), itemHeight(option.font)};
}
