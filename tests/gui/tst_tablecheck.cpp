// The table check in the window: the marks in the lists, the warning button, the window that lists
// every line the search would refuse or misread, and the columns it shows by byte.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"
#include "app/tablecheck/TableCheckModel.h"
#include "app/tablecheck/TableCheckWindow.h"

#include "data/ShiftJis.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace guitest;
using zelkomo::CheckCharacterList;
using zelkomo::CheckMoveTable;
using zelkomo::TableCheck;

namespace {

// The size travels with the data, so a NUL inside the array survives into the string. The "NUL
// byte" row depends on that: a conversion by C string would cut its line after 4 bytes.
std::string bytesOf(const QByteArray& bytes) {
    return bytes.toStdString();
}

std::shared_ptr<const TableCheck> moveCheck(const QList<QByteArray>& lines) {
    return std::make_shared<TableCheck>(CheckMoveTable("kaede.txt", bytesOf(lines.join("\r\n") + "\r\n")));
}

/// Where text starts in line, counted in Shift-JIS bytes as the window's font shows them.
qsizetype byteColumn(const QString& line, const QString& text) {
    // QString counts characters while the table's columns count bytes, so the part before the
    // match is converted and measured. After two kanji and a space the index is 3 but the column
    // is 5. Text that isn't found gives -1, which equals no expected column and so fails the
    // comparison.
    const qsizetype at = line.indexOf(text);
    return at < 0 ? -1 : static_cast<qsizetype>(zelkomo::Utf8ToShiftJis(line.left(at).toStdString()).size());
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a test with the slot of the same
// name ending in _data, which supplies its rows. The tests build their own windows or checks, so
// none relies on what an earlier one left behind.
class TestTableCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void detailShowsTheColumnsByByte();
    void modelListsTheCharacterListFirst();
    void listsMarkTheLinesASearchCannotUse();
    void buttonShowsOnlyForProblems();
    void candidateMenuOpensTheCheckAtItsLine();
    void failureBoxOpensTheCheckAtItsLine_data();
    void failureBoxOpensTheCheckAtItsLine();
    void missingTableNamesTheFileLookedFor();
    void wholeFileFaultIsOneRow();
    void namesLookalikesAndTheNulByte_data();
    void namesLookalikesAndTheNulByte();
};

namespace {

/// kaede's table: line 2 has a damage with a letter O, line 4 a tab, line 5 is empty.
QList<QByteArray> kaedeTable() {
    return {moveLine("弱パンチ", "30"), moveLine("中パンチ", "3O"), moveLine("強パンチ", "60"),
            sjis("足払い") + "\t20", QByteArray()};
}

/// kaede with problems in her table, gonta with none, and tsubakihime, whose key is cut to
/// "tsubakih" so that her table is never found.
QList<Character> characters() {
    return {{"kaede", "楓", kaedeTable()},
            {"gonta", "権太", {moveLine("張り手", "10"), moveLine("四股踏み", "20")}},
            {"tsubakihime", "椿姫", {moveLine("扇", "5")}}};
}

/// Opens the next context menu that pops up and triggers its item of text there.
void chooseFromNextMenu(const QString& text) {
    // Call this before asking for the menu. The callers check the outcome as soon as the request
    // returns, so the choice has to be made by a timer that fires while the menu is open. The text
    // is captured by value because this function has returned by then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        // Until a menu is the active popup the timer just tries again, every 5 ms.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the item is triggered, since the action may run an event loop in which
        // the timer would fire again. The timer is deleted later because this code runs inside its
        // own signal.
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                break;
            }
        }
        // Triggering an action from code doesn't close the menu, so it is closed here. That also
        // happens when no item has the text: nothing is triggered and the caller's checks show it.
        menu->close();
    });
    timer->start(5);
}

} // namespace

