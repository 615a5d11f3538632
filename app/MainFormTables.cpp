#include "app/Unit1.h"

#include "app/FaultText.h"
#include "app/MessageBox.h"
#include "app/ShiftJisText.h"
#include "app/lists/CompactItemDelegate.h"
#include "app/lists/DataLineModel.h"
#include "app/lists/DataLines.h"
#include "app/lists/MoveCheckModel.h"
#include "app/rules/RulesControl.h"
#include "app/tablecheck/TableCheckWindow.h"

#include "data/ComboRules.h"
#include "data/FileRead.h"
#include "data/MoveData.h"
#include "data/MoveTableFolder.h"
#include "data/NativePath.h"
#include "data/ShiftJis.h"
#include "data/Unitini.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QListView>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <stop_token>

// The window's data files: the character list, the chosen character's move table in the lists, and
// the check of both.

using namespace zelkomo;

namespace {

/// What the popup of a drop-down adds around its list: its frame and margins.
int popupFrame(const QAbstractItemView* list) {
    const auto* container = qobject_cast<const QFrame*>(list->parentWidget());
    if (!container)
        return 0;
    const QMargins margins = container->layout() ? container->layout()->contentsMargins() : QMargins();
    return 2 * container->frameWidth() + margins.left() + margins.right();
}

/// The check of a data file the window has just read, from its bytes read once more; nothing when they
/// cannot be read again, so that the window keeps what it loaded.
std::shared_ptr<const TableCheck> checkDataFile(const std::string& path,
                                                const std::function<TableCheck(std::string_view)>& check) {
    std::string bytes;
    if (ReadFileBounded(path, kDataFileLimit, bytes) != ReadResult::Read)
        return nullptr;
    return std::make_shared<TableCheck>(check(bytes));
}

/// A move table read off the user-interface thread, with what the window takes of it besides its lines.
struct ReadTable {
    std::shared_ptr<const DataLines> lines;
    std::shared_ptr<const TableCheck> check;
    std::vector<std::string> names;
};

} // namespace

void TMainForm::fillCharacterList() {
    // A model over the lines, not one item each: a list of a million characters fills at once.
    auto* characters = new DataLineModel(cmbChr);
    const std::string path = JoinPath(ProgramDir, "chr.txt");
    characters->setLines(LoadDataLines(path));
    // The folder is listed once for every key of the list, instead of a look-up for each.
    const MoveTableFolder tables(ProgramDir);
    m_characterCheck = checkDataFile(path, [&tables](std::string_view bytes) {
        return CheckCharacterList("chr.txt", bytes,
                                  [&tables](std::string_view key) { return tables.holds(key); });
    });
    characters->setCheck(m_characterCheck);
    cmbChr->setModel(characters);
    cmbChr->setCurrentIndex(-1);
    showTableCheck();
}

void TMainForm::cmbChrChange() {
    chooseCharacterRow(cmbChr->currentIndex());
}

/// Steps 4 to 7 of choosing a character: the table into the lists, every row back to none.
void TMainForm::loadMoveTable(const std::string& key, std::function<void()> then) {
    // Read first, so that an unreadable table leaves the lists as they were. A table at the limit of
    // lines takes longer to read than a window may stand still: it is read on a thread of its own,
    // and the lists take it when it comes.
    std::string path = MoveTablePath(key);
    std::string file = ShiftJisToUtf8(MoveTableFileName(key));
    m_tableLoad.replaceWith(BackgroundJob::start(
        this,
        [path = std::move(path), file = std::move(file)](const std::stop_token& stop) {
            ReadTable table;
            table.lines = LoadDataLines(path, file);
            if (stop.stop_requested())
                return table; // another choice took its place: nobody takes this one
            table.check =
                checkDataFile(path, [&file](std::string_view bytes) { return CheckMoveTable(file, bytes); });
            table.names = MoveNamesOf(table.lines->raw);
            return table;
        },
        [this, key, then = std::move(then)](JobResult<ReadTable> result) {
            showCommandStates();
            RunGuarded(
                this,
                [&] {
                    if (result.failure)
                        std::rethrow_exception(result.failure);
                    ReadTable& table = *result.value;
                    fitListsToLines(ShownColumns(table.lines->widestBytes));
                    m_candidateModel->setLines(table.lines);
                    m_moveListModel->setLines(std::move(table.lines));
                    m_moveCheck = std::move(table.check);
                    m_candidateModel->setCheck(m_moveCheck);
                    m_moveListModel->setCheck(m_moveCheck);
                    for (QComboBox* box : cmbP)
                        box->setCurrentIndex(-1);
                    for (QComboBox* box : cmbSel)
                        box->setCurrentIndex(ModeNone);
                    for (QComboBox* box : cmbP)
                        box->setEnabled(false);
                    m_loadedKey = key;
                    m_rules->load(key, std::move(table.names));
                    showTableCheck();
                    if (then)
                        then();
                },
                openCheckAt());
            emit tableLoadEnded();
        }));
    showCommandStates();
}

