// Choosing a character and the mode of each position row.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace guitest;
using zelkomo::kPositionCount;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

namespace {

/// Four lines, one empty and one with a byte that does not decode.
QList<QByteArray> kaedeTable() {
    return {moveLine("足払い", "20"), moveLine("掌底", "10", sjis("  上段")), QByteArray(),
            moveLine("回し蹴り", "12", QByteArray("  \xFD\xFE"))};
}

QList<QByteArray> gontaTable() {
    return {moveLine("張り手", "10"), moveLine("四股踏み", "20")};
}

/// kaede and gonta with their tables, and nobody without one.
QList<Character> characters() {
    return {{"kaede", "楓", kaedeTable()}, {"gonta", "権太", gontaTable()}, {"nobody", "なし", {}, false}};
}

QStringList itemTexts(const QAbstractItemModel* model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

QStringList decoded(const QList<QByteArray>& lines) {
    QStringList texts;
    for (const QByteArray& line : lines)
        texts << FromShiftJis(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    return texts;
}

} // namespace

class TestPositions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void chooseCharacter();
    void tableNotFound_data();
    void tableNotFound();
    void tableUnreadable();
    void modeEnablesFixedMove_data();
    void modeEnablesFixedMove();
    void fixedMoveKeptAcrossModes();
    void listModelsKeepTheirContract();
    void wheelChangesOnlyAFocusedList();
    void pageKeysWorkFromAnywhere_data();
    void pageKeysWorkFromAnywhere();
    void spaceTicksEverySelectedRow();
};

void TestPositions::wheelChangesOnlyAFocusedList() {
    WindowFixture f(characters());
    f.openWithCharacter(0);
    f.activate();
    f.setPositions({ModeFixed, ModeNone, ModeNone, ModeCandidates}, {1});
    auto* characters = f.get<QComboBox>("cmbChr");
    auto* hit = f.get<QComboBox>("cmbHit1");
    hit->setCurrentIndex(0);
    characters->setFocus();
    QVERIFY(characters->hasFocus());
    // The user scrolls over the rows with the focus elsewhere: nothing changes, nothing takes the focus.
    const QList<QComboBox*> boxes = {f.modeBox(3), f.moveBox(0), hit, f.modeBox(0)};
    for (QComboBox* box : boxes) {
        const int before = box->currentIndex();
        turnWheel(box);
        QCOMPARE(box->currentIndex(), before);
    }
    QVERIFY(characters->hasFocus());
    QCOMPARE(f.searchedFixedLine(0), f.moveBox(0)->itemData(1).toByteArray().toStdString());
    // A list the user has moved to still takes the wheel.
    f.modeBox(5)->setFocus();
    turnWheel(f.modeBox(5));
    QCOMPARE(f.modeBox(5)->currentIndex(), ModeFixed);
    QVERIFY(f.moveBox(5)->isEnabled()); // as the user's choice, it enables the row's move list
    hit->setFocus();
    turnWheel(hit);
    QCOMPARE(hit->currentIndex(), 1);
    // Over the unfocused character list neither.
    hit->setFocus();
    const int character = characters->currentIndex();
    turnWheel(characters);
    QCOMPARE(characters->currentIndex(), character);
}

void TestPositions::pageKeysWorkFromAnywhere_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("a mode list") << QStringLiteral("cmbSel4");
    QTest::newRow("a fixed-move list") << QStringLiteral("cmbP1");
    QTest::newRow("the character list") << QStringLiteral("cmbChr");
    QTest::newRow("the hit state") << QStringLiteral("cmbHit1");
}

void TestPositions::pageKeysWorkFromAnywhere() {
    QFETCH(QString, focus);
    WindowFixture f(characters());
    f.openWithCharacter(0);
    f.activate();
    f.setPositions({ModeFixed, ModeNone, ModeNone, ModeCandidates}, {1});
    auto* pages = f.get<QTabWidget>("ptbMain");
    auto* box = f.get<QComboBox>(qPrintable(focus));
    box->setFocus();
    const int item = box->currentIndex();
    const auto press = [](int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    };
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0}, // round to the first
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const auto& step : steps) {
        box->setFocus();
        press(step.key, step.modifiers);
        QCOMPARE(pages->currentIndex(), step.page);
        QCOMPARE(box->currentIndex(), item);
    }
    // From the candidate list and the results pane too.
    for (const char* name : {"clbWaza", "memResult"}) {
        pages->setCurrentWidget(f.get<QWidget>(name)->parentWidget()->parentWidget());
        const int page = pages->currentIndex();
        f.get<QWidget>(name)->setFocus();
        press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages->currentIndex(), (page + 1) % 3);
    }
    QCOMPARE(f.searchedMode(3), ModeCandidates);
}

