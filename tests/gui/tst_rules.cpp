// A character's combo rules in the window: the tool-bar toggle, which follows the rules file and
// changes the count and the lines of a search; the rules window, which shows the file as read, opens
// it in an editor and reads it again; set-ups that keep whether the rules were on.
#include "WindowFixture.h"
#include "app/rules/RulesControl.h"
#include "app/rules/RulesWindow.h"
#include "app/tablecheck/TableCheckModel.h"
#include "app/tablecheck/TableCheckWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace guitest;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

namespace {

QList<Character> characters() {
    return kaedeAndGonta(kaedeFourMoves("30"));
}

/// The rules of kaede: 燕返し does not start a combo and ends one; after 足払い only a blow; after
/// 掌底 only 回し蹴り or 燕返し; at most two blows. 回し蹴り is named by no つながり: anything follows it.
QList<QByteArray> kaedeRules() {
    return {sjis("; 楓のつながり表"),
            sjis("グループ 打撃"),
            sjis("  掌底"),
            sjis("  回し蹴り"),
            sjis("始動"),
            sjis("  足払い"),
            sjis("  打撃"),
            sjis("つながり 足払い"),
            sjis("  打撃"),
            sjis("つながり 掌底"),
            sjis("  回し蹴り"),
            sjis("　燕返し"),
            sjis("つながり 燕返し"),
            sjis("上限 打撃 2")};
}

/// Whether a combo obeys kaedeRules, written out plainly from what they say.
bool obeysKaedeRules(const QStringList& combo) {
    const QSet<QString> starters{QStringLiteral("足払い"), QStringLiteral("掌底"),
                                 QStringLiteral("回し蹴り")};
    const QHash<QString, QSet<QString>> follows{
        {QStringLiteral("足払い"), {QStringLiteral("掌底"), QStringLiteral("回し蹴り")}},
        {QStringLiteral("掌底"), {QStringLiteral("回し蹴り"), QStringLiteral("燕返し")}},
        {QStringLiteral("燕返し"), {}},
    };
    if (combo.isEmpty() || !starters.contains(combo.front()))
        return false;
    for (qsizetype i = 1; i < combo.size(); ++i) {
        const auto rule = follows.find(combo[i - 1]);
        if (rule != follows.end() && !rule->contains(combo[i]))
            return false;
    }
    return combo.count(QStringLiteral("掌底")) + combo.count(QStringLiteral("回し蹴り")) <= 2;
}

/// The moves of a combo line " A B  = 37".
QStringList comboOf(const QString& line) {
    return line.left(line.indexOf(QStringLiteral("  = "))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

/// The combo lines of the pane: the header and the two closing lines left out.
QStringList comboLines(const WindowFixture& f) {
    const QStringList lines = f.paneLines();
    return lines.mid(1, lines.size() - 3);
}

QString countShown(const WindowFixture& f) {
    return f.get<QLabel>("lblLineCount")->text().remove(QChar(0x200B));
}

RulesControl& rulesOf(const WindowFixture& f) {
    return *f.window().rules();
}

/// The rows under each section of the rules window's tree, as "name: holds".
QStringList treeRows(const QTreeWidget& tree) {
    QStringList rows;
    for (int s = 0; s < tree.topLevelItemCount(); ++s) {
        const QTreeWidgetItem* section = tree.topLevelItem(s);
        rows << section->text(0);
        for (int r = 0; r < section->childCount(); ++r)
            rows << QStringLiteral("  %1: %2").arg(section->child(r)->text(0), section->child(r)->text(1));
    }
    return rows;
}

/// Takes the URLs the program asks the desktop to open, instead of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void toggleFollowsTheRulesFile_data();
    void toggleFollowsTheRulesFile();
    void toggleChangesTheCountAndTheLines();
    void rulesWindowShowsTheFileAndReadsItAgain();
    void setupKeepsWhetherTheRulesWereOn();
    void faultsOfTheFileAreInTheTableCheck();
    void keysAndNames();
};

void TestRules::toggleFollowsTheRulesFile_data() {
    QTest::addColumn<QByteArray>("file"); // empty: none
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("box");
    QByteArray rules;
    for (const QByteArray& line : kaedeRules())
        rules += line + "\r\n";
    QTest::newRow("a rules file") << rules << true
                                  << QStringLiteral("kaede.link.txt（グループ 1、つながり 3、上限 1）")
                                  << false;
    QTest::newRow("none") << QByteArray() << false << QStringLiteral("kaede.link.txt はありません") << false;
    // More lines than a data file may have: refused with the box of an unreadable table.
    QTest::newRow("unreadable") << QByteArray(1'000'001, '\n') << false
                                << QStringLiteral("kaede.link.txt を読み込めませんでした") << true;
}

void TestRules::toggleFollowsTheRulesFile() {
    QFETCH(QByteArray, file);
    QFETCH(bool, on);
    QFETCH(QString, tip);
    QFETCH(bool, box);
    WindowFixture f(characters());
    if (!file.isEmpty())
        f.folder().write(QStringLiteral("kaede.link.txt"), file);
    ModalBoxCatcher catcher;
    f.open();
    QAction* toggle = rulesOf(f).toggle();
    // Before a character is chosen there are no rules to turn on.
    QVERIFY(!toggle->isEnabled() && !toggle->isChecked());
    f.chooseCharacter(0);
    QCOMPARE(catcher.boxes().size(), box ? 1 : 0);
    if (box)
        QCOMPARE(catcher.boxes().front().icon, QMessageBox::Critical);
    QCOMPARE(toggle->isEnabled(), on);
    QCOMPARE(toggle->isChecked(), on);
    QToolButton* button = f.button("btnRules");
    QCOMPARE(button->isEnabled(), on);
    QVERIFY2(button->toolTip().contains(tip), qPrintable(button->toolTip()));
    QCOMPARE(button->accessibleDescription(), button->toolTip());

    // Another character without a rules file turns the toggle off; choosing kaede again reads the
    // file again and turns it back on, even after the user turned it off.
    if (on)
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!toggle->isChecked());
    f.chooseCharacter(1);
    QVERIFY(!toggle->isEnabled() && !toggle->isChecked());
    QVERIFY2(button->toolTip().contains(QStringLiteral("gonta.link.txt はありません")),
             qPrintable(button->toolTip()));
    f.chooseCharacter(0);
    QCOMPARE(toggle->isChecked(), on);
}

void TestRules::toggleChangesTheCountAndTheLines() {
    WindowFixture f(characters());
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), kaedeRules());
    f.openWithCharacter(0);
    f.setPositions({ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates});
    f.checkRows({0, 1, 2, 3});
    QToolButton* button = f.button("btnRules");
    QVERIFY(button->isChecked());

    // Off: every combo, as without a rules file: 4 + 16 + 64 + 256 lines.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(countShown(f), QStringLiteral("340 行"));
    f.search();
    const QStringList every = comboLines(f);
    QCOMPARE(every.size(), 340);

    // On: those of them that obey the rules, in the same order, and the count says so.
    QStringList obeying;
    for (const QString& line : every) {
        if (obeysKaedeRules(comboOf(line)))
            obeying << line;
    }
    QVERIFY(obeying.size() > 4 && obeying.size() < every.size());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(countShown(f), QStringLiteral("%1 行\nつながり表どおり").arg(obeying.size()));
    QVERIFY2(f.get<QLabel>("lblLineCount")->toolTip().contains(QStringLiteral("つながり表")),
             qPrintable(f.get<QLabel>("lblLineCount")->toolTip()));
    f.search();
    QCOMPARE(comboLines(f), obeying);
    QCOMPARE(f.paneLines().back(), QStringLiteral("終了"));

    // A fixed move the rules do not let follow: after the starter 燕返し nothing follows.
    f.setPositions({ModeFixed}, {3});
    QCOMPARE(countShown(f), QStringLiteral("0 行\nつながり表どおり"));
    f.search();
    QCOMPARE(comboLines(f), QStringList());
}

