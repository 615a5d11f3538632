#include "app/PaneCycle.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

bool canFocus(const QWidget* widget) {
    return widget && widget->isEnabled() && widget->isVisibleTo(widget->window());
}

/// Moves along the buttons of a pane with the arrow keys and presses them with Return.
class ButtonRow : public QObject {
public:
    explicit ButtonRow(QWidget* pane) : QObject(pane), m_pane(pane) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button->click();
            return true;
        }
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        const QList<QAbstractButton*> buttons = usable();
        const auto at = buttons.indexOf(button);
        if (at < 0 || buttons.size() < 2)
            return true;
        const auto step = key == Qt::Key_Right ? 1 : buttons.size() - 1;
        buttons[(at + step) % buttons.size()]->setFocus(Qt::OtherFocusReason);
        return true;
    }

    /// The buttons that can take the focus, left to right.
    QList<QAbstractButton*> usable() const {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : m_pane->findChildren<QAbstractButton*>()) {
            if (canFocus(button))
                buttons.append(button);
        }
        std::stable_sort(buttons.begin(), buttons.end(),
                         [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        return buttons;
    }

private:
    QWidget* m_pane;
};

class PaneCycle : public QObject {
public:
    PaneCycle(QWidget* window, const QList<QWidget*>& panes) : QObject(window), m_window(window) {
        for (QWidget* pane : panes) {
            Pane entry{pane, nullptr, nullptr};
            if (!pane->findChildren<QAbstractButton*>().isEmpty() && !firstTaker(pane)) {
                entry.buttons = new ButtonRow(pane);
                for (QAbstractButton* button : pane->findChildren<QAbstractButton*>())
                    button->installEventFilter(entry.buttons);
            }
            m_panes.push_back(entry);
        }
    }

    void move(int step) {
        QWidget* focus = m_window->focusWidget();
        const int count = static_cast<int>(m_panes.size());
        int current = -1;
        for (int i = 0; i < count; ++i) {
            if (focus && (m_panes[i].pane == focus || m_panes[i].pane->isAncestorOf(focus))) {
                current = i;
                m_panes[i].last = focus;
            }
        }
        // From outside every pane, F6 goes to the first and Shift+F6 to the last.
        const int start = current >= 0 ? current : (step > 0 ? count - 1 : 0);
        for (int tried = 1; tried <= count; ++tried) {
            const int next = ((start + step * tried) % count + count) % count;
            if (QWidget* target = targetOf(m_panes[static_cast<std::size_t>(next)])) {
                target->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }

private:
    struct Pane {
        QWidget* pane;
        QPointer<QWidget> last;
        ButtonRow* buttons;
    };

    /// The first control of pane that Tab would reach.
    static QWidget* firstTaker(QWidget* pane) {
        if (canFocus(pane) && (pane->focusPolicy() & Qt::TabFocus))
            return pane;
        for (QWidget* child : pane->findChildren<QWidget*>()) {
            if (canFocus(child) && (child->focusPolicy() & Qt::TabFocus))
                return child;
        }
        return nullptr;
    }

    static QWidget* targetOf(const Pane& pane) {
        if (canFocus(pane.last))
            return pane.last;
        if (pane.buttons) {
            const QList<QAbstractButton*> buttons = pane.buttons->usable();
            return buttons.isEmpty() ? nullptr : buttons.constFirst();
        }
        return firstTaker(pane.pane);
    }

    QWidget* m_window;
    std::vector<Pane> m_panes;
};

} // namespace

void CyclePanes(QWidget* window, const QList<QWidget*>& panes) {
    auto* cycle = new PaneCycle(window, panes);
    auto* next = new QAction(window);
    next->setObjectName(QStringLiteral("actNextPane"));
    next->setShortcut(QKeySequence(Qt::Key_F6));
    auto* previous = new QAction(window);
    previous->setObjectName(QStringLiteral("actPreviousPane"));
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    QObject::connect(next, &QAction::triggered, cycle, [cycle] { cycle->move(1); });
    QObject::connect(previous, &QAction::triggered, cycle, [cycle] { cycle->move(-1); });
    window->addActions({next, previous});
}