void TestTableCheck::listsMarkTheLinesASearchCannotUse() {
    WindowFixture fixture(characters());
    TMainForm& window = fixture.openWithCharacter(0);
    const QAbstractItemModel* candidates = fixture.get<QListView>("clbWaza")->model();
    const QAbstractItemModel* moves = window.MoveBoxes[0]->model();
    const QStringList tips = {
        QString(), QStringLiteral("威力 '3O' の O は英字のオー（数字の 0 ではありません）"), QString(),
        QStringLiteral("桁の区切りにタブがあります"), QStringLiteral("空の行です")};
    for (int row = 0; row < tips.size(); ++row) {
        for (const QAbstractItemModel* model : {candidates, moves}) {
            const QModelIndex index = model->index(row, 0);
            QCOMPARE(index.data(Qt::ToolTipRole).toString(), tips[row]);
            // Every line has an icon, a blank one when it reads fine, so that the columns stay in line.
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            QVERIFY(!icon.isNull());
            const QImage image = icon.pixmap(QSize(16, 16)).toImage();
            // A blank icon isn't null, so isNull() can't tell it from a mark. The pixels are
            // searched for one that isn't fully transparent: rows 1, 3 and 4 must have one, rows 0
            // and 2 must not. The loops use the image's own size, which may exceed 16 on a scaled
            // display.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y) {
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) != 0;
            }
            QCOMPARE(drawn, !tips[row].isEmpty());
        }
    }
    // The character list marks tsubakihime, whose table is looked for as tsubakih.txt.
    const QAbstractItemModel* list = fixture.get<QComboBox>("cmbChr")->model();
    // The two problems of one line stand on separate lines in the tooltip, whereas the check's
    // fault column joins them with "、". Kaede's entry stays unmarked below: faults inside a table
    // are no faults of the character list.
    QCOMPARE(list->index(2, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("キーが 8 バイトを超えています\n技表 tsubakih.txt が見つかりません"));
    QCOMPARE(list->index(0, 0).data(Qt::ToolTipRole).toString(), QString());

    // A clean table has no marks, not even blank ones.
    fixture.chooseCharacter(1);
    // These are the model pointers taken before the change of character. The window has to refill
    // its models in place, as a replaced one would leave the pointers stale.
    QVERIFY(candidates->index(0, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(moves->index(1, 0).data(Qt::ToolTipRole).isNull());
}

void TestTableCheck::buttonShowsOnlyForProblems() {
    // Without tsubakihime the list is clean: the button shows with kaede's table alone.
    QList<Character> clean = characters();
    clean.removeLast();
    WindowFixture fixture(clean);
    ModalBoxCatcher catcher;
    fixture.open();
    QToolButton* button = fixture.button("btnCheck");
    QVERIFY(!button->isVisible());
    QCOMPARE(button->accessibleName(), QStringLiteral("技表の点検"));
    fixture.chooseCharacter(0);
    QVERIFY(button->isVisible());
    QCOMPARE(button->toolTip(), QStringLiteral("kaede.txt の 3 行は検索に使えません"));
    // The button must lie between the lblInfo3 label and the search's progress bar without
    // touching either. geometry() is relative to the parent, so the comparison has a meaning only
    // while the three share one.
    QVERIFY(button->geometry().right() < fixture.get<QWidget>("prbSearch")->geometry().left());
    QVERIFY(button->geometry().left() > fixture.get<QLabel>("lblInfo3")->geometry().right());
    fixture.chooseCharacter(1);
    QVERIFY(!button->isVisible());
    fixture.chooseCharacter(0);

    QTest::mouseClick(button, Qt::LeftButton);
    TableCheckWindow* check = fixture.window().tableCheckWindow();
    QVERIFY(check->isVisible());
    QCOMPARE(check->model()->rowCount(), 3);

    // Esc and Ctrl+W close the check alone, as they close the ranking and the rules window.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        // Activation is asynchronous and shortcuts depend on the active window, so the keys wait
        // until the check has become active. Without the wait they could miss it or reach the main
        // window.
        check->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), check);
        // No widget may have the focus, in which case the keys go to the window itself.
        QWidget* focus = QApplication::focusWidget();
        QTest::keySequence(focus ? focus : check, keys);
        QVERIFY2(!check->isVisible(), qPrintable(keys.toString()));
        QVERIFY(fixture.window().isVisible());
        // Opens the check again for the next key sequence. After the last round it stays open, so
        // the search below runs with the check in view.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(check->isVisible());
    }

    // The search's own box keeps its text as its first line: a fixed line whose damage is not an
    // integer.
    fixture.setPositions({zelkomo::ModeFixed}, {1});
    fixture.search();
    expectPlacedFailureBox(catcher, QStringLiteral("'3O' は整数ではありません."),
                           QStringLiteral("kaede.txt 2 行目 中パンチ の威力 '3O' は整数ではありません"));

    // With the character list's problem too, the tooltip names both files.
    WindowFixture both(characters());
    // Here tsubakihime is in the list, so the tooltip has two lines, the character list's before
    // the table's.
    both.openWithCharacter(0);
    QCOMPARE(both.button("btnCheck")->toolTip(),
             QStringLiteral("chr.txt の 1 行は検索に使えません\nkaede.txt の 3 行は検索に使えません"));
}