void TestRules::rulesWindowShowsTheFileAndReadsItAgain() {
    WindowFixture f(characters());
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), kaedeRules());
    f.openWithCharacter(0);
    f.activate();
    QTest::keyClick(&f.window(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    RulesWindow* window = rulesOf(f).window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QString path = QDir(f.folder().path()).filePath(QStringLiteral("kaede.link.txt"));
    QVERIFY2(child<QLabel>(*window, "lblRulesFile")->text().contains(QDir::toNativeSeparators(path)),
             qPrintable(child<QLabel>(*window, "lblRulesFile")->text()));
    const auto* tree = child<QTreeWidget>(*window, "trvRules");
    // Groups by their moves, in the table's order; the rest as written.
    QCOMPARE(treeRows(*tree), (QStringList{
                                  QStringLiteral("グループ（1）"),
                                  QStringLiteral("  打撃: 掌底、回し蹴り"),
                                  QStringLiteral("始動（1）"),
                                  QStringLiteral("  始められる技: 足払い、打撃"),
                                  QStringLiteral("つながり（3）"),
                                  QStringLiteral("  足払い の後: 打撃"),
                                  QStringLiteral("  掌底 の後: 回し蹴り、燕返し"),
                                  QStringLiteral("  燕返し の後: （なし: コンボはここで終わる）"),
                                  QStringLiteral("上限（1）"),
                                  QStringLiteral("  打撃: 1 コンボに 2 回まで"),
                              }));

    // The editor is the desktop's: the program asks it to open the file.
    OpenedUrls opened;
    QTest::mouseClick(child<QPushButton>(*window, "btnRulesEdit"), Qt::LeftButton);
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QDir::toNativeSeparators(path))});

    // The file changed: read again on the window's request, the count following.
    f.setPositions({ModeCandidates, ModeCandidates});
    f.checkRows({0, 1, 2, 3});
    const QString before = countShown(f);
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), {sjis("つながり 足払い"), sjis("  燕返し")});
    QTest::mouseClick(child<QPushButton>(*window, "btnRulesReload"), Qt::LeftButton);
    QCOMPARE(treeRows(*tree),
             (QStringList{QStringLiteral("グループ（0）"), QStringLiteral("始動（0）"),
                          QStringLiteral("  始められる技: （指定なし: どの技からでも）"),
                          QStringLiteral("つながり（1）"), QStringLiteral("  足払い の後: 燕返し"),
                          QStringLiteral("上限（0）")}));
    // 4 starters, then 4 moves after each but 足払い, which takes 燕返し alone.
    QCOMPARE(countShown(f), QStringLiteral("17 行\nつながり表どおり"));
    QVERIFY(countShown(f) != before);

    // The file gone: nothing to follow, nothing to open; the window says so.
    QVERIFY(QFile::remove(path));
    QTest::mouseClick(child<QPushButton>(*window, "btnRulesReload"), Qt::LeftButton);
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(!child<QPushButton>(*window, "btnRulesEdit")->isEnabled());
    QVERIFY(!f.button("btnRules")->isEnabled());
    QCOMPARE(countShown(f), QStringLiteral("20 行"));

    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(f.window().isVisible());
}