void TestPositions::spaceTicksEverySelectedRow() {
    WindowFixture f(characters());
    f.openWithCharacter(0);
    f.activate();
    auto* list = f.get<QListView>("clbWaza");
    f.get<QTabWidget>("ptbMain")->setCurrentIndex(1);
    list->setFocus();
    const auto ticked = [&f, list] {
        QList<int> rows;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (f.isChecked(row))
                rows << row;
        }
        return rows;
    };
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(ticked(), (QList<int>{0, 1, 2, 3}));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(ticked(), QList<int>());
    // Rows 1 and 3 picked with Ctrl, 3 the current one: Space ticks both, then clears both.
    list->setCurrentIndex(list->model()->index(1, 0));
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
    list->selectionModel()->setCurrentIndex(list->model()->index(3, 0), QItemSelectionModel::NoUpdate);
    check(list, 1); // a mixed start: the current row's state decides
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(ticked(), (QList<int>{1, 3}));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(ticked(), QList<int>());
    // A single row, as before.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(ticked(), QList<int>{2});
}

void TestPositions::chooseCharacter() {
    WindowFixture f(characters());
    f.open();
    auto* memResult = f.get<QPlainTextEdit>("memResult");
    memResult->setPlainText(QStringLiteral("earlier results"));
    f.get<QComboBox>("cmbHit1")->setCurrentIndex(2);

    f.chooseCharacter(0);
    const QStringList kaede = decoded(kaedeTable());
    QCOMPARE(kaede[2], QString()); // the empty line is an item of its own
    QCOMPARE(itemTexts(f.get<QListView>("clbWaza")->model()), kaede);
    for (int p = 0; p < kPositionCount; ++p) {
        QCOMPARE(itemTexts(f.moveBox(p)->model()), kaede);
        QCOMPARE(f.moveBox(p)->currentIndex(), -1);
        QVERIFY(!f.moveBox(p)->isEnabled());
        QCOMPARE(f.modeBox(p)->currentIndex(), ModeNone);
    }

    // A second choice reloads and resets everything set since.
    f.checkRows({1});
    choose(f.modeBox(3), ModeFixed);
    choose(f.moveBox(3), 3);
    choose(f.modeBox(4), ModeCandidates);
    f.chooseCharacter(1);
    const QStringList gonta = decoded(gontaTable());
    QCOMPARE(itemTexts(f.get<QListView>("clbWaza")->model()), gonta);
    for (int row = 0; row < gonta.size(); ++row)
        QVERIFY(!f.isChecked(row));
    for (int p = 0; p < kPositionCount; ++p) {
        QCOMPARE(itemTexts(f.moveBox(p)->model()), gonta);
        QCOMPARE(f.moveBox(p)->currentIndex(), -1);
        QVERIFY(!f.moveBox(p)->isEnabled());
        QCOMPARE(f.modeBox(p)->currentIndex(), ModeNone);
    }
    QCOMPARE(f.get<QComboBox>("cmbHit1")->currentIndex(), 2);
    QCOMPARE(memResult->toPlainText(), QStringLiteral("earlier results"));
}

void TestPositions::tableNotFound_data() {
    QTest::addColumn<bool>("directory"); // a directory of the table's name is not a file
    QTest::newRow("no file") << false;
    QTest::newRow("directory") << true;
}

void TestPositions::tableNotFound() {
    QFETCH(bool, directory);
    WindowFixture f(characters());
    if (directory)
        QVERIFY(QDir(f.folder().path()).mkdir(QStringLiteral("nobody.txt")));
    f.openWithCharacter(0);
    f.checkRows({3});
    choose(f.modeBox(1), ModeFixed);
    choose(f.moveBox(1), 1);

    ModalBoxCatcher catcher;
    f.chooseCharacter(2);
    expectOneBox(catcher, QStringLiteral("技表データファイルが見つかりません"), QMessageBox::NoIcon);
    const BoxRecord& box = catcher.boxes().first();
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY2((box.centre - box.screenCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box at %1,%2; screen centre %3,%4")
                            .arg(box.centre.x())
                            .arg(box.centre.y())
                            .arg(box.screenCentre.x())
                            .arg(box.screenCentre.y())));

    // The previous character's lists, checks and choices stay.
    QCOMPARE(itemTexts(f.get<QListView>("clbWaza")->model()), decoded(kaedeTable()));
    QVERIFY(f.isChecked(3));
    QCOMPARE(f.modeBox(1)->currentIndex(), ModeFixed);
    QCOMPARE(f.moveBox(1)->currentIndex(), 1);
    QVERIFY(f.moveBox(1)->isEnabled());
}

