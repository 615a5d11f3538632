#pragma once

#include <QString>

class QFontMetrics;
class QSize;
class QWidget;

enum class MessageBoxKind {
    Plain, ///< no icon, centred on the screen: the program's own messages
    Error, ///< critical icon: a failure
    About, ///< the program's icon, captioned "Zelkomo について": what the program is
};

/// text as a box within area shows it: lines cut to a thousand characters, and once the lines would
/// take more of the area's height than there is, the rest counted: "ほか N 件".
QString FittedText(const QString& text, const QFontMetrics& metrics, const QSize& area);

/// Shows a modal box with an OK button and the application title as caption, and waits for it. Every
/// box of the program comes through here. With a choice, a second button of that text stands beside
/// OK, which stays the default and what Esc chooses; returns true when the user pressed the second.
bool ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text, const QString& choice = {});
