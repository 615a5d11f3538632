#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QObject;

/// A command of a window as an action: its text, its shortcuts, and a tooltip that names its first
/// shortcut after what it does ("検索実行 (F5)"). Its enabled state is the one its buttons show.
QAction* CreateCommand(QObject* parent, const char* name, const QString& text,
                       const QList<QKeySequence>& keys, const QString& does = QString());

/// A push button that runs command when clicked and is enabled exactly while the command is; a tool
/// button takes its command with setDefaultAction instead.
void BindButton(QAbstractButton* button, QAction* command);