void TestPositions::tableUnreadable() {
#ifdef Q_OS_WIN
    QSKIP("needs a regular file no read succeeds on, a link to /proc/self/mem");
#endif
    WindowFixture f(characters());
    f.openWithCharacter(0);
    f.checkRows({0});
    // A regular file that no read succeeds on, even for root.
    const QString table = f.folder().path() + QStringLiteral("/nobody.txt");
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), table));

    ModalBoxCatcher catcher;
    f.chooseCharacter(2);
    expectOneBox(catcher, QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(table), QMessageBox::Critical);
    QCOMPARE(itemTexts(f.get<QListView>("clbWaza")->model()), decoded(kaedeTable()));
    QCOMPARE(itemTexts(f.moveBox(8)->model()), decoded(kaedeTable()));
    QVERIFY(f.isChecked(0));
}

void TestPositions::modeEnablesFixedMove_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("starter fixed") << 0 << int(ModeFixed) << true;
    QTest::newRow("starter candidates") << 0 << int(ModeCandidates) << false;
    QTest::newRow("5th none") << 5 << int(ModeNone) << false;
    QTest::newRow("8th fixed") << 8 << int(ModeFixed) << true;
}

void TestPositions::modeEnablesFixedMove() {
    QFETCH(int, position);
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    WindowFixture f(characters());
    f.openWithCharacter(0);
    choose(f.modeBox(position), enabled ? ModeNone : ModeFixed); // start from the other state
    choose(f.modeBox(position), mode);
    for (int other = 0; other < kPositionCount; ++other)
        QCOMPARE(f.moveBox(other)->isEnabled(), other == position && enabled);
    // Only the user's choice counts: an index set by code changes nothing.
    f.modeBox(position)->setCurrentIndex(enabled ? ModeNone : ModeFixed);
    QCOMPARE(f.moveBox(position)->isEnabled(), enabled);
}

void TestPositions::fixedMoveKeptAcrossModes() {
    WindowFixture f(characters());
    f.openWithCharacter(0);
    choose(f.modeBox(2), ModeFixed);
    QVERIFY(f.moveBox(2)->isEnabled());
    QCOMPARE(f.searchedFixedLine(2), std::string());
    choose(f.moveBox(2), 3);
    choose(f.modeBox(2), ModeCandidates);
    QVERIFY(!f.moveBox(2)->isEnabled());
    choose(f.modeBox(2), ModeFixed);
    QVERIFY(f.moveBox(2)->isEnabled());
    QCOMPARE(f.moveBox(2)->currentIndex(), 3);
    // The search gets the line's own bytes, including those that do not decode for display.
    QCOMPARE(QByteArray::fromStdString(f.searchedFixedLine(2)), kaedeTable()[3]);
    QCOMPARE(f.searchedMode(2), int(ModeFixed));
    QCOMPARE(f.searchedMode(0), int(ModeNone));
}

// Qt's model tester watches the character list, the move lists and the candidate list through loads,
// ticks and a choice that loads nothing.
void TestPositions::listModelsKeepTheirContract() {
    WindowFixture f(characters());
    f.open();
    using Tester = QAbstractItemModelTester;
    QAbstractItemModel* candidates = f.get<QListView>("clbWaza")->model();
    const Tester characterList(f.get<QComboBox>("cmbChr")->model(), Tester::FailureReportingMode::QtTest);
    const Tester moveList(f.moveBox(0)->model(), Tester::FailureReportingMode::QtTest);
    const Tester candidateList(candidates, Tester::FailureReportingMode::QtTest);

    f.chooseCharacter(0);
    f.checkRows({1, 3});
    QVERIFY(candidates->setData(candidates->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!candidates->setData(candidates->index(3, 0), QStringLiteral("text"), Qt::EditRole));
    QVERIFY(candidates->flags(candidates->index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!f.isChecked(1) && f.isChecked(3));
    ModalBoxCatcher catcher;
    f.chooseCharacter(2);
    QCOMPARE(catcher.boxes().size(), 1);
    f.chooseCharacter(1);
    QCOMPARE(candidates->rowCount(), 2);
    QVERIFY(!f.isChecked(0) && !f.isChecked(1));
    f.chooseCharacter(0);
    QCOMPARE(f.moveBox(0)->model()->rowCount(), 4);
}

QTEST_MAIN(TestPositions)
#include "tst_positions.moc"
