#pragma once

#include <QStyledItemDelegate>

/// Draws list items close together, 12 pixels high or, where the font's lines need more, a line and
/// a pixel above and below it, so that descenders never touch the next item; and as wide as the
/// longest line of a fixed-pitch list when told its length, so that no line is cut short or elided.
class CompactItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kItemHeight = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// The height of an item in the given font.
    static int itemHeight(const QFont& font);

    /// Half-width columns of the longest line; 0 measures each item by itself.
    void setTextColumns(int columns) { m_textColumns = columns; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_textColumns = 0;
};