void TestRules::setupKeepsWhetherTheRulesWereOn() {
    const QTemporaryDir elsewhere;
    const QString on = elsewhere.filePath(QStringLiteral("on.json"));
    const QString off = elsewhere.filePath(QStringLiteral("off.json"));
    WindowFixture f(characters());
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), kaedeRules());
    ModalBoxCatcher catcher;
    f.openWithCharacter(0);
    f.activate();
    f.setPositions({ModeCandidates, ModeCandidates});
    f.checkRows({0, 1, 2, 3});
    const QString underRules = countShown(f);

    const auto save = [&](const QString& path) {
        answerFileDialog(catcher, path);
        f.activate();
        QTest::keyClick(&f.window(), Qt::Key_S, Qt::ControlModifier);
        QFile saved(path);
        return saved.open(QIODevice::ReadOnly)
                   ? QJsonDocument::fromJson(saved.readAll()).object().value(QLatin1String("rules"))
                   : QJsonValue(QJsonValue::Undefined);
    };
    const auto open = [&](const QString& path) {
        answerFileDialog(catcher, path);
        f.activate();
        QTest::keyClick(&f.window(), Qt::Key_O, Qt::ControlModifier);
        waitForTable(f.window());
    };
    QCOMPARE(save(on), QJsonValue(true));
    QTest::mouseClick(f.button("btnRules"), Qt::LeftButton);
    const QString withoutRules = countShown(f);
    QVERIFY(withoutRules != underRules);
    QCOMPARE(save(off), QJsonValue(false));

    // A fresh window: choosing the character turns the rules on; each set-up puts its own back.
    f.open();
    open(off);
    QVERIFY(!f.button("btnRules")->isChecked());
    QCOMPARE(countShown(f), withoutRules);
    open(on);
    QVERIFY(f.button("btnRules")->isChecked());
    QCOMPARE(countShown(f), underRules);
    QCOMPARE(catcher.boxes().size(), 0);

    // Without the rules file the set-up is made without them, and the box says what is missing.
    QVERIFY(QFile::remove(QDir(f.folder().path()).filePath(QStringLiteral("kaede.link.txt"))));
    open(on);
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().front().text,
             QStringLiteral("セットアップのうち、次のものは見つかりませんでした。ほかは設定しました。\n"
                            "つながり表: kaede.link.txt"));
    QCOMPARE(countShown(f), withoutRules);
    // One without the rules off finds nothing missing.
    open(off);
    QCOMPARE(catcher.boxes().size(), 1);
}

