// Set-ups in the window: saved on request and opened again, by Ctrl+S and Ctrl+O; a set-up survives a
// table whose lines have moved; what a set-up names that is not there is told, the rest set up; a
// file that is no set-up changes nothing.
#include "WindowFixture.h"
#include "WindowProbe.h"

#include "app/MessageBox.h"
#include "app/ProForm.h"
#include "app/setup/SetupFile.h"

#include "data/Unitini.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

using namespace guitest;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

namespace {

QList<QByteArray> kaedeTable() {
    return kaedeFourMoves("7");
}

/// kaede's table with its lines in another order and a new one first.
QList<QByteArray> kaedeTableMoved() {
    // 足払い moves from row 0 to row 4 and 掌底 from 1 to 3, so a set-up restored by row number would
    // pick other moves. 掌底 now comes after 回し蹴り, which also changes the order in which candidates
    // are searched.
    return {moveLine("新技", "99"), moveLine("燕返し", "7"), moveLine("回し蹴り", "12"),
            moveLine("掌底", "10"), moveLine("足払い", "20")};
}

QList<Character> characters() {
    return kaedeAndGonta(kaedeTable());
}

/// What the window is set up for, as the user sees it.
struct Shown {
    // Moves are held as text and not as rows, so that snapshots taken over differently ordered
    // tables can be compared. The defaulted comparison covers each field, and a new field also
    // needs a place in shownIn() and toString().
    QString character;
    QList<int> modes;
    QStringList fixedMoves;
    QStringList checked;
    int hitState = -1;
    bool operator==(const Shown&) const = default;
};

// Reads only the widgets, never the program's settings, so the correction rates need their own
// checks in the tests.
Shown shownIn(const WindowFixture& fixture) {
    Shown shown;
    shown.character = fixture.get<QComboBox>("cmbChr")->currentText();
    for (int p = 0; p < zelkomo::kPositionCount; ++p) {
        shown.modes << fixture.modeBox(p)->currentIndex();
        // An empty string stands for a list without a choice. The text is kept even when the box
        // is disabled, so a move remembered at a position that is not fixed is compared too.
        shown.fixedMoves << fixture.moveBox(p)->currentText().trimmed();
    }
    const QAbstractItemModel* candidates = fixture.get<QListView>("clbWaza")->model();
    for (int row = 0; row < candidates->rowCount(); ++row) {
        if (fixture.isChecked(row))
            shown.checked << candidates->index(row, 0).data().toString().left(16).trimmed();
    }
    shown.hitState = fixture.get<QComboBox>("cmbHit1")->currentIndex();
    return shown;
}

// QCOMPARE finds this overload through the type's namespace and prints its text when two snapshots
// differ. Qt Test frees the result with delete[], so it has to come from qstrdup().
char* toString(const Shown& shown) {
    QStringList modes;
    for (int mode : shown.modes)
        modes << QString::number(mode);
    return qstrdup(
        qPrintable(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                       .arg(shown.character, modes.join(QLatin1Char(',')),
                            shown.fixedMoves.join(QLatin1Char(',')), shown.checked.join(QLatin1Char(',')))
                       .arg(shown.hitState)));
}

// The file is flushed and closed when it goes out of scope, so the window can read it as soon as
// this returns. A failed check ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void savedSetupOpensAsItWas();
    void missingMovesAndCharactersAreNamed_data();
    void missingMovesAndCharactersAreNamed();
    void fileThatIsNoSetupChangesNothing();
    void setupsWaitForTheSearch();
    void dialogsOpenInDocumentsThenWhereTheLastSetupWent_data();
    void dialogsOpenInDocumentsThenWhereTheLastSetupWent();
    void longListOfMissingNamesFitsTheScreen();
    void boxTextFitsItsArea();
};

