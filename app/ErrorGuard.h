#pragma once

#include "data/Failure.h"

#include <QString>

#include <functional>

class QWidget;

/// The message of the error box: the failure's text, with a period added when its last character
/// sorts after ".".
QString ErrorBoxText(const QString& message);

/// A failure as the error box tells it.
struct FailureReport {
    QString message;        ///< the failure's text
    zelkomo::LineSite site; ///< the line of a data file it is about; number 0 for none
    /// Where it is and what: the file, the line, the move, the field and the message; empty for none.
    QString placed;

    bool isEmpty() const { return message.isEmpty(); }
};

/// Opens the table check at the line of a data file.
using OpenAtLine = std::function<void(const zelkomo::LineSite& site)>;

/// The text of the failure being handled; only within a catch block.
QString CurrentFailureText();
/// The failure being handled, with where it is when it names a line; only within a catch block.
FailureReport CurrentFailure();

/// The error box of failure: its message and, for a failure at a line of a data file, what and where
/// it is on a second line, and with openAt given, a button that opens the table check at that line.
void ShowFailureBox(QWidget* parent, const FailureReport& failure, const OpenAtLine& openAt = {});

/// Runs one event handler or start-up step. A failure it throws ends it and is shown in the error
/// box over parent (openAt as ShowFailureBox takes it); nothing reaches Qt. Returns false when the
/// step failed.
bool RunGuarded(QWidget* parent, const std::function<void()>& step, const OpenAtLine& openAt = {});
