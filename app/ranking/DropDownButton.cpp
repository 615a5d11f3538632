#include "app/ranking/DropDownButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QStyleOption>
#include <QStylePainter>

DropDownButton::DropDownButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void DropDownButton::comboStyleOption(QStyleOptionComboBox& option) const {
    option.initFrom(this);
    option.editable = false;
    option.frame = true;
    // The text escapes '&' for the button's mnemonics; the field shows it as written.
    option.currentText = text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    option.subControls = QStyle::SC_All;
    if (isDown() || (menu() && menu()->isVisible())) {
        option.state |= QStyle::State_On | QStyle::State_Sunken;
        option.activeSubControls = QStyle::SC_ComboBoxArrow;
    }
}

void DropDownButton::keyPressEvent(QKeyEvent* event) {
    // The keys that open a drop-down list open the menu too.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_F4 || altDown) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void DropDownButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    comboStyleOption(option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QSize DropDownButton::sizeHint() const {
    QStyleOptionComboBox option;
    comboStyleOption(option);
    const QSize text = fontMetrics().size(Qt::TextSingleLine, option.currentText);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

QSize DropDownButton::minimumSizeHint() const {
    return sizeHint();
}
