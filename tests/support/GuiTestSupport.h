#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>

class QComboBox;
class QDialog;
class QListView;
class QPlainTextEdit;
class QWidget;
class TMainForm;

namespace guitest {

/// What a message box showed.
struct BoxRecord {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QPoint centre;       // of the box, on the screen
    QPoint screenCentre; // of the screen it is on
    QRect frame;         // the box with its frame, on the screen
    QRect screenArea;    // the available area of the screen it is on
};

/// Watches for modal message boxes, records each one and presses its OK button. Create it before the
/// action that raises a box (building the window included).
class ModalBoxCatcher : public QObject {
public:
    ModalBoxCatcher();
    const QList<BoxRecord>& boxes() const { return m_boxes; }
    /// Runs action once on the next modal dialog that is not a message box, when it shows. The action
    /// should close the dialog; message boxes it raises are caught as usual.
    void onNextDialog(std::function<void(QDialog&)> action) { m_dialogAction = std::move(action); }
    /// Presses the button of that text on the next box instead of OK.
    void pressOnNextBox(const QString& button) { m_nextButton = button; }

private:
    void poll();
    QTimer m_timer;
    QList<BoxRecord> m_boxes;
    std::function<void(QDialog&)> m_dialogAction;
    QString m_nextButton;
};

/// Answers the next file dialog with path, typed as the user types it.
void answerFileDialog(ModalBoxCatcher& catcher, const QString& path);

/// Shift-JIS bytes of UTF-8 text.
QByteArray sjis(const char* utf8);

/// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it is missing.
long statusKb(const char* field);

/// A move line: name padded to 32 bytes, the damage field right-aligned in bytes 33..40, free text after.
QByteArray moveLine(const char* name, const char* damage, const QByteArray& freeText = QByteArray());

/// A temporary program directory holding the files a test writes into it.
class ProgramFolder {
public:
    ProgramFolder();
    /// The folder's path with the separators of this machine, as the program is given its own folder.
    QString path() const { return QDir::toNativeSeparators(m_dir.path()); }
    std::string programDir() const { return path().toStdString(); }
    /// Writes bytes to name; lines are joined with CR LF.
    void write(const QString& name, const QByteArray& bytes) const;
    void writeLines(const QString& name, const QList<QByteArray>& lines) const;

private:
    QTemporaryDir m_dir;
};

/// Selects index in box the way a user does: the index changes, then activated is emitted. In the
/// main window it returns once a table that the choice reads is in the lists.
void choose(QComboBox* box, int index);
/// Returns once the table of the character chosen last is in the window's lists (or failed to be
/// read); at once when none is being read.
void waitForTable(TMainForm& window);
/// Returns once the window's search has ended; at once when none runs. A run past the store ends
/// from the event loop once its best lines come, after the search button's click has returned.
void waitForRun(TMainForm& window);
/// A turn of the mouse wheel over the middle of widget, one notch down.
void turnWheel(QWidget* widget);
/// Ticks the check box of row in the check list.
void check(QListView* list, int row);
/// Ticks the item named text in the drop-down's list of check boxes, or clears it when ticked, as
/// its check box does; false when the list has no such item or it has no check box.
bool toggleItem(QComboBox* box, const QString& text);
/// Opens the drop-down's list and clicks its item at row, as a user does; the list may stay open.
void clickItem(QComboBox* box, int row);
/// The lines of the results pane.
QStringList paneLines(const TMainForm& window);
/// Empty when the window is as a run leaves it (search enabled, cancel disabled, no hourglass, the
/// progress labels empty), otherwise what is wrong.
QString afterRunProblem(const TMainForm& window);
/// The child of parent named name, at any depth; a test that asks for one that is missing ends.
template <typename T> T* child(const QObject& parent, const char* name);

/// Checks that catcher caught exactly one box, and that it is a box of the program: the application
/// title as caption, text, icon and one button.
void expectOneBox(const ModalBoxCatcher& catcher, const QString& text, QMessageBox::Icon icon);
/// Checks that catcher caught exactly one error box, of a failure at a line of a data file: the
/// failure's message, where it is on a line of its own, and beside OK a button that opens the table
/// check at that line.
void expectPlacedFailureBox(const ModalBoxCatcher& catcher, const QString& message, const QString& placed);

/// Runs action at the first progress report of the next search: the first queued call lands in the
/// event processing before the header line, and queues the second, which lands at the first report.
void atFirstProgressReport(const std::function<void()>& action);

/// Sets the application up as the program does; call once from initTestCase.
void prepareApplication();

/// The correction rates in table order: Normal, Counter, Kouka, Half, Bound, WallHit, AirHit[1..8].
using Rates = QList<int>;
inline const Rates kDefaultRates{100, 150, 125, 50, 50, 80, 80, 80, 64, 51, 40, 32, 26, 20};
/// The rates start-up read into CorrectionSettings.
Rates currentRates();

} // namespace guitest

#include "app/Unit1.h"

#include <QtTest>

template <typename T> T* guitest::child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s in %s", name, qPrintable(parent.objectName()));
    return found;
}
