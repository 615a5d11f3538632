// Choosing a character and the mode of each position row.
#include "GuiTestSupport.h"
#include "SearchRun.h"

#include "ShiftJisText.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>

#include <memory>

using namespace guitest;

namespace {

/// Two characters: kaede with a table of four lines (one empty, one with a byte that does not
/// decode), gonta with two.
struct Fixture {
    ProgramFolder folder;
    QList<QByteArray> kaede{moveLine("足払い", "20"), moveLine("掌底", "10", sjis("  上段")), QByteArray(),
                            moveLine("回し蹴り", "12", QByteArray("  \xFD\xFE"))};
    QList<QByteArray> gonta{moveLine("張り手", "10"), moveLine("四股踏み", "20")};
    std::unique_ptr<TMainForm> window;

    Fixture() {
        folder.writeLines(QStringLiteral("chr.txt"),
                          {sjis("kaede   楓"), sjis("gonta   権太"), sjis("nobody  なし")});
        folder.writeLines(QStringLiteral("kaede.txt"), kaede);
        folder.writeLines(QStringLiteral("gonta.txt"), gonta);
        window = std::make_unique<TMainForm>(folder.programDir());
        window->show();
    }
    QComboBox* combo(const char* name) const { return child<QComboBox>(*window, name); }
    QComboBox* mode(int row) const { return combo(qPrintable(QStringLiteral("cmbSel%1").arg(row))); }
    QComboBox* move(int row) const { return combo(qPrintable(QStringLiteral("cmbP%1").arg(row))); }
    QListView* candidates() const { return child<QListView>(*window, "clbWaza"); }
    bool checked(int row) const {
        const QAbstractItemModel* model = candidates()->model();
        return model->data(model->index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked;
    }
};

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
};

void TestPositions::chooseCharacter() {
    Fixture f;
    auto* memResult = child<QPlainTextEdit>(*f.window, "memResult");
    memResult->setPlainText(QStringLiteral("earlier results"));
    f.combo("cmbHit1")->setCurrentIndex(2);

    choose(f.combo("cmbChr"), 0);
    const QStringList kaede = decoded(f.kaede);
    QCOMPARE(kaede[2], QString()); // the empty line is an item of its own
    QCOMPARE(itemTexts(f.candidates()->model()), kaede);
    for (int row = 1; row <= 9; ++row) {
        QCOMPARE(itemTexts(f.move(row)->model()), kaede);
        QCOMPARE(f.move(row)->currentIndex(), -1);
        QVERIFY(!f.move(row)->isEnabled());
        QCOMPARE(f.mode(row)->currentIndex(), 0);
    }

    // A second choice reloads and resets everything set since.
    check(f.candidates(), 1);
    choose(f.mode(4), 1);
    choose(f.move(4), 3);
    choose(f.mode(5), 2);
    choose(f.combo("cmbChr"), 1);
    QCOMPARE(itemTexts(f.candidates()->model()), decoded(f.gonta));
    for (int row = 0; row < f.gonta.size(); ++row)
        QVERIFY(!f.checked(row));
    for (int row = 1; row <= 9; ++row) {
        QCOMPARE(itemTexts(f.move(row)->model()), decoded(f.gonta));
        QCOMPARE(f.move(row)->currentIndex(), -1);
        QVERIFY(!f.move(row)->isEnabled());
        QCOMPARE(f.mode(row)->currentIndex(), 0);
    }
    QCOMPARE(f.combo("cmbHit1")->currentIndex(), 2);
    QCOMPARE(memResult->toPlainText(), QStringLiteral("earlier results"));
}

void TestPositions::tableNotFound_data() {
    QTest::addColumn<bool>("directory"); // a directory of the table's name is not a file
    QTest::newRow("no file") << false;
    QTest::newRow("directory") << true;
}

void TestPositions::tableNotFound() {
    QFETCH(bool, directory);
    Fixture f;
    if (directory)
        QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("nobody.txt")));
    choose(f.combo("cmbChr"), 0);
    check(f.candidates(), 3);
    choose(f.mode(2), 1);
    choose(f.move(2), 1);

    ModalBoxCatcher catcher;
    choose(f.combo("cmbChr"), 2);
    QCOMPARE(catcher.boxes().size(), 1);
    const BoxRecord& box = catcher.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Zelkomo"));
    QCOMPARE(box.text, QStringLiteral("技表データファイルが見つかりません"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY2((box.centre - box.screenCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("box at %1,%2; screen centre %3,%4")
                            .arg(box.centre.x())
                            .arg(box.centre.y())
                            .arg(box.screenCentre.x())
                            .arg(box.screenCentre.y())));

    // The previous character's lists, checks and choices stay.
    QCOMPARE(itemTexts(f.candidates()->model()), decoded(f.kaede));
    QVERIFY(f.checked(3));
    QCOMPARE(f.mode(2)->currentIndex(), 1);
    QCOMPARE(f.move(2)->currentIndex(), 1);
    QVERIFY(f.move(2)->isEnabled());
}

void TestPositions::tableUnreadable() {
    Fixture f;
    choose(f.combo("cmbChr"), 0);
    check(f.candidates(), 0);
    // A regular file that no read succeeds on, even for root.
    const QString table = f.folder.path() + QStringLiteral("/nobody.txt");
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), table));

    ModalBoxCatcher catcher;
    choose(f.combo("cmbChr"), 2);
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().text, QStringLiteral("ﾌｧｲﾙ %1 は開けません.").arg(table));
    QCOMPARE(catcher.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(catcher.boxes().first().caption, QStringLiteral("Zelkomo"));
    QCOMPARE(itemTexts(f.candidates()->model()), decoded(f.kaede));
    QCOMPARE(itemTexts(f.move(9)->model()), decoded(f.kaede));
    QVERIFY(f.checked(0));
}