// A round trip: set the window up, search, save, reopen over a reordered table, load, and search
// again. The set-up lies in a folder of its own, so the listings at the end show exactly what was
// written there and beside the data.
void TestSetup::savedSetupOpensAsItWas() {
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("q1.json"));
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    fixture.openWithCharacter(0);
    fixture.activate();
    // The starter fixed to 足払い, two candidate positions of 回し蹴り and 掌底, a fixed move kept at
    // position 4 while it is not fixed, hit state カウンター, the counter rate 2.00, fractions kept.
    fixture.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeNone, ModeCandidates},
                         {0, -1, -1, -1, 3});
    // Ticked in reverse on purpose: the saved file is expected to list 掌底 before 回し蹴り, the order
    // of the table.
    fixture.checkRows({2, 1});
    choose(fixture.get<QComboBox>("cmbHit1"), 1);
    // The handler is registered before the click that opens the dialog, because a modal dialog
    // holds the click until it is closed. Registered afterwards, it would never get to answer.
    catcher.onNextDialog([](QDialog& dialog) {
        auto* edit = child<QLineEdit>(dialog, "edtCounter");
        edit->setFocus();
        // Selecting the old text makes the typed keys replace it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2.00"));
        child<QRadioButton>(dialog, "rbtKeepFractions")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    QTest::mouseClick(fixture.button("btnProperty"), Qt::LeftButton);
    // Taken after the dialog has closed and before saving, this is the state that the reopened
    // window must show again.
    const Shown before = shownIn(fixture);
    fixture.search();
    const QStringList lines = fixture.paneLines();
    // The fourth position is none and ends the walk, so the candidate mode at the fifth adds no
    // lines: one starter, two pairs and 2 * 2 triples.
    QCOMPARE(lines.size(), 1 + 1 + 2 + 4 + 2); // header, the combos of 足払い, and the closing lines

    answerFileDialog(catcher, path);
    fixture.activate(); // the keys go to the active window
    QTest::keyClick(&fixture.window(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Text that does not parse yields an empty object, so a damaged file shows up as a failed
    // comparison below.
    const QJsonObject json = QJsonDocument::fromJson(saved.readAll()).object();
    QCOMPARE(json.value(QLatin1String("character")).toString(), QStringLiteral("kaede"));
    QCOMPARE(json.value(QLatin1String("candidates")).toVariant().toStringList(),
             (QStringList{QStringLiteral("掌底"), QStringLiteral("回し蹴り")}));
    // Only the rate that differs from the settings file, and the method that is not the default.
    QCOMPARE(json.value(QLatin1String("rates")).toObject(), (QJsonObject{{QStringLiteral("counter"), 200}}));
    // The rate typed as 2.00 is stored as the whole percentage 200, and the choice of keeping
    // fractions as a word.
    QCOMPARE(json.value(QLatin1String("method")).toString(), QStringLiteral("keepFractions"));

    // A fresh start over a table whose lines have moved: the set-up finds its moves by name.
    fixture.folder().writeLines(QStringLiteral("kaede.txt"), kaedeTableMoved());
    fixture.open();
    fixture.activate();
    // Reopening has brought the counter rate back to 150. Without this check, the 200 expected
    // later could be left over from the dialog instead of coming from the file.
    QCOMPARE(zelkomo::CorrectionSettings.Counter, 150);
    answerFileDialog(catcher, path);
    QTest::keyClick(&fixture.window(), Qt::Key_O, Qt::ControlModifier);
    waitForTable(fixture.window());
    QCOMPARE(catcher.boxes().size(), 0);
    // The candidates are ticked in the moved table's order, and searched in it.
    Shown after = shownIn(fixture);
    after.checked.sort();
    Shown expected = before;
    expected.checked.sort();
    QCOMPARE(after, expected);
    // The first position is fixed, so its list can be used. The fifth got its move back but is a
    // candidate position, so its list stays disabled.
    QVERIFY(fixture.moveBox(0)->isEnabled() && !fixture.moveBox(4)->isEnabled());
    QCOMPARE(zelkomo::CorrectionSettings.Counter, 200);
    fixture.search();
    // With the candidates in another order the same combos appear in another sequence. Sorting
    // both panes compares them as sets of lines, header and closing lines included.
    QStringList again = fixture.paneLines();
    QStringList first = lines;
    again.sort();
    first.sort();
    QCOMPARE(again, first);
    // Nothing but the set-up asked for was written, there or beside the data.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("q1.json")});
    // Hidden entries are listed too, so a settings or temporary file left beside the data would
    // fail the test. The names come back sorted, which fixes the order of the expected list.
    QCOMPARE(
        QDir(fixture.folder().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{QStringLiteral("chr.txt"), QStringLiteral("gonta.txt"), QStringLiteral("kaede.txt")}));
}

// Both rows share a head and three positions, the first of them fixed to a move that does not
// exist. What differs is whether the character is known, and so whether there is a table to look
// moves up in.
void TestSetup::missingMovesAndCharactersAreNamed_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("told");
    QTest::addColumn<QStringList>("checked");
    const QByteArray head = "{\"format\": \"zelkomo-setup\", \"version\": 1, ";
    const QByteArray positions =
        "\"positions\": [{\"mode\": 1, \"move\": \"無い技\"}, {\"mode\": 2}, {\"mode\": 1, "
        "\"move\": \"掌底\"}], \"hitState\": 2";
    // A table line can satisfy only one candidate entry. The first 回し蹴り takes the line, 幻 has
    // none, and the second 回し蹴り finds its line taken, so it is reported missing although the move
    // is ticked.
    QTest::newRow("moves") << head + "\"character\": \"kaede\", " + positions +
                                  ", \"candidates\": [\"回し蹴り\", \"幻\", \"回し蹴り\"]}"
                           << QStringLiteral(
                                  "セットアップのうち、次のものは見つかりませんでした。ほかは設定しました。\n"
                                  "始動技の固定技: 無い技\n候補技: 幻、回し蹴り")
                           << QStringList{QStringLiteral("回し蹴り")};
    // With an unknown character only the character is named. Its moves are not listed one by one,
    // and nothing is ticked.
    QTest::newRow("character")
        << head + "\"character\": \"nobody\", " + positions + ", \"candidates\": [\"掌底\"]}"
        << QStringLiteral("セットアップのうち、次のものは見つかりませんでした。ほかは設定しました。\n"
                          "キャラクター: nobody")
        << QStringList();
}

void TestSetup::missingMovesAndCharactersAreNamed() {
    QFETCH(QByteArray, json);
    QFETCH(QString, told);
    QFETCH(QStringList, checked);
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("q.json"));
    writeFile(path, json);
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    // No character is chosen beforehand, so whatever the window shows afterwards comes from the
    // set-up.
    fixture.open();
    fixture.window().openSetupFile(path);
    waitForTable(fixture.window());
    expectOneBox(catcher, told, QMessageBox::NoIcon);
    // The rest is set up.
    const Shown shown = shownIn(fixture);
    // The file describes three positions. The other six show -1, no choice in the box, which is
    // not the same as the mode none.
    QCOMPARE(shown.modes, (QList<int>{ModeFixed, ModeCandidates, ModeFixed, -1, -1, -1, -1, -1, -1}));
    QCOMPARE(shown.hitState, 2);
    QCOMPARE(shown.checked, checked);
    // The position stays fixed with no move selected, and its list is enabled so that the user can
    // choose a replacement.
    QCOMPARE(fixture.moveBox(0)->currentIndex(), -1);
    QCOMPARE(fixture.moveBox(0)->isEnabled(), true);
    // A non-empty list marks the row whose character was found. The other row has no move table,
    // so the third position has no 掌底 to show.
    if (!checked.isEmpty())
        QVERIFY(fixture.moveBox(2)->currentText().startsWith(QStringLiteral("掌底 ")));
}

// The format and version are right and only the mode 7 is out of range, so the refusal comes from
// reading the positions. The whole file has to be checked before anything in the window is
// changed.
void TestSetup::fileThatIsNoSetupChangesNothing() {
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("broken.json"));
    writeFile(path, "{\"format\": \"zelkomo-setup\", \"version\": 1, \"positions\": [{\"mode\": 7}]}");
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    fixture.openWithCharacter(0);
    // A choice that differs from a fresh window, so that a reset would be noticed as well as a
    // partly applied set-up.
    fixture.setPositions({ModeFixed}, {2});
    const Shown before = shownIn(fixture);
    fixture.window().openSetupFile(path);
    waitForTable(fixture.window());
    expectOneBox(catcher,
                 QStringLiteral("セットアップを開けませんでした。\n%1\n「positions」の値が読めません")
                     .arg(QDir::toNativeSeparators(path)),
                 QMessageBox::Critical);
    QCOMPARE(shownIn(fixture), before);
}

