#include "app/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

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
        // A box without a current item shows its placeholder, and is heard by it.
        if (!box()->isEditable() && box()->currentIndex() < 0)
            shown = box()->placeholderText();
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

/// A label's text as a person reads it: without the zero-width spaces that let long numbers wrap and,
/// for a label that gives its buddy a shortcut, without the shortcut's marks ("段数(&N):" reads
/// "段数:", "技(&M)" reads "技"; "&&" is an ampersand).
QString readableText(QString text, bool mnemonic) {
    text.remove(QChar(0x200B));
    if (!mnemonic)
        return text;
    static const QRegularExpression shortcut(QStringLiteral("\\(&[^&]\\)"));
    text.remove(shortcut);
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

/// A label whose text reaches a screen reader whatever its name: Qt on Linux gives a label's text
/// only as its name, so a label named for what it shows ("一致した行数") would keep its text ("一致:
/// 3 / 10 行") to itself. Its text is offered as text as well, read-only; a label given a caption is
/// named by the caption and what it shows ("位置 3").
///
/// A label that shows a picture (the icon of a message box) is an image, its text its description.
class LabelAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleImageInterface {
public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override {
        return showsPicture() ? QAccessible::Graphic : QAccessible::StaticText;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && !showsPicture())
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ImageInterface && showsPicture())
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return label()->pixmap().deviceIndependentSize().toSize(); }
    QPoint imagePosition() const override { return rect().topLeft(); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QVariant caption = widget()->property(kCaptionProperty);
        const QString shown = readableName();
        if (caption.isValid()) {
            if (shown.isEmpty())
                return caption.toString();
            // "技数:5" names itself.
            return shown.startsWith(caption.toString()) ? shown
                                                        : caption.toString() + QLatin1Char(' ') + shown;
        }
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? shown : name;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }
    // The field a label is the buddy of is labelled by it; the label says so too.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        QWidget* buddy = label()->buddy();
        if (buddy && (match & QAccessible::Labelled))
            found.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return found;
    }

    // The text, read-only and without a caret or selection.
    QString text(int startOffset, int endOffset) const override {
        const QString all = plainText();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        endOffset = std::clamp(endOffset < 0 ? static_cast<int>(all.size()) : endOffset, startOffset,
                               static_cast<int>(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(plainText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    bool showsPicture() const { return label()->text().isEmpty() && !label()->pixmap().isNull(); }
    bool rich() const {
        return Qt::mightBeRichText(label()->text()) && label()->textFormat() != Qt::PlainText;
    }
    /// The text as it shows, but for the breaks it may wrap at.
    QString plainText() const {
        return readableText(
            rich() ? QTextDocumentFragment::fromHtml(label()->text()).toPlainText() : label()->text(), false);
    }
    /// The text as the label's name.
    QString readableName() const {
        return readableText(plainText(), !rich() && label()->buddy() != nullptr).trimmed();
    }
};

QAccessibleInterface* accessibleControl(const QString& className, QObject* object) {
    const QVariant role = object->property(kRoleProperty);
    if (role.isValid() && object->isWidgetType())
        return new RoleAccessible(static_cast<QWidget*>(object),
                                  static_cast<QAccessible::Role>(role.toInt()));
    if (className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QLabel"))
        return new LabelAccessible(static_cast<QLabel*>(object));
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

void SetAnnouncedText(QLabel* label, const QString& text) {
    const QString before = label->text();
    if (before == text)
        return;
    label->setText(text);
    QAccessibleTextUpdateEvent event(label, 0, before, text);
    QAccessible::updateAccessibility(&event);
}
