#include "app/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr char kCaptionProperty[] = "accessibleCaption";
constexpr char kRoleProperty[] = "accessibleRole";

/// A plain widget in the role it plays.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
};

class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        QString shown = box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        if (t == QAccessible::Value)
            return shown;
        if (t == QAccessible::Name && box()->accessibleName().isEmpty() && !shown.isEmpty())
            return shown;
        return QAccessibleWidget::text(t);
    }

    // The popup list, and the line edit of an editable box.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    // A box with a name of its own is not labelled by its group frame as well: a screen reader
    // prefers the label to the name.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if (!box()->accessibleName().isEmpty()) {
            found.removeIf([](const QPair<QAccessibleInterface*, QAccessible::Relation>& relation) {
                return relation.second == QAccessible::Label &&
                       qobject_cast<QGroupBox*>(relation.first->object()) != nullptr;
            });
        }
        return found;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

class CaptionedLabelAccessible : public QAccessibleWidget {
public:
    explicit CaptionedLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString caption = widget()->property(kCaptionProperty).toString();
        const QString shown = static_cast<QLabel*>(widget())->text().trimmed();
        if (shown.isEmpty())
            return caption;
        // "技数:5" names itself.
        return shown.startsWith(caption) ? shown : caption + QLatin1Char(' ') + shown;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
};

QAccessibleInterface* accessibleControl(const QString& className, QObject* object) {
    const QVariant role = object->property(kRoleProperty);
    if (role.isValid() && object->isWidgetType())
        return new RoleAccessible(static_cast<QWidget*>(object),
                                  static_cast<QAccessible::Role>(role.toInt()));
    if (className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QLabel") && object->property(kCaptionProperty).isValid())
        return new CaptionedLabelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleControl);
        return true;
    }();
    Q_UNUSED(installed);
}

void SetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

void SetAccessibleCaption(QLabel* label, const QString& caption) {
    label->setProperty(kCaptionProperty, caption);
}