void TestPositions::modeEnablesFixedMove_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("starter fixed") << 1 << 1 << true;
    QTest::newRow("starter candidates") << 1 << 2 << false;
    QTest::newRow("5th none") << 6 << 0 << false;
    QTest::newRow("8th fixed") << 9 << 1 << true;
}

void TestPositions::modeEnablesFixedMove() {
    QFETCH(int, row);
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    Fixture f;
    choose(f.combo("cmbChr"), 0);
    choose(f.mode(row), 1 - mode % 2); // start from the other state
    choose(f.mode(row), mode);
    for (int other = 1; other <= 9; ++other)
        QCOMPARE(f.move(other)->isEnabled(), other == row && enabled);
    // Only the user's choice counts: an index set by code changes nothing.
    f.mode(row)->setCurrentIndex(enabled ? 0 : 1);
    QCOMPARE(f.move(row)->isEnabled(), enabled);
}

void TestPositions::fixedMoveKeptAcrossModes() {
    Fixture f;
    choose(f.combo("cmbChr"), 0);
    choose(f.mode(3), 1);
    QVERIFY(f.move(3)->isEnabled());
    QCOMPARE(f.window->searchRun().FixedMoveLine(2), std::string());
    choose(f.move(3), 3);
    choose(f.mode(3), 2);
    QVERIFY(!f.move(3)->isEnabled());
    choose(f.mode(3), 1);
    QVERIFY(f.move(3)->isEnabled());
    QCOMPARE(f.move(3)->currentIndex(), 3);
    // The search gets the line's own bytes, including those that do not decode for display.
    QCOMPARE(QByteArray::fromStdString(f.window->searchRun().FixedMoveLine(2)), f.kaede[3]);
    QCOMPARE(f.window->searchRun().Mode(2), 1);
    QCOMPARE(f.window->searchRun().Mode(0), 0);
}

QTEST_MAIN(TestPositions)
#include "tst_positions.moc"
