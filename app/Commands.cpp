#include "app/Commands.h"

#include <QAbstractButton>
#include <QAction>

QAction* CreateCommand(QObject* parent, const char* name, const QString& text,
                       const QList<QKeySequence>& keys, const QString& does) {
    auto* command = new QAction(text, parent);
    command->setObjectName(QString::fromLatin1(name));
    command->setShortcuts(keys);
    QString tip = does.isEmpty() ? command->iconText() : does;
    if (!keys.isEmpty())
        tip += QStringLiteral(" (%1)").arg(keys.constFirst().toString(QKeySequence::NativeText));
    command->setToolTip(tip);
    return command;
}

void BindButton(QAbstractButton* button, QAction* command) {
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
    QObject::connect(button, &QAbstractButton::clicked, command, &QAction::trigger);
    QObject::connect(command, &QAction::enabledChanged, button, &QAbstractButton::setEnabled);
}