// Tries to save and open from inside a running search, through the shortcuts and through the
// action itself. The search must finish undisturbed and the actions must work again afterwards.
void TestSetup::setupsWaitForTheSearch() {
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    fixture.openWithCharacter(0);
    fixture.setPositions({ModeCandidates, ModeCandidates, ModeCandidates});
    // Four moves at three positions give 4 + 16 + 64 = 84 combos.
    fixture.checkRows({0, 1, 2, 3});
    fixture.activate();
    auto* save = fixture.window().findChild<QAction*>(QStringLiteral("actSaveSetup"));
    auto* open = fixture.window().findChild<QAction*>(QStringLiteral("actOpenSetup"));
    QVERIFY(save && open);
    int dialogs = 0;
    // This one handler serves the whole test. No dialog should use it up during the search, so it
    // is still waiting for the Ctrl+S at the end, which brings the count to 1.
    catcher.onNextDialog([&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
    });
    // Starts as true so that the test fails if the timer's function never runs.
    bool enabledDuring = true;
    // The timer can fire only when events are processed, which happens inside search() below. The
    // first check makes sure that the run is really under way at that moment.
    QTimer::singleShot(0, [&] {
        QVERIFY(WindowProbe(fixture.window()).searchRun().isRunning());
        enabledDuring = save->isEnabled() || open->isEnabled();
        QTest::keyClick(&fixture.window(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&fixture.window(), Qt::Key_O, Qt::ControlModifier);
        waitForTable(fixture.window());
        save->trigger(); // even when triggered from elsewhere
    });
    fixture.search();
    QVERIFY(!enabledDuring);
    QCOMPARE(dialogs, 0);
    // The ordinary closing line shows that the attempts neither cancelled the search nor made it
    // fail.
    QCOMPARE(fixture.paneLines().last(), QStringLiteral("終了"));
    QVERIFY(save->isEnabled() && open->isEnabled());
    // Once the search has ended, Ctrl+S opens its dialog.
    QTest::keyClick(&fixture.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
}

void TestSetup::dialogsOpenInDocumentsThenWhereTheLastSetupWent_data() {
    QTest::addColumn<bool>("documents"); // the home folder has a Documents folder
    QTest::newRow("Documents") << true;
    QTest::newRow("no Documents: the home folder") << false;
}

// The first set-up dialog of a session opens in the user's Documents folder (the home folder without
// one), not in the program's folder; then both open where the last set-up went.
void TestSetup::dialogsOpenInDocumentsThenWhereTheLastSetupWent() {
    // Four dialogs are opened in turn, and the folder each one starts in is recorded. The user's
    // folders are redirected to temporary ones where the platform allows it.
    QFETCH(bool, documents);
#ifdef _WIN32
    // The Documents folder is the system's known folder there, which no variable moves.
    if (!documents)
        QSKIP("Windows always has a Documents folder");
    const QString systemDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QFileInfo(systemDocuments).isDir());
#endif
    const QTemporaryDir home;
    const QTemporaryDir elsewhere;
    QVERIFY(home.isValid() && elsewhere.isValid());
    if (documents)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // The old values are read before anything is changed, and the guard below puts them back on
    // every way out, including a failed check that returns early.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt on Linux can take the Documents folder from a file in the configuration folder. Pointing
    // that at the temporary home keeps the real user's setting out of the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });
#ifdef _WIN32
    const QString& first = systemDocuments;
#else
    // The expected starting folder: Documents when the test made one, otherwise the temporary home
    // itself.
    const QString first = documents ? home.filePath(QStringLiteral("Documents")) : home.path();
#endif

    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    fixture.openWithCharacter(0);
    // Each dialog's folder, then cancelled or answered.
    QStringList folders;
    // Prepares for one dialog only, so it is called before each shortcut. An empty answer cancels
    // the dialog; any other is the path to accept. The answer is captured by value because the
    // handler runs after this call has returned.
    const auto seeFolder = [&](const QString& answer) {
        catcher.onNextDialog([&folders, answer](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            QVERIFY(files);
            folders << files->directory().absolutePath();
            if (answer.isEmpty()) {
                files->reject();
                return;
            }
            child<QLineEdit>(*files, "fileNameEdit")->setText(answer);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(files, "accept");
        });
    };
    // The first dialog is cancelled, which must not count as a place where a set-up went: the save
    // dialog that follows is still expected in the first folder.
    seeFolder(QString());
    fixture.activate();
    QTest::keyClick(&fixture.window(), Qt::Key_O, Qt::ControlModifier);
    waitForTable(fixture.window());
    seeFolder(elsewhere.filePath(QStringLiteral("q.json")));
    fixture.activate();
    QTest::keyClick(&fixture.window(), Qt::Key_S, Qt::ControlModifier);
    // Only a save that really happened may move the starting folder, so the file is checked before
    // the next dialogs.
    QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("q.json"))));
    seeFolder(QString());
    fixture.activate();
    QTest::keyClick(&fixture.window(), Qt::Key_O, Qt::ControlModifier);
    waitForTable(fixture.window());
    seeFolder(QString());
    fixture.activate();
    QTest::keyClick(&fixture.window(), Qt::Key_S, Qt::ControlModifier);
    const QString last = QDir(elsewhere.path()).absolutePath();
    // Open and save share the remembered folder: after the one save, both start in the folder of
    // that file.
    QCOMPARE(folders, (QStringList{QDir(first).absolutePath(), QDir(first).absolutePath(), last, last}));
    QCOMPARE(catcher.boxes().size(), 0);
    // Nothing was made in the home folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             documents ? QStringList{QStringLiteral("Documents")} : QStringList{});
}

