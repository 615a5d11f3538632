// Choosing a character and the mode of each position row.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>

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
    void initTestCase() { setUpApplication(); }
    void chooseCharacter();
    void tableNotFound_data();
    void tableNotFound();
    void tableUnreadable();
    void modeEnablesFixedMove_data();
    void modeEnablesFixedMove();
    void fixedMoveKeptAcrossModes();
    void listModelsKeepTheirContract();
};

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
