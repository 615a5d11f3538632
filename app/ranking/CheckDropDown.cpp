#include "app/ranking/CheckDropDown.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

namespace {

/// The list never shows more rows than this at once; it scrolls.
constexpr int kMostRows = 24;

bool isReturn(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

/// The keys that close a drop-down's list.
bool closesList(const QKeyEvent* key) {
    const bool altArrow =
        (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && (key->modifiers() & Qt::AltModifier);
    return key->matches(QKeySequence::Cancel) || key->key() == Qt::Key_F4 || altArrow;
}

} // namespace

CheckDropDown::CheckDropDown(QWidget* parent) : QComboBox(parent), m_items(new QStandardItemModel(this)) {
    setModel(m_items);
    // The wheel would pick an item; it scrolls what holds the box instead.
    setFocusPolicy(Qt::StrongFocus);
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    connect(m_items, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (m_filling)
            return;
        announceCheck(item->row());
        emit toggled();
    });
    // The field shows the summary, never an item; an item made current (by Qt's own keys in the
    // list) is let go again.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            setCurrentIndex(-1);
    });
    resetChoices(QString());
}

void CheckDropDown::resetChoices(const QString& clearText) {
    m_filling = true;
    m_items->clear();
    auto* command = new QStandardItem(clearText);
    command->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_items->appendRow(command);
    m_filling = false;
    setCurrentIndex(-1);
    m_lastRow = 0;
    view()->setMinimumWidth(0);
}

void CheckDropDown::addChoice(const QString& text, const QVariant& data, bool checked) {
    m_filling = true;
    auto* item = new QStandardItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setData(data, Qt::UserRole);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_items->appendRow(item);
    m_filling = false;
    // The list opens as wide as its longest item, its check box and a scroll bar.
    QAbstractItemView* list = view();
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    const int chrome =
        indicator + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    list->setMinimumWidth(std::max(list->minimumWidth(), fontMetrics().horizontalAdvance(text) + chrome));
}

int CheckDropDown::choiceCount() const {
    return m_items->rowCount() - 1;
}

QVariant CheckDropDown::choiceData(int choice) const {
    return m_items->item(choice + 1)->data(Qt::UserRole);
}

bool CheckDropDown::isChecked(int choice) const {
    return m_items->item(choice + 1)->checkState() == Qt::Checked;
}

QList<int> CheckDropDown::checkedChoices() const {
    QList<int> checked;
    for (int choice = 0; choice < choiceCount(); ++choice) {
        if (isChecked(choice))
            checked.push_back(choice);
    }
    return checked;
}

void CheckDropDown::clearChecks() {
    QList<int> cleared;
    m_filling = true;
    for (int row = 1; row < m_items->rowCount(); ++row) {
        QStandardItem* item = m_items->item(row);
        if (item->checkState() != Qt::Unchecked) {
            item->setCheckState(Qt::Unchecked);
            cleared.push_back(row);
        }
    }
    m_filling = false;
    if (cleared.isEmpty())
        return;
    for (const int row : cleared)
        announceCheck(row);
    emit toggled();
}

void CheckDropDown::setSummary(const QString& text) {
    // Kept as the placeholder, the text a box without a current item is heard by.
    setPlaceholderText(text);
    update();
}

void CheckDropDown::showPopup() {
    QAbstractItemView* list = view();
    const QRect area = screen()->availableGeometry();
    // As many rows as half the screen's free height holds, so that the list fits above or below the
    // box; the rest scrolls.
    const int row = std::max(1, list->sizeHintForRow(0));
    setMaxVisibleItems(std::clamp(area.height() / 2 / row - 1, 1, kMostRows));
    const int widest = list->minimumWidth();
    list->setMinimumWidth(std::min(widest, area.width() - 4));
    QComboBox::showPopup();
    list->setMinimumWidth(widest);
    // Qt places the list within the whole screen; it keeps clear of the panels too.
    QWidget* popup = list->window();
    if (popup != window() && popup->isVisible()) {
        QRect placed = popup->geometry();
        if (placed.bottom() > area.bottom())
            placed.moveBottom(area.bottom());
        if (placed.top() < area.top())
            placed.moveTop(area.top());
        popup->setGeometry(placed.intersected(area));
    }
    // The list opens at the item it closed at, so that a screen reader names where the user is.
    const QModelIndex current = m_items->index(std::min(m_lastRow, m_items->rowCount() - 1), 0);
    list->setCurrentIndex(current);
    list->scrollTo(current);
}

void CheckDropDown::hidePopup() {
    m_lastRow = std::max(0, view()->currentIndex().row());
    QComboBox::hidePopup();
}

void CheckDropDown::activate(const QModelIndex& index) {
    if (!index.isValid())
        return;
    if (index.row() == 0) {
        clearChecks();
        return;
    }
    QStandardItem* item = m_items->itemFromIndex(index);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

/// The item's new check state, told to a screen reader as a check box's would be.
void CheckDropDown::announceCheck(int row) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(view(), changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

bool CheckDropDown::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        // A click ticks the item it went down and up on; the list stays open.
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex at = list->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && at.isValid() && at == m_pressed)
                activate(at);
            m_pressed = QModelIndex();
            return true;
        }
        return QComboBox::eventFilter(watched, event);
    }
    if (watched != list)
        return QComboBox::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Return is the list's, not the drop-down's, which would pick the item; Esc closes the list,
        // not the window as well.
        auto* key = static_cast<QKeyEvent*>(event);
        if (isReturn(key) || closesList(key)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (closesList(key)) {
            hidePopup();
            return true;
        }
        if (key->key() == Qt::Key_Space || isReturn(key)) {
            const QModelIndex current = list->currentIndex();
            activate(current);
            if (isReturn(key) && current.row() == 0)
                hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckDropDown::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();
        return;
    case Qt::Key_Space:
    case Qt::Key_F4:
        QComboBox::keyPressEvent(event);
        return;
    default:
        // Letters would pick an item by its name: the key goes on to the window unused.
        event->ignore();
    }
}

void CheckDropDown::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void CheckDropDown::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The summary in the colour of a chosen item, not the grey of a placeholder.
    option.currentText = placeholderText();
    option.currentIcon = QIcon();
    option.palette = palette();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
