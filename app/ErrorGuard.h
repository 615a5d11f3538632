#pragma once

#include <QString>

#include <functional>

class QWidget;

/// The message of the error box: the failure's text, with a period added when its last character
/// sorts after ".".
QString ErrorBoxText(const QString& message);

/// The text of the failure being handled; only within a catch block.
QString CurrentFailureText();

/// Runs one event handler or start-up step. A failure it throws ends it and is shown in the error
/// box over parent; nothing reaches Qt. Returns false when the step failed.
bool RunGuarded(QWidget* parent, const std::function<void()>& step);
