/*
 * Lets GUI tests act on the main window as a user would and read back what it shows. A timer in
 * the catcher answers modal boxes from inside the nested event loop that a blocking dialog runs,
 * and the expect functions then compare the records it kept. Work the window finishes later is
 * awaited by letting the event loop run, so control returns to the test with the lists or results
 * in place. Set-up errors and timeouts end the whole program through qFatal, while a failed
 * comparison only marks the current test as failed.
 */
#include "GuiTestSupport.h"

#include "ProcessStatus.h"
#include "WindowProbe.h"

#include "app/Application.h"

#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <utility>

namespace guitest {

ModalBoxCatcher::ModalBoxCatcher() {
    connect(&m_timer, &QTimer::timeout, this, &ModalBoxCatcher::poll);
    m_timer.start(5);
}

// Handles at most one dialog or box per tick; whatever is raised next is met by a later tick.
void ModalBoxCatcher::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QDialog*>(modal);
    // QMessageBox is itself a QDialog, so it is ruled out here and left to the recording below.
    // The exchange empties m_dialogAction before the action runs, so later ticks cannot start it
    // again, and with dialog as context the call is dropped if the dialog is destroyed first.
    if (m_dialogAction && dialog && dialog->isVisible() && !qobject_cast<QMessageBox*>(dialog)) {
        // Run from the event loop rather than here, so that the boxes the action raises are polled.
        QTimer::singleShot(0, dialog,
                           [dialog, action = std::exchange(m_dialogAction, {})] { action(*dialog); });
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible())
        return;
    BoxRecord record;
    record.caption = box->windowTitle();
    record.text = box->text();
    record.icon = box->icon();
    for (QAbstractButton* button : box->buttons())
        record.buttons << button->text();
    record.centre = box->frameGeometry().center();
    record.frame = box->frameGeometry();
    if (const QScreen* screen = box->screen()) {
        record.screenCentre = screen->geometry().center();
        record.screenArea = screen->availableGeometry();
    }
    // Recorded before any button is pressed, so the record is there by the time the code that
    // raised the box goes on.
    m_boxes << record;
    // The text must match exactly, mnemonic "&" included. If no button has it, m_nextButton stays
    // set for a later box and this one is closed as usual.
    if (!m_nextButton.isEmpty()) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == m_nextButton) {
                m_nextButton.clear();
                button->click();
                return;
            }
        }
    }
    // A box without an OK button is rejected, since leaving it open would block the test in its
    // event loop.
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}

// A failing QCOMPARE returns from this function only, so first() is not reached on an empty list,
// but the calling test carries on.
void expectOneBox(const ModalBoxCatcher& catcher, const QString& text, QMessageBox::Icon icon) {
    QCOMPARE(catcher.boxes().size(), 1);
    const BoxRecord& box = catcher.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Zelkomo"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons.size(), 1);
}

void expectPlacedFailureBox(const ModalBoxCatcher& catcher, const QString& message, const QString& placed) {
    QCOMPARE(catcher.boxes().size(), 1);
    const BoxRecord& box = catcher.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Zelkomo"));
    QCOMPARE(box.text, message + QLatin1Char('\n') + placed);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons.size(), 2);
    QCOMPARE(box.buttons.last(), QStringLiteral("技表の点検でこの行を開く(&T)"));
}

void answerFileDialog(ModalBoxCatcher& catcher, const QString& path) {
    // The path is captured by value because the action runs later, after this function has
    // returned. accept is invoked by name since QFileDialog declares it protected.
    catcher.onNextDialog([path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files);
        child<QLineEdit>(*files, "fileNameEdit")->setText(path);
        QMetaObject::invokeMethod(files, "accept");
    });
}

