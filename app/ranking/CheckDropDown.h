#pragma once

#include <QComboBox>
#include <QList>
#include <QModelIndex>
#include <QVariant>

class QStandardItemModel;

/// A drop-down list of check boxes, for choosing several items at one go. Its list stays open while
/// they are ticked: a click, Space or Return ticks or clears the item at hand. Its first item is a
/// command that clears them all (Return also closes the list). The field shows a summary its owner
/// sets, never an item; the keys that would pick another item in a drop-down open the list instead.
///
/// The list is the box's own, so a screen reader finds its items under the box, each with its check
/// state, and hears each change of one.
class CheckDropDown : public QComboBox {
    Q_OBJECT

public:
    explicit CheckDropDown(QWidget* parent = nullptr);

    /// Empties the list but for its first item, the command that clears the ticks, named text.
    void resetChoices(const QString& clearText);
    /// Adds an item after the others; adding one tells nobody.
    void addChoice(const QString& text, const QVariant& data, bool checked);
    int choiceCount() const;
    QVariant choiceData(int choice) const;
    bool isChecked(int choice) const;
    /// The items ticked, by their place among the choices (the command not counted).
    QList<int> checkedChoices() const;
    /// Clears every tick; toggled follows once if any was ticked.
    void clearChecks();

    /// What the field shows and a screen reader hears as its value.
    void setSummary(const QString& text);

    void showPopup() override;
    void hidePopup() override;

signals:
    /// The user ticked or cleared items.
    void toggled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The item at index ticked or cleared, or, for the command, every item cleared.
    void activate(const QModelIndex& index);
    void announceCheck(int row);

    QStandardItemModel* m_items = nullptr;
    QPersistentModelIndex m_pressed; // where the mouse went down in the list
    int m_lastRow = 0;               // the list's current row when it last closed
    bool m_filling = false;          // the list is being changed by the code, not the user
};
