#pragma once

#include <QToolButton>

class QStyleOptionComboBox;

/// A button that opens its menu and looks like the drop-down lists beside it: its text at the left
/// of a field, an arrow at the right, the field highlighted while it has the focus.
class DropDownButton : public QToolButton {
    Q_OBJECT

public:
    explicit DropDownButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void comboStyleOption(QStyleOptionComboBox& option) const;
};