// A thousand fixed and candidate moves the table lacks, and a name of 300,000 characters: one box,
// within the screen, with the first names and a count of the rest.
void TestSetup::longListOfMissingNamesFitsTheScreen() {
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("many.json"));
    // The files are made with WriteSetupFile(), which returns an empty string on success. The
    // names are far beyond what a user would type, to test the box and not the reader.
    WindowSetup setup;
    setup.character = QStringLiteral("kaede");
    setup.modes[0] = ModeFixed;
    setup.fixedMoves[0] = QString(300000, u'技');
    for (int i = 0; i < 1000; ++i)
        setup.candidates << QStringLiteral("無い技%1").arg(i);
    const QString onlyCandidates = elsewhere.filePath(QStringLiteral("candidates.json"));
    QCOMPARE(WriteSetupFile(path, setup), QString());
    // The second file drops the huge fixed name, so that its box shows how the list of candidates
    // alone is shortened.
    setup.fixedMoves[0].reset();
    QCOMPARE(WriteSetupFile(onlyCandidates, setup), QString());
    WindowFixture fixture(characters());
    ModalBoxCatcher catcher;
    fixture.openWithCharacter(0);
    fixture.window().openSetupFile(path);
    waitForTable(fixture.window());
    fixture.window().openSetupFile(onlyCandidates);
    waitForTable(fixture.window());
    // One box for each file opened, however many names are missing.
    QCOMPARE(catcher.boxes().size(), 2);
    for (const BoxRecord& box : catcher.boxes()) {
        QVERIFY2(box.screenArea.contains(box.frame), qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                                                    .arg(box.frame.width())
                                                                    .arg(box.frame.height())
                                                                    .arg(box.frame.x())
                                                                    .arg(box.frame.y())));
        // There are two ways of shortening: a single long name is cut with an ellipsis (0x2026),
        // and a long list ends with a count of what was left out.
        QVERIFY(box.text.contains(QChar(0x2026)) ||
                box.text.contains(QStringLiteral("ほか "))); // cut or counted
        QVERIFY(box.text.size() < 5000);
    }
    // Twenty names are shown, 0 to 19, and the other 1000 - 20 = 980 are counted.
    QVERIFY(catcher.boxes()[1].text.endsWith(
        QStringLiteral("候補技: 無い技0、無い技1、無い技2、無い技3、無い技4、無い技5、無い技6、"
                       "無い技7、無い技8、無い技9、無い技10、無い技11、無い技12、"
                       "無い技13、無い技14、無い技15、無い技16、無い技17、無い技18、"
                       "無い技19、ほか 980 件")));
}