void TestTableCheck::candidateMenuOpensTheCheckAtItsLine() {
    WindowFixture fixture(characters());
    TMainForm& window = fixture.openWithCharacter(0);
    // The menu is asked for at a position taken from visualRect, which depends on the list's
    // layout, so the tab that holds the list is brought to the front first.
    child<QTabWidget>(window, "ptbMain")->setCurrentIndex(1);
    auto* list = fixture.get<QListView>("clbWaza");
    // Arms the choice, then emits the signal a right click would cause, at the centre of the row.
    // The order matters: once the menu is open, nothing after the emit runs until it has closed.
    const auto menuAt = [list](int row, const QString& item) {
        chooseFromNextMenu(item);
        emit list->customContextMenuRequested(list->visualRect(list->model()->index(row, 0)).center());
    };
    menuAt(3, QStringLiteral("技表の点検"));
    TableCheckWindow* check = window.tableCheckWindow();
    QVERIFY(check->isVisible());
    // Row 0 is the character list's; kaede's line 4 is the second of hers.
    QCOMPARE(child<QTableView>(*check, "grdCheck")->currentIndex().row(), 2);
    QVERIFY(child<QPlainTextEdit>(*check, "memCheckDetail")
                ->toPlainText()
                .startsWith(QStringLiteral("kaede.txt 4 行目")));

    // Select all takes the marked lines too; leaving them out is what the item for usable lines
    // does.
    menuAt(0, QStringLiteral("すべて選択"));
    for (int row = 0; row < 5; ++row)
        QVERIFY(fixture.isChecked(row));
    menuAt(0, QStringLiteral("すべて解除"));
    for (int row = 0; row < 5; ++row)
        QVERIFY(!fixture.isChecked(row));
    // Lines 2, 4 and 5 of kaede's table are marked: the rest is ticked, from the menu or by Ctrl+U.
    fixture.checkRows({1});
    menuAt(0, QStringLiteral("使える行だけ選択"));
    for (int row = 0; row < 5; ++row)
        QCOMPARE(fixture.isChecked(row), row == 0 || row == 2);
    // Cleared again so that the ticks checked next can only come from Ctrl+U and not be left over
    // from the menu. The key needs the window active and the list focused.
    menuAt(0, QStringLiteral("すべて解除"));
    fixture.activate();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_U, Qt::ControlModifier);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(fixture.isChecked(row), row == 0 || row == 2);
}

void TestTableCheck::failureBoxOpensTheCheckAtItsLine_data() {
    QTest::addColumn<QList<QByteArray>>("table");
    QTest::addColumn<int>("mode"); // of the starter, the position that reads the bad line
    QTest::addColumn<int>("row");  // of the bad line in the table
    QTest::addColumn<QString>("placed");
    const QList<QByteArray> small{moveLine("弱斬り", "10"), moveLine("強斬り", "20"),
                                  moveLine("立ち弱斬り", "2O")};
    const QString third = QStringLiteral("kaede.txt 3 行目 立ち弱斬り の威力 '2O' は整数ではありません");
    QTest::newRow("candidate") << small << int(zelkomo::ModeCandidates) << 2 << third;
    QTest::newRow("fixed move") << small << int(zelkomo::ModeFixed) << 2 << third;
    // Far down a long list of faults, which the check has to scroll to.
    QList<QByteArray> faults;
    for (int n = 1; n <= 80; ++n)
        faults << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(n)), "x");
    QTest::newRow("far down the check")
        << faults << int(zelkomo::ModeCandidates) << 69
        << QStringLiteral("kaede.txt 70 行目 技70 の威力 'x' は整数ではありません");
}

