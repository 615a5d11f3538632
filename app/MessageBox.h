#pragma once

#include <QString>

class QWidget;

enum class MessageBoxKind {
    Plain, ///< no icon, centred on the screen: the program's own messages
    Error, ///< critical icon: a failure
    About, ///< the program's icon, captioned "Zelkomo について": what the program is
};

/// Shows a modal box with one OK button and the application title as caption, and waits for it.
/// Every box of the program comes through here.
void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text);