void TestRules::faultsOfTheFileAreInTheTableCheck() {
    WindowFixture f(characters());
    QList<QByteArray> rules = kaedeRules();
    rules.insert(3, sjis("  幻の技")); // line 4: no such move
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), rules);
    f.openWithCharacter(0);
    // The rest of the file applies.
    QVERIFY(f.button("btnRules")->isChecked());
    QVERIFY(rulesOf(f).inForce() != nullptr);
    QToolButton* warning = f.button("btnCheck");
    QVERIFY(warning->isVisibleTo(&f.window()));
    QVERIFY2(warning->toolTip().contains(QStringLiteral("kaede.link.txt")), qPrintable(warning->toolTip()));

    QTest::mouseClick(warning, Qt::LeftButton);
    TableCheckWindow* check = f.window().tableCheckWindow();
    const TableCheckModel* model = check->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, TableCheckModel::FileColumn).data().toString(),
             QStringLiteral("kaede.link.txt"));
    QCOMPARE(model->index(0, TableCheckModel::LineColumn).data().toString(), QStringLiteral("4"));
    const QString detail = child<QPlainTextEdit>(*check, "memCheckDetail")->toPlainText();
    QVERIFY2(detail.contains(QStringLiteral("幻の技")), qPrintable(detail));
    // No ruler of byte columns: a rules line has none.
    QVERIFY2(!detail.contains(QStringLiteral("1234567890")), qPrintable(detail));

    // The table check opens the rules window too, which counts the lines left out.
    QTest::mouseClick(child<QPushButton>(*check, "btnCheckRules"), Qt::LeftButton);
    RulesWindow* window = rulesOf(f).window();
    QVERIFY(window->isVisible());
    QVERIFY2(
        child<QLabel>(*window, "lblRulesSummary")->text().contains(QStringLiteral("1 行は使われていません")),
        qPrintable(child<QLabel>(*window, "lblRulesSummary")->text()));
}

void TestRules::keysAndNames() {
    WindowFixture f(characters());
    f.folder().writeLines(QStringLiteral("kaede.link.txt"), kaedeRules());
    f.openWithCharacter(0);
    f.activate();
    QToolButton* button = f.button("btnRules");
    QCOMPARE(button->accessibleName(), QStringLiteral("つながり表"));
    QVERIFY(button->isCheckable());
    QVERIFY(button->menu() && button->menu()->actions().contains(rulesOf(f).showCommand()));
    // In the tool bar, clear of every other control there, shown or not, and the window's size as it was.
    const auto* toolBar = f.get<QWidget>("Panel1");
    QCOMPARE(button->parentWidget(), toolBar);
    QVERIFY(toolBar->rect().contains(button->geometry()));
    for (const QWidget* other : toolBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != button)
            QVERIFY2(!other->geometry().intersects(button->geometry()), qPrintable(other->objectName()));
    }
    QCOMPARE(f.window().size(), QSize(449, 407));
    // Ctrl+L turns the rules off and on from anywhere in the window.
    QTest::keyClick(&f.window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!button->isChecked());
    QTest::keyClick(&f.window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(button->isChecked());
    // Both commands are on the tool bar's menu too.
    const QList<QAction*> menu = f.get<QWidget>("Panel1")->actions();
    QVERIFY(menu.contains(rulesOf(f).toggle()) && menu.contains(rulesOf(f).showCommand()));

    RulesWindow* window = rulesOf(f).window();
    rulesOf(f).showCommand()->trigger();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->accessibleName(), QStringLiteral("つながり表"));
    QVERIFY(!child<QTreeWidget>(*window, "trvRules")->accessibleName().isEmpty());
    for (const char* name : {"btnRulesEdit", "btnRulesReload"})
        QVERIFY2(child<QPushButton>(*window, name)->text().contains(QLatin1Char('&')), name);
    // Tab reaches the tree and every button.
    QVERIFY(child<QTreeWidget>(*window, "trvRules")->focusPolicy() & Qt::TabFocus);
    QTRY_COMPARE(QApplication::focusWidget(), child<QTreeWidget>(*window, "trvRules"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
}

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