QByteArray sjis(const char* utf8) {
    const std::string bytes = zelkomo::Utf8ToShiftJis(utf8);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

long statusKb(const char* field) {
    return testsupport::StatusKb(field);
}

// Padding is counted after the conversion, in bytes: three double-byte characters take 6 bytes and
// get 26 spaces, and damage "100" gets 5 spaces before it. Neither field is cut, so a longer one
// pushes the rest to the right.
QByteArray moveLine(const char* name, const char* damage, const QByteArray& freeText) {
    QByteArray line = sjis(name);
    line = line.leftJustified(32, ' ');
    line += QByteArray(damage).rightJustified(8, ' ');
    line += freeText;
    return line;
}

ProgramFolder::ProgramFolder() {
    if (!m_dir.isValid())
        qFatal("no temporary directory");
}

void ProgramFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

// Every line gets its CR LF, the last one too; an empty list makes an empty file.
void ProgramFolder::writeLines(const QString& name, const QList<QByteArray>& lines) const {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    write(name, bytes);
}

void turnWheel(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    // Qt counts the wheel in eighths of a degree, so -120 is one 15-degree notch towards the user.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Setting the index from code does not emit activated, so it is emitted by hand, even when index
// was already the current one.
void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
    if (auto* window = qobject_cast<TMainForm*>(box->window()))
        waitForTable(*window);
}

void waitForTable(TMainForm& window) {
    // The table comes through the window's event queue, so it cannot have come before the spy.
    if (!WindowProbe(window).tableLoading())
        return;
    QSignalSpy ended(&window, &TMainForm::tableLoadEnded);
    if (!ended.wait(30000))
        qFatal("the move table was not read");
}

void waitForRun(TMainForm& window) {
    const SearchRun& run = WindowProbe(window).searchRun();
    // qWaitFor keeps processing events while it polls, which lets the run finish; it gives up
    // after two minutes.
    if (!QTest::qWaitFor([&run] { return !run.isRunning(); }, 120000))
        qFatal("the search did not end");
}

void check(QListView* list, int row) {
    list->model()->setData(list->model()->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

bool toggleItem(QComboBox* box, const QString& text) {
    const int row = box->findText(text);
    if (row < 0)
        return false;
    QAbstractItemModel* model = box->model();
    const QModelIndex index = model->index(row, box->modelColumn());
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void clickItem(QComboBox* box, int row) {
    if (!box->view()->isVisible())
        box->showPopup();
    QAbstractItemView* list = box->view();
    const QModelIndex index = box->model()->index(row, box->modelColumn());
    // Scrolled into view first, as a click on a row outside the viewport would miss it. The click
    // goes to the viewport because that is the widget that takes an item view's mouse events.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// An empty pane gives one empty string, not an empty list.
QStringList paneLines(const TMainForm& window) {
    return child<QPlainTextEdit>(window, "memResult")->toPlainText().split(QLatin1Char('\n'));
}

QString afterRunProblem(const TMainForm& window) {
    if (!child<QToolButton>(window, "btnExec")->isEnabled())
        return QStringLiteral("search button left disabled");
    if (child<QToolButton>(window, "btnCancel")->isEnabled())
        return QStringLiteral("cancel button left enabled");
    if (QApplication::overrideCursor())
        return QStringLiteral("hourglass left on");
    for (const char* name : {"lblInfo1", "lblInfo2", "lblInfo3"}) {
        const QString text = child<QLabel>(window, name)->text();
        if (!text.isEmpty())
            return QStringLiteral("%1 shows \"%2\"").arg(QLatin1String(name), text);
    }
    return {};
}

// Call it just before starting the search: the timers are not tied to a run and fire in whichever
// event processing comes next.
void atFirstProgressReport(const std::function<void()>& action) {
    QTimer::singleShot(0, [action] { QTimer::singleShot(0, action); });
}

void prepareApplication() {
    PrepareApplication();
    // Otherwise closing a test's last window would ask the application to quit, and later tests
    // still need its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

Rates currentRates() {
    const zelkomo::CorrectionSettingsRec& s = zelkomo::CorrectionSettings;
    Rates rates{s.Normal, s.Counter, s.Kouka, s.Half, s.Bound, s.WallHit};
    // AirHit is read from index 1, so entry 0 is left out; six rates and these eight make the 14
    // of kDefaultRates, in the same order.
    for (int n = 1; n <= 8; ++n)
        rates << s.AirHit[static_cast<std::size_t>(n)];
    return rates;
}

} // namespace guitest