/// The commands that would race a search or the table being read are disabled while either is under
/// way, cancel is enabled while a search is: the one place of their enabled state. Nothing here throws.
void TMainForm::showCommandStates() {
    const bool loading = m_tableLoad.pending();
    const bool idle = !m_searching && !loading;
    actExec->setEnabled(idle);
    // The rates of a run are taken when it starts, and a set-up being opened sets them once its
    // table is read: the properties dialog waits for both.
    actProperty->setEnabled(idle);
    // A set-up changes the character and the rows: not under a run. Nor is one saved then, since
    // the save dialog would hold the run still while it is open.
    actOpenSetup->setEnabled(idle);
    actSaveSetup->setEnabled(idle);
    actCancel->setEnabled(m_searching);
    // The rows and the candidates go back to none when the table comes: what was chosen there
    // meanwhile would be lost.
    // Focus in one of them moves on while they are disabled, and comes back once the table is in
    // unless the user has moved it since.
    const auto waiting = [this](const QWidget* control) {
        return control && (GroupBox2->isAncestorOf(control) || GroupBox3->isAncestorOf(control));
    };
    const bool holdFocus = loading && !m_focusHeld && waiting(focusWidget());
    if (holdFocus)
        m_focusHeld = focusWidget();
    GroupBox2->setEnabled(!loading);
    GroupBox3->setEnabled(!loading);
    if (holdFocus)
        m_focusMovedTo = focusWidget();
    if (!loading && m_focusHeld) {
        if (focusWidget() == m_focusMovedTo)
            m_focusHeld->setFocus();
        m_focusHeld = nullptr;
    }
    for (QAction* command : {actCheckAll, actUncheckAll, actToggleCandidates, actCheckUsable})
        command->setEnabled(!loading);
}

/// The warning button, shown while the character list or the chosen table has lines a search cannot
/// use, tells which file and how many; the table check lists them.
void TMainForm::showTableCheck() {
    QStringList unusable;
    for (const TableCheck* check : {m_characterCheck.get(), m_moveCheck.get(), m_rules->check().get()}) {
        if (check && !check->clean())
            unusable << UnusableLinesText(*check);
    }
    actCheck->setToolTip(unusable.isEmpty() ? actCheck->text() : unusable.join(QLatin1Char('\n')));
    btnCheck->setVisible(!unusable.isEmpty());
    m_checkWindow->setChecks(m_characterCheck, m_moveCheck, m_rules->check());
}

void TMainForm::btnCheckClick() {
    m_checkWindow->showProblem(m_checkLine > 0 ? m_moveCheck.get() : nullptr, m_checkLine);
}

OpenAtLine TMainForm::openCheckAt() {
    return [this](const LineSite& site) {
        const TableCheck* check = m_moveCheck && m_moveCheck->file == site.file ? m_moveCheck.get() : nullptr;
        m_checkWindow->showProblem(check, site.number);
    };
}

void TMainForm::fitListsToLines(int columns) {
    if (auto* delegate = qobject_cast<CompactItemDelegate*>(clbWaza->itemDelegate()))
        delegate->setTextColumns(columns);
    for (QComboBox* box : cmbP) {
        if (auto* delegate = qobject_cast<CompactItemDelegate*>(box->itemDelegate()))
            delegate->setTextColumns(columns);
        // The drop-down opens as wide as the longest line, not just as wide as the box, and never
        // wider than the screen.
        QAbstractItemView* list = box->view();
        const int chrome =
            2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        const int wanted = columns * fontMetrics().horizontalAdvance(QLatin1Char(' ')) + chrome;
        list->setMinimumWidth(std::min(wanted, screen()->availableGeometry().width() - popupFrame(list)));
    }
}