// Calls FittedText() directly with a fixed area, so the result does not depend on the size of the
// screen the tests run on.
void TestSetup::boxTextFitsItsArea() {
    const QFontMetrics metrics(QApplication::font());
    const QSize area(1024, 768);
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many << QStringLiteral("行%1").arg(i);
    const QStringList shown =
        FittedText(many.join(QLatin1Char('\n')), metrics, area).split(QLatin1Char('\n'));
    // The lower bound keeps a function that drops nearly everything from passing, and the next
    // check keeps the text below the height of the area.
    QVERIFY(shown.size() > 5);
    QVERIFY(shown.size() * metrics.lineSpacing() < area.height());
    // The last line is the count, so the lines before it must be the first lines of the input,
    // unchanged. If 21 lines come back, 20 are real and the count reads 9,980, with the comma of
    // the English locale.
    QCOMPARE(shown.mid(0, shown.size() - 1), many.mid(0, shown.size() - 1));
    QCOMPARE(
        shown.last(),
        QStringLiteral("ほか %1 件").arg(QLocale(QLocale::English).toString(10000 - (shown.size() - 1))));
    // One line far too long is cut; a text that fits is left as it is.
    const QString cut = FittedText(QString(300000, u'技'), metrics, area);
    // A single line has no further lines to count, so it ends with an ellipsis, and everything
    // before that is the beginning of the text.
    QVERIFY(cut.endsWith(QChar(0x2026)));
    QVERIFY(cut.size() > 10 && cut.size() < 5000);
    QCOMPARE(cut.left(cut.size() - 1), QString(cut.size() - 1, u'技'));
    QCOMPARE(FittedText(QStringLiteral("一行目\n二行目"), metrics, area), QStringLiteral("一行目\n二行目"));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