void TestTableCheck::failureBoxOpensTheCheckAtItsLine() {
    QFETCH(QList<QByteArray>, table);
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(QString, placed);
    WindowFixture fixture({{"kaede", "楓", table}});
    TMainForm& window = fixture.openWithCharacter(0);
    // A fixed position takes the bad row as its move. A candidate position has no move of its own,
    // hence -1, and gets the row by having it ticked instead.
    fixture.setPositions({mode}, {mode == zelkomo::ModeFixed ? row : -1});
    if (mode == zelkomo::ModeCandidates)
        fixture.checkRows({row});
    TableCheckWindow* check = window.tableCheckWindow();
    QVERIFY(!check->isVisible());

    ModalBoxCatcher catcher;
    // Arranged before the search starts, because the failure box is modal and search() can't
    // return until a button has been pressed.
    catcher.pressOnNextBox(QStringLiteral("技表の点検でこの行を開く(&T)"));
    fixture.search();
    // The search's own text is the placed message from its first quote on, plus a full stop: "…
    // の威力 '2O' は整数ではありません" gives "'2O' は整数ではありません.".
    const QString field = placed.mid(placed.indexOf(QLatin1Char('\'')));
    expectPlacedFailureBox(catcher, field + QLatin1Char('.'), placed);

    // The check opens at the line's fault, in sight, with its detail.
    QTRY_VERIFY(check->isVisible());
    auto* grid = child<QTableView>(*check, "grdCheck");
    const QModelIndex current = grid->currentIndex();
    // Both pointers are verified before they are used. The problem's number counts lines from 1
    // while row counts from 0, hence the + 1 below.
    const auto [file, problem] = check->model()->problemAt(current.row());
    QVERIFY(file && problem);
    QCOMPARE(file->file, std::string("kaede.txt"));
    QCOMPARE(problem->number, static_cast<std::size_t>(row) + 1);
    QVERIFY(child<QPlainTextEdit>(*check, "memCheckDetail")
                ->toPlainText()
                .startsWith(QStringLiteral("kaede.txt %1 行目").arg(row + 1)));
    // Being current isn't enough: the cell's whole rectangle must lie within the viewport, which
    // for row 69 takes scrolling.
    QVERIFY(grid->viewport()->rect().contains(grid->visualRect(current)));
}

void TestTableCheck::missingTableNamesTheFileLookedFor() {
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    TMainForm& window = fixture.openWithCharacter(0);
    // Kaede's 5 rows are the reference. Tsubakihime's own table has a single line, so an unchanged
    // count after the failed choice shows that the list still holds what was loaded before.
    const int rows = fixture.get<QListView>("clbWaza")->model()->rowCount();
    fixture.chooseCharacter(2);
    expectOneBox(catcher, QStringLiteral("技表データファイルが見つかりません"), QMessageBox::NoIcon);
    QCOMPARE(fixture.get<QListView>("clbWaza")->model()->rowCount(), rows);
    // The check names the file looked for, the key as cut to 8 bytes.
    const TableCheckModel* model = window.tableCheckWindow()->model();
    QCOMPARE(model->index(0, TableCheckModel::FileColumn).data().toString(), QStringLiteral("chr.txt"));
    QCOMPARE(model->index(0, TableCheckModel::LineColumn).data().toString(), QStringLiteral("3"));
    QVERIFY(model->index(0, TableCheckModel::FaultColumn)
                .data()
                .toString()
                .contains(QStringLiteral("tsubakih.txt")));
    // Nothing was written beside the data.
    QCOMPARE(QDir(fixture.folder().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("chr.txt"), QStringLiteral("gonta.txt"), QStringLiteral("kaede.txt"),
                          QStringLiteral("tsubakihime.txt")}));
}

