#include "app/WrappedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

WrappedText::WrappedText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappedText::layOut(QTextLayout& layout, int width) const {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, height));
        height += leading + line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

int WrappedText::heightForWidth(int width) const {
    QTextLayout layout(m_text);
    return layOut(layout, width);
}

QSize WrappedText::sizeHint() const {
    // As wide as the text on one line, up to the width of a long line of text.
    const int oneLine = QFontMetrics(font()).horizontalAdvance(m_text);
    const int width = std::min(oneLine, 80 * QFontMetrics(font()).averageCharWidth());
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    const int width = QFontMetrics(font()).averageCharWidth() * 10;
    return {width, heightForWidth(width)};
}

void WrappedText::paintEvent(QPaintEvent*) {
    QTextLayout layout(m_text);
    layOut(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
}