void TestTableCheck::detailShowsTheColumnsByByte() {
    const auto check = moveCheck({moveLine("弱パンチ", "30"), sjis("中パンチ") + "\t45"});
    QCOMPARE(check->problems.size(), std::size_t{1});
    const QStringList lines = ProblemDetailText(*check, check->problems.front()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("kaede.txt 2 行目"));
    QVERIFY(lines.contains(
        QStringLiteral("・桁の区切りにタブが使われています。技名は 1〜32 バイト目、威力は 33〜40 "
                       "バイト目に、空白で揃えて書いてください。")));
    // Under each guide, the line as read (its tab one column) and the line as it would read.
    const qsizetype read = lines.indexOf(QStringLiteral("読み込んだ行:"));
    const qsizetype fixed = lines.indexOf(QStringLiteral("こう書くと読めます:"));
    QVERIFY(read > 0 && fixed > read);
    QCOMPARE(lines[read + 2], QStringLiteral("1234567890123456789012345678901234567890"));
    // The guide stands 3 lines below the first heading, under the ruler, but directly below the
    // second. Its labels start at bytes 0, 32 and 40, counted from 0, which are the starts of the
    // name in bytes 1 to 32, the damage in 33 to 40 and the free text after it.
    for (const qsizetype guide : {read + 3, fixed + 1}) {
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("[技名")), 0);
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("[威力")), 32);
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("自由記述")), 40);
    }
    // The tab is shown as » so that it can be seen. The name takes 8 bytes and the tab the ninth,
    // so 45 starts at byte 10, far from the damage's columns. The suggested line moves it there.
    QCOMPARE(lines[read + 4], QStringLiteral("中パンチ»45"));
    const QByteArray laidOut = moveLine("中パンチ", "45");
    QCOMPARE(lines[fixed + 2], FromShiftJis(std::string_view(laidOut.constData(), laidOut.size())));
}

void TestTableCheck::modelListsTheCharacterListFirst() {
    // The first line pads its key to 8 bytes before the name and passes. The second has a key of
    // 11 bytes, and the callback knows a table for kaede alone, so that one line has two problems
    // but makes one row.
    const auto characters = std::make_shared<TableCheck>(CheckCharacterList(
        "chr.txt", "kaede   x\r\ntsubakihime\r\n", [](std::string_view key) { return key == "kaede"; }));
    const auto moves = moveCheck({moveLine("A", "3O"), moveLine("B", "1"), QByteArray()});
    TableCheckWindow window(nullptr);
    TableCheckModel* model = window.model();
    // Attached before the checks are set, so that it watches the model's signals while the rows
    // change and not just the final state.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setChecks(characters, moves);
    QCOMPARE(model->rowCount(), 3);
    const QStringList row0 = {
        QStringLiteral("chr.txt"), QStringLiteral("2"),
        QStringLiteral("キーが 8 バイトを超えています、技表 tsubakih.txt が見つかりません"),
        QStringLiteral("tsubakihime")};
    for (int column = 0; column < TableCheckModel::ColumnCount; ++column)
        QCOMPARE(model->index(0, column).data().toString(), row0[column]);
    QCOMPARE(model->index(1, TableCheckModel::FaultColumn).data().toString(),
             QStringLiteral("威力 '3O' の O は英字のオー（数字の 0 ではありません）"));
    QCOMPARE(model->index(2, TableCheckModel::LineColumn).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->rowOf(moves.get(), 3), 2);
    QCOMPARE(model->rowOf(moves.get(), 2), -1); // line 2 reads fine
    QCOMPARE(model->rowOf(characters.get(), 2), 0);

    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("chr.txt の 1 行は検索に使えません\nkaede.txt の 2 行は検索に使えません"));
    window.showProblem(moves.get(), 3);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("memCheckDetail"));
    QVERIFY(detail->toPlainText().startsWith(QStringLiteral("kaede.txt 3 行目\n\n・空の行です。")));
    QCOMPARE(window.findChild<QTableView*>(QStringLiteral("grdCheck"))->currentIndex().row(), 2);

    // The detail still shows a problem of the checks being replaced. With no problem left it must
    // be emptied, and the summary says that the list is fine instead of counting lines.
    window.setChecks(
        std::make_shared<TableCheck>(CheckCharacterList("chr.txt", "kaede\r\n", [](auto) { return true; })),
        nullptr);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(detail->toPlainText(), QString());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("chr.txt に問題はありません"));
}

void TestTableCheck::wholeFileFaultIsOneRow() {
    // Ten lines in UTF-8, one of them with a damage written "3O": one row for the file, one for the line.
    QByteArray file;
    for (int line = 0; line < 10; ++line)
        file += QByteArray("弱パンチ").leftJustified(32, ' ') +
                QByteArray(line == 4 ? "3O" : "30").rightJustified(8, ' ') + "\r\n";
    const auto moves = std::make_shared<TableCheck>(CheckMoveTable("kaede.txt", bytesOf(file)));
    TableCheckWindow window(nullptr);
    TableCheckModel* model = window.model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setChecks(nullptr, moves);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, TableCheckModel::LineColumn).data().toString(), QStringLiteral("全体"));
    QCOMPARE(model->index(0, TableCheckModel::FaultColumn).data().toString(),
             QStringLiteral("Shift-JIS ではなく UTF-8 で書かれています"));
    QCOMPARE(model->index(0, TableCheckModel::TextColumn).data().toString(), QString());
    QCOMPARE(model->index(1, TableCheckModel::LineColumn).data().toString(), QStringLiteral("5"));
    QCOMPARE(model->rowOf(moves.get(), 5), 1);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("memCheckDetail"));
    QVERIFY2(detail->toPlainText().startsWith(
                 QStringLiteral("kaede.txt 全体\n\n・ファイル全体が Shift-JIS ではなく")),
             qPrintable(detail->toPlainText()));
    QVERIFY(!detail->toPlainText().contains(QStringLiteral("読み込んだ行")));
    // The count covers lines with a fault of their own, so it says 1 although the encoding
    // concerns all ten. The fault of the whole file follows in brackets.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("kaede.txt の 1 行は検索に使えません（ファイル全体: Shift-JIS ではなく UTF-8 "
                            "で書かれています）"));
    // A BOM before plain ASCII is the sole fault here, so the summary names it and counts no
    // lines. The damage isn't right-justified and no line break ends the file, and neither is
    // reported.
    window.setChecks(
        nullptr, std::make_shared<TableCheck>(CheckMoveTable(
                     "kaede.txt", "\xEF\xBB\xBF" + bytesOf(QByteArray("A").leftJustified(32, ' ') + "1"))));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("kaede.txt: 先頭に UTF-8 の BOM があります"));
}

void TestTableCheck::namesLookalikesAndTheNulByte_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("faults");
    // The two full-width digits take 4 bytes and are padded to 8, so the damage sits in its
    // columns and the kind of digit is the only fault.
    QTest::newRow("full-width digits")
        << sjis("中パンチ").leftJustified(32, ' ') + sjis("１４").rightJustified(8, ' ')
        << QStringLiteral("威力が全角の数字で書かれています");
    QTest::newRow("letter l") << moveLine("中パンチ", "l5")
                              << QStringLiteral(
                                     "威力 'l5' の l は英字の小文字のエル（数字の 1 ではありません）");
    // Twelve full-width spaces of 2 bytes follow the 8 bytes of the name and fill it to exactly
    // 32, so the damage still starts at byte 33.
    QTest::newRow("full-width padding") << QByteArray(sjis("中パンチ　　　　　　　　　　　　") + "      30")
                                        << QStringLiteral("技名の前後に全角の空白があります");
    // Index 4 is byte 5, just past "Jab" and one space. Nothing after it is read, so the damage
    // comes out empty and adds a second fault. The replacement is built with an explicit length
    // because a "\0" literal would pass as an empty string.
    QTest::newRow("NUL byte") << QByteArray(moveLine("Jab", "30")).replace(4, 1, QByteArray(1, '\0'))
                              << QStringLiteral(
                                     "5 バイト目の NUL から後は読まれません、威力 '' は整数ではありません");
}

void TestTableCheck::namesLookalikesAndTheNulByte() {
    QFETCH(QByteArray, file);
    QFETCH(QString, faults);
    TableCheckWindow window(nullptr);
    window.setChecks(nullptr,
                     std::make_shared<TableCheck>(CheckMoveTable("kaede.txt", bytesOf(file + "\r\n"))));
    // One line makes one row however many faults it has; the NUL case has two, joined in the same
    // cell.
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(window.model()->index(0, TableCheckModel::FaultColumn).data().toString(), faults);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestTableCheck)
#include "tst_tablecheck.moc"
