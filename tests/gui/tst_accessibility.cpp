// What a screen reader hears of each control, and the keyboard: where the focus starts and goes
// after a run, Tab out of the results pane, and the shortcuts.
#include "WindowFixture.h"

#include "app/ranking/RankingFilterBar.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"
#include "app/tablecheck/TableCheckWindow.h"

#include "AccessibleEventLog.h"
#include "StoreFill.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <QtPlugin>

#include <algorithm>

Q_IMPORT_PLUGIN(RecordingBridgePlugin)

using namespace guitest;

namespace {

constexpr int kCandidateCount = 5;
constexpr int kComboLines = 5 + 5 * 5 + 5 * 5 * 5; // three candidate positions
constexpr int kRunLines = 1 + kComboLines + 2;     // header, combos, empty line, closing line
constexpr int kFixed = 1;
constexpr int kCandidates = 2;

QString accessibleText(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(which) : QStringLiteral("<no interface>");
}

QString accessibleName(QWidget* widget) {
    return accessibleText(widget, QAccessible::Name);
}

QList<QByteArray> fiveMoves() {
    QList<QByteArray> table;
    for (int i = 1; i <= kCandidateCount; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)), qPrintable(QString::number(i * 10)));
    return table;
}

/// The active window over two characters, so that an arrow key on the character list would change
/// the character; five candidates at the first three positions, enough steps for several progress
/// reports.
struct Fixture : WindowFixture {
    Fixture() : WindowFixture({{"suzu", "鈴", fiveMoves()}, {"kaede", "楓", fiveMoves()}}) {
        open();
        activate();
    }
    /// Character 0, candidates at positions 0..2, every candidate ticked.
    void setUpSearch() const {
        chooseCharacter(0);
        setPositions({kCandidates, kCandidates, kCandidates});
        checkRows({0, 1, 2, 3, 4});
    }
    /// Every choice a row has made: the state in which Qt names a list by the item it shows.
    void chooseEverything() const {
        choose(get<QComboBox>("cmbChr"), 0);
        for (std::size_t p = 0; p < zelkomo::kPositionCount; ++p) {
            choose(window().SelBoxes[p], kFixed);
            choose(window().MoveBoxes[p], static_cast<int>(p % kCandidateCount));
        }
        choose(get<QComboBox>("cmbHit1"), 1);
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    /// A key pressed the way the user presses it: at the widget that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget* target = focus() ? focus() : &window();
        QTest::keyClick(target, key, modifiers);
    }
    QList<int> modes() const {
        QList<int> modes;
        for (QComboBox* box : window().SelBoxes)
            modes << box->currentIndex();
        return modes;
    }
};

/// The interface of object among the descendants of root's, found as a screen reader walks the tree.
QAccessibleInterface* findInTree(QAccessibleInterface* root, const QObject* object) {
    if (!root)
        return nullptr;
    if (root->object() == object)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findInTree(root->child(i), object))
            return found;
    }
    return nullptr;
}

QString describe(QWidget* widget) {
    return widget ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                        widget->objectName()
                  : QStringLiteral("nothing");
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void names_data();
    void names();
    void focusableControlsHaveDistinctNames();
    void rowListsShowTheirItemAsValue();
    void progressLabelsSayWhatTheyCount();
    void everyLabelOffersItsText();
    void namesReadAsAPersonReadsThem();
    void windowsAndPicturesHaveTheirRoles();
    void rankingTabFollowsItsRows();
    void tableCheckHasAShortcut();
    void tableCheckHasNoNamelessPanel();
    void rankingIsATableOfRowsAndCells();
    void focusStartsOnTheCharacterList();
    void focusGoesToTheResultsAfterARun_data();
    void focusGoesToTheResultsAfterARun();
    void tabLeavesTheResultPane();
    void keyboardAloneRunsASearch();
    void f6CyclesThroughTheToolBarAndThePanes();
    void shortcuts_data();
    void shortcuts();
    void toolTipsNameTheShortcut_data();
    void toolTipsNameTheShortcut();
    void mainShortcutsFromTheRankingWindow_data();
    void mainShortcutsFromTheRankingWindow();
    void rankingWindowClosesWithItsKeys_data();
    void rankingWindowClosesWithItsKeys();
    void excludedMovesAreAListToWalk();
    void rankingCountIsAnnounced();
    void manualsListEveryKey();
};

void TestAccessibility::names_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    const auto row = [](const char* control, const QString& name, QAccessible::Role role) {
        QTest::newRow(control) << QString::fromLatin1(control) << name << int(role);
    };
    row("MainForm", QStringLiteral("Zelkomo"), QAccessible::Window);
    row("Panel1", QStringLiteral("ツールバー"), QAccessible::ToolBar);
    row("btnExit", QStringLiteral("終了"), QAccessible::Button);
    row("btnExec", QStringLiteral("検索実行"), QAccessible::Button);
    row("btnCancel", QStringLiteral("キャンセル"), QAccessible::Button);
    row("btnProperty", QStringLiteral("プロパティ"), QAccessible::Button);
    row("prbSearch", QStringLiteral("検索の進み具合"), QAccessible::ProgressBar);
    row("lblInfo1", QStringLiteral("技数"), QAccessible::StaticText);
    row("lblInfo2", QStringLiteral("位置"), QAccessible::StaticText);
    row("lblInfo3", QStringLiteral("候補番号"), QAccessible::StaticText);
    row("cmbChr", QStringLiteral("キャラクター"), QAccessible::ComboBox);
    const QStringList rows{QStringLiteral("始動技"), QStringLiteral("１発目"), QStringLiteral("２発目"),
                           QStringLiteral("３発目"), QStringLiteral("４発目"), QStringLiteral("５発目"),
                           QStringLiteral("６発目"), QStringLiteral("７発目"), QStringLiteral("８発目")};
    for (int p = 0; p < rows.size(); ++p) {
        const QByteArray n = QByteArray::number(p + 1);
        row(QByteArray("cmbSel" + n).constData(), rows[p] + QStringLiteral(" 技指定方法"),
            QAccessible::ComboBox);
        row(QByteArray("cmbP" + n).constData(), rows[p] + QStringLiteral(" 技"), QAccessible::ComboBox);
    }
    row("cmbHit1", QStringLiteral("始動技 ヒット状態"), QAccessible::ComboBox);
    row("clbWaza", QStringLiteral("コンボ候補技"), QAccessible::List);
    row("memResult", QStringLiteral("結果"), QAccessible::EditableText);
}

void TestAccessibility::names() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    Fixture f;
    QWidget* widget = control == f.window().objectName() ? &f.window() : f.get<QWidget>(qPrintable(control));
    QCOMPARE(accessibleName(widget), name);
    QCOMPARE(int(QAccessible::queryAccessibleInterface(widget)->role()), role);
    // Once a list shows an item, Qt would name the list by that item.
    f.chooseEverything();
    QCOMPARE(accessibleName(widget), name);
}

void TestAccessibility::focusableControlsHaveDistinctNames() {
    Fixture f;
    f.chooseEverything();
    QMap<QString, QString> seen; // name -> control
    const QList<QWidget*> widgets = f.window().findChildren<QWidget*>();
    int focusable = 0;
    for (QWidget* widget : widgets) {
        // A widget with a focus proxy (the tabbed pages) hands its focus on and is never focused itself;
        // the tab bar's scroll buttons are Qt's own, and hidden while the tabs fit.
        if (widget->window() != &f.window() || !(widget->focusPolicy() & Qt::TabFocus) ||
            widget->focusProxy() || qobject_cast<QTabBar*>(widget->parentWidget()))
            continue;
        ++focusable;
        const QString name = accessibleName(widget);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(describe(widget)));
        QVERIFY2(!seen.contains(name), qPrintable(name + QStringLiteral(": ") + describe(widget) +
                                                  QStringLiteral(" and ") + seen.value(name)));
        seen.insert(name, describe(widget));
    }
    // The character list, the tab bar, 19 lists of the rows, the candidate list, the pane.
    QCOMPARE(focusable, 23);
}

void TestAccessibility::rowListsShowTheirItemAsValue() {
    Fixture f;
    f.chooseEverything();
    auto* frame = f.get<QGroupBox>("GroupBox2");
    for (std::size_t p = 0; p < zelkomo::kPositionCount; ++p) {
        for (QComboBox* box : {f.window().SelBoxes[p], f.window().MoveBoxes[p]}) {
            QCOMPARE(accessibleText(box, QAccessible::Value), box->currentText());
            QVERIFY(!box->currentText().isEmpty());
            // A screen reader reads a label relation before the name: the frame would name all alike.
            const auto labels = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
            for (const auto& [label, relation] : labels)
                QVERIFY2(label->object() != frame, qPrintable(box->objectName()));
        }
    }
    QCOMPARE(accessibleText(f.get<QComboBox>("cmbHit1"), QAccessible::Value), QStringLiteral("カウンター"));
}

void TestAccessibility::progressLabelsSayWhatTheyCount() {
    Fixture f;
    f.setUpSearch();
    QStringList texts;
    QStringList names;
    atFirstProgressReport([&] {
        // The position labels may still show their start-of-run state: that is named too.
        for (const char* name : {"lblInfo1", "lblInfo2", "lblInfo3"}) {
            texts << f.get<QLabel>(name)->text();
            names << accessibleName(f.get<QLabel>(name));
        }
    });
    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0], QStringLiteral("技数:5"));
    QCOMPARE(names[0], QStringLiteral("技数:5"));
    QVERIFY(!texts[2].trimmed().isEmpty());
    QCOMPARE(names[1],
             texts[1].trimmed().isEmpty() ? QStringLiteral("位置") : QStringLiteral("位置 ") + texts[1]);
    QCOMPARE(names[2], QStringLiteral("候補番号 ") + texts[2]);
    // After the run the labels are empty again, and say what they are for.
    QCOMPARE(accessibleName(f.get<QLabel>("lblInfo2")), QStringLiteral("位置"));
}

// Through AT-SPI a label's name is all Qt gives of it, so a named label would keep its text: every
// label offers its text as text too, read-only, the named ones of the ranking included.
void TestAccessibility::everyLabelOffersItsText() {
    Fixture f;
    f.chooseCharacter(0);
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    QList<QLabel*> labels = f.window().findChildren<QLabel*>();
    QVERIFY(labels.size() > 10);
    for (const char* name : {"lblInfo1", "lblRankCount", "lblRankStatus", "lblCheckSummary", "lblCounter"})
        QVERIFY2(std::any_of(labels.begin(), labels.end(),
                             [name](QLabel* l) { return l->objectName() == QLatin1String(name); }),
                 name);
    for (QLabel* label : labels) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        QAccessibleTextInterface* text = iface ? iface->textInterface() : nullptr;
        if (!text)
            QFAIL(qPrintable(describe(label)));
        QCOMPARE(text->text(0, text->characterCount()), label->text());
        QVERIFY(iface->state().readOnly);
    }
    auto* count = child<QLabel>(*ranking, "lblRankCount");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(count);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("一致した行数"));
    QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()),
             QStringLiteral("一致: 0 行"));
    count->setText(QStringLiteral("一致: 3 / 10 行"));
    QCOMPARE(iface->textInterface()->text(4, -1), QStringLiteral("3 / 10 行"));
    // A label with a caption is still named by it and what it shows.
    QCOMPARE(accessibleName(f.get<QLabel>("lblInfo2")), QStringLiteral("位置"));
}

// A label that gives a field its shortcut is named without the shortcut's marks, and a count without
// the zero-width spaces that let it wrap; the text it offers stays as it shows.
void TestAccessibility::namesReadAsAPersonReadsThem() {
    Fixture f;
    f.chooseCharacter(0);
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    const auto captionOf = [&](QWidget* buddy) -> QLabel* {
        for (QLabel* label : ranking->findChildren<QLabel*>()) {
            if (label->buddy() == buddy)
                return label;
        }
        return nullptr;
    };
    const QList<QPair<const char*, QString>> cases{
        {"cmbRankMoves", QStringLiteral("段数:")},      {"cmbRankMove", QStringLiteral("技:")},
        {"cmbRankRepeats", QStringLiteral("同じ技は")}, {"cmbRankExclude", QStringLiteral("除外する技:")},
        {"edtRankText", QStringLiteral("文字:")},
    };
    for (const auto& [buddy, name] : cases) {
        QLabel* label = captionOf(child<QWidget>(*ranking, buddy));
        QVERIFY2(label, buddy);
        QVERIFY2(label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
        QCOMPARE(accessibleName(label), name);
    }
    // A label without a buddy shows an ampersand as it is, and is named with it.
    QLabel plain(QStringLiteral("A&B"));
    QCOMPARE(accessibleName(&plain), QStringLiteral("A&B"));

    // The line count may wrap between digit groups; a reader gets the number whole.
    using zelkomo::ModeCandidates;
    f.setPositions({zelkomo::ModeFixed, ModeCandidates, ModeCandidates, ModeCandidates, ModeCandidates,
                    ModeCandidates, ModeCandidates},
                   {0});
    f.checkRows({0, 1, 2, 3});
    auto* count = f.get<QLabel>("lblLineCount");
    QVERIFY2(count->text().contains(QChar(0x200B)), qPrintable(count->text()));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(count)->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), count->text().remove(QChar(0x200B)));

    // The containers a reader walks through have names too.
    for (QWidget* named :
         QList<QWidget*>{f.get<QTabWidget>("ptbMain"), ranking->findChild<RankingFilterBar*>()})
        QVERIFY2(named && !accessibleName(named).isEmpty(),
                 named ? qPrintable(named->objectName()) : "missing");
}

// The ranking and the table check are windows, not fillers; the icon of a message box is an image, so
// that an error box does not sound like a plain message.
void TestAccessibility::windowsAndPicturesHaveTheirRoles() {
    Fixture f;
    for (QWidget* window : QList<QWidget*>{f.window().rankingWindow(), f.window().tableCheckWindow()}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(iface->role(), QAccessible::Window);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    }
    for (const QMessageBox::Icon icon :
         {QMessageBox::Critical, QMessageBox::Warning, QMessageBox::Information}) {
        QMessageBox box(icon, QStringLiteral("Zelkomo"), QStringLiteral("テキスト"));
        QLabel* picture = nullptr;
        QLabel* text = nullptr;
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                picture = label;
            else if (label->text() == QStringLiteral("テキスト"))
                text = label;
        }
        QVERIFY(picture && text);
        QAccessibleInterface* image = QAccessible::queryAccessibleInterface(picture);
        QCOMPARE(image->role(), QAccessible::Graphic);
        QVERIFY(image->imageInterface());
        QCOMPARE(image->imageInterface()->imageSize(), picture->pixmap().deviceIndependentSize().toSize());
        QVERIFY(!image->textInterface());
        QCOMPARE(QAccessible::queryAccessibleInterface(text)->role(), QAccessible::StaticText);
    }
}

// Tab goes through the filters row by row, left to right, then the table, then the save button.
void TestAccessibility::rankingTabFollowsItsRows() {
    Fixture f;
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    QTRY_COMPARE(QApplication::activeWindow(), ranking);
    ranking->setStore(storefill::handStore({{-1, "a", 100}}));
    QTRY_VERIFY(!ranking->isUpdating());
    const QStringList expected{"cmbRankMoves", "cmbRankMove", "cmbRankRepeats", "cmbRankExclude",
                               "edtRankText",  "grdRanking",  "btnRankCsv",     "cmbRankMoves"};
    child<QWidget>(*ranking, "cmbRankMoves")->setFocus(Qt::TabFocusReason);
    QStringList forwards{QApplication::focusWidget()->objectName()};
    for (int k = 1; k < expected.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forwards << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(forwards, expected);
    QStringList backwards{QApplication::focusWidget()->objectName()};
    for (int k = 1; k < expected.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        backwards.prepend(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(backwards, expected);
}

void TestAccessibility::tableCheckHasAShortcut() {
    Fixture f;
    f.activate();
    QTest::keyClick(&f.window(), Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(f.window().tableCheckWindow()->isVisible());
    QVERIFY(child<QAction>(f.window(), "actCheck")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_T)));
}

// Every panel and group a screen reader meets in the table check has a name to say.
void TestAccessibility::tableCheckHasNoNamelessPanel() {
    Fixture f;
    TableCheckWindow* check = f.window().tableCheckWindow();
    check->show();
    QVERIFY(QTest::qWaitForWindowExposed(check));
    const QList<QAccessible::Role> containers{QAccessible::Pane, QAccessible::Grouping, QAccessible::Client};
    QStringList nameless;
    std::vector<QAccessibleInterface*> open{QAccessible::queryAccessibleInterface(check)};
    while (!open.empty()) {
        QAccessibleInterface* iface = open.back();
        open.pop_back();
        if (!iface || iface->state().invisible)
            continue;
        if (containers.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = iface->object();
            nameless << QStringLiteral("%1 %2 (role %3)")
                            .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QString(),
                                 object ? object->objectName() + QLatin1Char(' ') +
                                              (object->parent() ? object->parent()->objectName() : QString())
                                        : QString())
                            .arg(int(iface->role()));
        }
        // The table's cells are its rows' text, not panels.
        if (iface->role() == QAccessible::Table)
            continue;
        for (int i = 0; i < iface->childCount(); ++i)
            open.push_back(iface->child(i));
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));
}

// A screen reader meets the ranking as a table named ランキング表: its rows and columns, the header's
// captions, each cell's text where it shows, the selected rows and the current cell.
void TestAccessibility::rankingIsATableOfRowsAndCells() {
    Fixture f;
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    QTRY_COMPARE(QApplication::activeWindow(), ranking);
    ranking->setStore(storefill::largeRun(40));
    QTRY_VERIFY(!ranking->isUpdating());
    auto* table = child<RankingTable>(*ranking, "grdRanking");
    const RankingModel* model = ranking->model();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("ランキング表"));
    QAccessibleTableInterface* cells = iface->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 40);
    QCOMPARE(cells->columnCount(), int(RankingModel::ColumnCount));
    QCOMPARE(iface->childCount(), 41 * RankingModel::ColumnCount);

    for (int column = 0; column < RankingModel::ColumnCount; ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(cells->columnDescription(column), caption);
        QAccessibleInterface* header = iface->child(column);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), caption);
        for (const int row : {0, 17, 39}) {
            QAccessibleInterface* cell = cells->cellAt(row, column);
            QVERIFY(cell && cell->isValid());
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), model->index(row, column).data().toString());
            QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
            QCOMPARE(cell->tableCellInterface()->columnIndex(), column);
            QCOMPARE(cell->tableCellInterface()->columnHeaderCells(), QList<QAccessibleInterface*>{header});
            QCOMPARE(cell->parent(), iface);
            QCOMPARE(iface->indexOfChild(cell), (row + 1) * RankingModel::ColumnCount + column);
            QCOMPARE(iface->child((row + 1) * RankingModel::ColumnCount + column), cell);
        }
    }
    QVERIFY(!cells->cellAt(40, 0));
    QVERIFY(!cells->cellAt(0, RankingModel::ColumnCount));

    // Where a cell is on screen, and which one is there.
    QAccessibleInterface* shown = cells->cellAt(1, RankingModel::ComboColumn);
    const QRect cellRect = table->visualRect(model->index(1, RankingModel::ComboColumn));
    QCOMPARE(shown->rect(), QRect(table->viewport()->mapToGlobal(cellRect.topLeft()), cellRect.size()));
    QCOMPARE(iface->childAt(shown->rect().center().x(), shown->rect().center().y()), shown);
    QVERIFY(!shown->state().invisible);
    QVERIFY(cells->cellAt(39, 0)->state().invisible);

    // The rows selected and the current cell, as the keys leave them.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Home);
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(cells->selectedRowCount(), 2);
    QCOMPARE(cells->selectedRows(), (QList<int>{0, 1}));
    QCOMPARE(cells->selectedCellCount(), 2 * RankingModel::ColumnCount);
    QVERIFY(cells->isRowSelected(1) && !cells->isRowSelected(2));
    QVERIFY(cells->cellAt(1, 3)->state().selected && !cells->cellAt(2, 3)->state().selected);
    QCOMPARE(iface->focusChild(), cells->cellAt(1, table->currentIndex().column()));
    QVERIFY(iface->focusChild()->state().focused);
    QVERIFY(cells->selectedColumns().isEmpty());
    QVERIFY(cells->selectRow(5));
    QVERIFY(table->selectionModel()->isRowSelected(5, QModelIndex()));
    QVERIFY(cells->unselectRow(0));
    QCOMPARE(cells->selectedRows(), (QList<int>{1, 5}));
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(cells->selectedRowCount(), 40);
    QCOMPARE(cells->selectedColumnCount(), int(RankingModel::ColumnCount));

    // After a sort the cells tell the new order; with a reader listening, the cells made before are
    // let go and others made.
    QAccessible::setActive(true);
    table->sortByColumn(RankingModel::ComboColumn, Qt::AscendingOrder);
    QTRY_VERIFY(!ranking->isUpdating());
    QTest::keyClick(table, Qt::Key_Down);
    QAccessible::setActive(false);
    QCOMPARE(cells->cellAt(0, RankingModel::ComboColumn)->text(QAccessible::Name),
             model->index(0, RankingModel::ComboColumn).data().toString());
    QCOMPARE(cells->cellAt(0, RankingModel::ComboColumn)->text(QAccessible::Name), QStringLiteral("始動"));
}

void TestAccessibility::focusStartsOnTheCharacterList() {
    Fixture f;
    QCOMPARE(describe(f.focus()), describe(f.get<QComboBox>("cmbChr")));
    for (QToolButton* button : f.get<QWidget>("Panel1")->findChildren<QToolButton*>())
        QVERIFY2(button->focusPolicy() == Qt::NoFocus, qPrintable(describe(button)));

    // Tab goes through the starter's row, its hit state included, before the next row; the fixed-move
    // lists are skipped while disabled.
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        order << f.focus()->objectName();
        f.press(Qt::Key_Tab);
    }
    QCOMPARE(order,
             (QStringList{"cmbChr", "qt_tabwidget_tabbar", "cmbSel1", "cmbHit1", "cmbSel2", "cmbSel3"}));
    // Round the whole window, never on a tool button, back to the character list.
    for (int i = 0; i < 40 && f.focus() != f.get<QComboBox>("cmbChr"); ++i) {
        QVERIFY2(!qobject_cast<QToolButton*>(f.focus()), qPrintable(describe(f.focus())));
        f.press(Qt::Key_Tab);
    }
    QCOMPARE(describe(f.focus()), describe(f.get<QComboBox>("cmbChr")));

    // Space right after start opens the character list; it does not quit.
    f.press(Qt::Key_Space);
    QTest::qWait(20);
    QVERIFY(f.window().isVisible());
    QTRY_VERIFY(f.get<QComboBox>("cmbChr")->view()->isVisible());
    f.get<QComboBox>("cmbChr")->hidePopup();
    QVERIFY(f.window().isVisible());
}

void TestAccessibility::focusGoesToTheResultsAfterARun_data() {
    QTest::addColumn<QString>("focusBefore");
    QTest::addColumn<bool>("byKey"); // F5, otherwise a click on the search button
    QTest::newRow("click, from the character list") << QStringLiteral("cmbChr") << false;
    QTest::newRow("click, from the candidate list") << QStringLiteral("clbWaza") << false;
    QTest::newRow("click, from a mode list") << QStringLiteral("cmbSel2") << false;
    QTest::newRow("F5, from the candidate list") << QStringLiteral("clbWaza") << true;
    QTest::newRow("F5, from the character list") << QStringLiteral("cmbChr") << true;
}

void TestAccessibility::focusGoesToTheResultsAfterARun() {
    QFETCH(QString, focusBefore);
    QFETCH(bool, byKey);
    Fixture f;
    f.setUpSearch();
    auto* before = f.get<QWidget>(qPrintable(focusBefore));
    if (before == f.get<QListView>("clbWaza"))
        f.get<QTabWidget>("ptbMain")->setCurrentIndex(1);
    before->setFocus();
    QCOMPARE(f.focus(), before);
    if (byKey)
        f.press(Qt::Key_F5);
    else
        QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);

    auto* pane = f.get<QPlainTextEdit>("memResult");
    QCOMPARE(pane->toPlainText().split(QLatin1Char('\n')).size(), kRunLines);
    QCOMPARE(describe(f.focus()), describe(pane));
    // Arrow keys move in the pane; the character and the rows stay as they were.
    const QList<int> modes = f.modes();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Down})
        f.press(key);
    QCOMPARE(f.get<QComboBox>("cmbChr")->currentIndex(), 0);
    QCOMPARE(f.modes(), modes);
    QCOMPARE(pane->toPlainText().split(QLatin1Char('\n')).size(), kRunLines);
}

void TestAccessibility::tabLeavesTheResultPane() {
    Fixture f;
    f.setUpSearch();
    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
    auto* pane = f.get<QPlainTextEdit>("memResult");
    QCOMPARE(f.focus(), pane);
    const QString text = pane->toPlainText();

    f.press(Qt::Key_Tab);
    QVERIFY2(f.focus() != pane, qPrintable(describe(f.focus())));
    QCOMPARE(pane->toPlainText(), text);
    f.press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.focus(), pane);

    // Still editable: typing goes into the pane.
    QVERIFY(!pane->isReadOnly());
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, QStringLiteral("xy"));
    QCOMPARE(pane->toPlainText(), text + QStringLiteral("xy"));
}

void TestAccessibility::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focusOn");
    QTest::addColumn<bool>("duringRun"); // pressed at the first progress report of a run started by a click
    QTest::addColumn<int>("lines");      // in the pane afterwards
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<bool>("closes");
    const int ctrl = Qt::ControlModifier;
    const QString done = QStringLiteral("終了");
    const QString cancelled = QStringLiteral("キャンセルされました");
    QTest::newRow("F5 searches") << int(Qt::Key_F5) << 0 << "cmbChr" << false << kRunLines << done << false;
    QTest::newRow("Ctrl+Return searches, from the pane")
        << int(Qt::Key_Return) << ctrl << "memResult" << false << kRunLines << done << false;
    QTest::newRow("Ctrl+Enter searches, from a mode list")
        << int(Qt::Key_Enter) << int(ctrl | Qt::KeypadModifier) << "cmbSel1" << false << kRunLines << done
        << false;
    QTest::newRow("F5 during a run starts no second one")
        << int(Qt::Key_F5) << 0 << "" << true << kRunLines << done << false;
    QTest::newRow("Esc cancels a run") << int(Qt::Key_Escape) << 0 << "" << true << -1 << cancelled << false;
    QTest::newRow("Esc with no run does nothing")
        << int(Qt::Key_Escape) << 0 << "cmbSel1" << false << 1 << "" << false;
    QTest::newRow("Ctrl+Q exits") << int(Qt::Key_Q) << ctrl << "cmbChr" << false << 1 << "" << true;
    QTest::newRow("Ctrl+Q exits from the pane")
        << int(Qt::Key_Q) << ctrl << "memResult" << false << 1 << "" << true;
    QTest::newRow("Ctrl+Q during a run stops it, then exits")
        << int(Qt::Key_Q) << ctrl << "" << true << -1 << cancelled << true;
}

void TestAccessibility::shortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focusOn);
    QFETCH(bool, duringRun);
    QFETCH(int, lines);
    QFETCH(QString, lastLine);
    QFETCH(bool, closes);
    Fixture f;
    f.setUpSearch();
    const auto pressKey = [&] { f.press(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers)); };
    if (duringRun) {
        bool running = false;
        atFirstProgressReport([&] {
            running = !f.button("btnExec")->isEnabled();
            pressKey();
        });
        QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
        QVERIFY(running);
    } else {
        f.get<QWidget>(qPrintable(focusOn))->setFocus();
        pressKey();
    }

    const QStringList pane = f.paneLines();
    if (lines >= 0)
        QCOMPARE(pane.size(), lines);
    else
        QVERIFY2(pane.size() < kRunLines, qPrintable(QString::number(pane.size())));
    QCOMPARE(pane.last(), lastLine);
    if (closes)
        QTRY_VERIFY(!f.window().isVisible());
    else
        QVERIFY(f.window().isVisible());
    if (lines != 1) { // a run: the buttons are back as after any run
        QVERIFY(f.button("btnExec")->isEnabled());
        QVERIFY(!f.button("btnCancel")->isEnabled());
    }
}

// F6 goes round the tool bar, the character box and the pages, back where the focus was in each;
// Shift+F6 the other way. On the tool bar the arrows move along its buttons and Return presses one.
void TestAccessibility::f6CyclesThroughTheToolBarAndThePanes() {
    Fixture f;
    f.setUpSearch();
    QWidget* const characters = f.get<QComboBox>("cmbChr");
    QWidget* const tabs = f.get<QTabBar>("qt_tabwidget_tabbar");
    QWidget* const exitButton = f.button("btnExit");
    QWidget* const execButton = f.button("btnExec");
    characters->setFocus();
    QTRY_COMPARE(describe(f.focus()), describe(characters));

    f.press(Qt::Key_F6);
    QCOMPARE(describe(f.focus()), describe(tabs));
    f.press(Qt::Key_F6);
    QCOMPARE(describe(f.focus()), describe(exitButton));
    f.press(Qt::Key_Right);
    QCOMPARE(describe(f.focus()), describe(execButton));
    f.press(Qt::Key_F6);
    QCOMPARE(describe(f.focus()), describe(characters));
    f.press(Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(describe(f.focus()), describe(execButton)); // where it was on the tool bar
    f.press(Qt::Key_Left);
    QCOMPARE(describe(f.focus()), describe(exitButton));
    f.press(Qt::Key_Left); // round to the last button that can be pressed
    QVERIFY(f.focus() != exitButton);
    QVERIFY(qobject_cast<QToolButton*>(f.focus()));
    f.press(Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(describe(f.focus()), describe(tabs));

    // Tab from the pages never lands on the tool bar.
    for (int i = 0; i < 40; ++i) {
        f.press(Qt::Key_Tab);
        QVERIFY2(!f.get<QWidget>("Panel1")->isAncestorOf(f.focus()), qPrintable(describe(f.focus())));
    }

    // The search button, pressed from the keyboard, runs the search.
    for (int i = 0; i < 3 && !f.get<QWidget>("Panel1")->isAncestorOf(f.focus()); ++i)
        f.press(Qt::Key_F6);
    for (int i = 0; i < 6 && f.focus() != execButton; ++i)
        f.press(Qt::Key_Right);
    QCOMPARE(describe(f.focus()), describe(execButton));
    f.press(Qt::Key_Return);
    QTRY_VERIFY(!f.paneLines().isEmpty());
}

void TestAccessibility::keyboardAloneRunsASearch() {
    Fixture f;
    const auto pressAll = [&f](std::initializer_list<Qt::Key> keys) {
        for (Qt::Key key : keys)
            f.press(key);
    };
    pressAll({Qt::Key_Down}); // the first character
    waitForTable(f.window()); // its rows and candidates wait for its table
    pressAll({Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down}); // starter: candidates
    pressAll({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down});              // hit state, from no choice: counter
    pressAll({Qt::Key_Tab, Qt::Key_Down});                            // first hit: fixed
    pressAll({Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down});              // its move: the second line
    QCOMPARE(f.modes(), (QList<int>{kCandidates, kFixed, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(f.get<QComboBox>("cmbHit1")->currentIndex(), 1);
    QCOMPARE(f.window().MoveBoxes[1]->currentIndex(), 1);

    // Back to the tab bar, the next page, and into its list.
    auto* tabs = f.get<QTabBar>("qt_tabwidget_tabbar");
    for (int i = 0; i < 10 && f.focus() != tabs; ++i)
        f.press(Qt::Key_Backtab, Qt::ShiftModifier);
    pressAll({Qt::Key_Right, Qt::Key_Tab});
    QCOMPARE(f.get<QTabWidget>("ptbMain")->currentIndex(), 1);
    auto* candidates = f.get<QListView>("clbWaza");
    QCOMPARE(describe(f.focus()), describe(candidates));
    // The list starts on its first row.
    pressAll({Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}); // rows 0 and 2
    const auto checked = [candidates](int row) {
        return candidates->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    QVERIFY(checked(0) && !checked(1) && checked(2));

    f.press(Qt::Key_F5);
    // Two starters, each alone and followed by the fixed move.
    const QStringList pane = f.paneLines();
    QCOMPARE(pane.size(), 1 + 4 + 2);
    QCOMPARE(pane.last(), QStringLiteral("終了"));
    QCOMPARE(f.focus(), f.get<QPlainTextEdit>("memResult"));
}

void TestAccessibility::toolTipsNameTheShortcut_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QRect>("place");
    QTest::newRow("exit") << "btnExit" << QStringLiteral("終了 (Ctrl+Q)") << QRect(8, 2, 33, 25);
    QTest::newRow("search") << "btnExec" << QStringLiteral("検索実行 (F5)") << QRect(56, 2, 81, 25);
    QTest::newRow("cancel") << "btnCancel" << QStringLiteral("キャンセル (Esc)") << QRect(138, 2, 23, 25);
    QTest::newRow("ranking") << "btnRanking" << QStringLiteral("ランキング (Ctrl+R)")
                             << QRect(168, 2, 23, 25);
    QTest::newRow("properties") << "btnProperty" << QStringLiteral("プロパティ (Ctrl+,)")
                                << QRect(194, 2, 23, 25);
}

void TestAccessibility::toolTipsNameTheShortcut() {
    QFETCH(QString, button);
    QFETCH(QString, tip);
    QFETCH(QRect, place);
    Fixture f;
    QToolButton* tool = f.button(qPrintable(button));
    QCOMPARE(tool->toolTip(), tip);
    QCOMPARE(tool->geometry(), place);
    // A screen reader hears the command, not the shortcut.
    QCOMPARE(accessibleName(tool), tip.left(tip.indexOf(QLatin1String(" ("))));
}

void TestAccessibility::mainShortcutsFromTheRankingWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("does"); // "search", "properties" or "exit"
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "search";
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << "search";
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << ctrl << "properties";
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << "exit";
}

void TestAccessibility::mainShortcutsFromTheRankingWindow() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, does);
    Fixture f;
    f.setUpSearch();
    ModalBoxCatcher catcher;
    int dialogs = 0;
    catcher.onNextDialog([&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
    });
    RankingWindow* ranking = f.window().rankingWindow();
    QTest::keyClick(&f.window(), Qt::Key_R, Qt::ControlModifier);
    // A window made for the main window counts as active with it: wait for the ranking window itself.
    QTRY_COMPARE(QApplication::activeWindow(), ranking);

    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    if (does == QLatin1String("search")) {
        const QStringList pane = f.paneLines();
        QCOMPARE(pane.size(), kRunLines);
        QCOMPARE(pane.last(), QStringLiteral("終了"));
        QVERIFY(ranking->isVisible());
        QTRY_COMPARE(ranking->model()->rowCount(), kComboLines);
    } else if (does == QLatin1String("properties")) {
        QTRY_COMPARE(dialogs, 1);
        QVERIFY(f.window().isVisible());
    } else {
        QTRY_VERIFY(!f.window().isVisible());
        QVERIFY(!ranking->isVisible());
    }
    QCOMPARE(catcher.boxes().size(), 0);
}

void TestAccessibility::rankingWindowClosesWithItsKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

// The keys close the ranking window alone; Esc there is no cancel of the main window's run.
void TestAccessibility::rankingWindowClosesWithItsKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Fixture f;
    f.setUpSearch();
    RankingWindow* ranking = f.window().rankingWindow();
    bool closedDuringRun = false;
    atFirstProgressReport([&] {
        ranking->showAndRaise();
        if (!QTest::qWaitFor([ranking] { return QApplication::activeWindow() == ranking; }))
            return;
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key),
                        Qt::KeyboardModifiers(modifiers));
        closedDuringRun = !ranking->isVisible();
    });
    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
    QVERIFY(closedDuringRun);
    QCOMPARE(f.paneLines().size(), kRunLines);
    QCOMPARE(f.paneLines().last(), QStringLiteral("終了"));
    QVERIFY(f.window().isVisible());

    ranking->showAndRaise();
    QTRY_COMPARE(QApplication::activeWindow(), ranking);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!ranking->isVisible());
    QVERIFY(f.window().isVisible());
}

// The moves left out are a list a screen reader walks from the ranking window down: under the box,
// each item with its name and check state, while the list is open too. Space ticks the item at hand
// and runs すべて外す, the list staying open; each tick is heard; Return on すべて外す closes the list.
void TestAccessibility::excludedMovesAreAListToWalk() {
    Fixture f;
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    QTRY_COMPARE(QApplication::activeWindow(), ranking);
    ranking->setStore(storefill::handStore({{-1, "jab", 100}, {0, "kick", 200}, {-1, "kick", 50}}));
    QTRY_VERIFY(!ranking->isUpdating());
    auto* box = child<QComboBox>(*ranking, "cmbRankExclude");
    QAbstractItemView* list = box->view();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    QTRY_VERIFY(list->isVisible());

    QAccessibleInterface* boxNode = findInTree(QAccessible::queryAccessibleInterface(ranking), box);
    QVERIFY(boxNode);
    QCOMPARE(boxNode->text(QAccessible::Name), QStringLiteral("除外する技"));
    QCOMPARE(boxNode->text(QAccessible::Value), QStringLiteral("なし"));
    QAccessibleInterface* listNode = boxNode->child(0);
    QVERIFY(listNode && listNode->object() == list);
    QCOMPARE(listNode->childCount(), 3);
    const QStringList names{QStringLiteral("すべて外す"), QStringLiteral("jab"), QStringLiteral("kick")};
    for (int row = 0; row < names.size(); ++row) {
        QAccessibleInterface* item = listNode->child(row);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), names[row]);
        QCOMPARE(bool(item->state().checkable), row > 0);
        QVERIFY(!item->state().checked);
    }

    AccessibleEventLog log;
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(list->isVisible());
    QVERIFY(listNode->child(1)->state().checked);
    QCOMPARE(boxNode->text(QAccessible::Value), QStringLiteral("jab"));
    const auto ticks = log.of(list, QAccessible::StateChanged);
    QCOMPARE(ticks.size(), 1);
    QCOMPARE(ticks[0].child, 1);
    QVERIFY(ticks[0].changed.checked);
    QTRY_VERIFY(!ranking->isUpdating());
    QCOMPARE(child<QLabel>(*ranking, "lblRankCount")->text(), QStringLiteral("一致: 1 / 3 行"));

    // Space on すべて外す clears the ticks and leaves the list open; Return on it closes the list, not
    // the window.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(list->isVisible());
    QVERIFY(!listNode->child(1)->state().checked);
    QCOMPARE(boxNode->text(QAccessible::Value), QStringLiteral("なし"));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(ranking->isVisible());
    QCOMPARE(box->currentIndex(), -1);
    QTRY_VERIFY(!ranking->isUpdating());
    QCOMPARE(child<QLabel>(*ranking, "lblRankCount")->text(), QStringLiteral("一致: 3 / 3 行"));
}

// A change of the ranking's count is heard, as a live region's would be: a filter changed, the count
// label sends its new text.
void TestAccessibility::rankingCountIsAnnounced() {
    Fixture f;
    RankingWindow* ranking = f.window().rankingWindow();
    ranking->showAndRaise();
    ranking->setStore(storefill::handStore({{-1, "jab", 100}, {0, "kick", 200}, {-1, "kick", 50}}));
    QTRY_VERIFY(!ranking->isUpdating());
    auto* count = child<QLabel>(*ranking, "lblRankCount");
    AccessibleEventLog log;
    child<QComboBox>(*ranking, "cmbRankMoves")->setCurrentIndex(1);
    QTRY_VERIFY(!ranking->isUpdating());
    QCOMPARE(count->text(), QStringLiteral("一致: 2 / 3 行"));
    const auto updates = log.of(count, QAccessible::TextUpdated);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates[0].text, QStringLiteral("一致: 2 / 3 行"));
    // The same count again says nothing.
    log.clear();
    child<QLineEdit>(*ranking, "edtRankText")->setText(QStringLiteral("j"));
    QTRY_VERIFY(!ranking->isUpdating());
    QCOMPARE(count->text(), QStringLiteral("一致: 1 / 3 行"));
    child<QLineEdit>(*ranking, "edtRankText")->setText(QStringLiteral("ja"));
    QTRY_VERIFY(!ranking->isUpdating());
    QCOMPARE(log.of(count, QAccessible::TextUpdated).size(), 1);
}

// Both manual pages name every shortcut of every window and every key a label or button underlines,
// as the program has them, not as they were when the pages were written.
void TestAccessibility::manualsListEveryKey() {
#ifdef Q_OS_WIN
    QSKIP("the manual pages are read from the source tree, a path of the build machine Wine cannot open");
#endif
    Fixture f;
    // The names the pages give keys that Qt names otherwise.
    const auto asWritten = [](QString key) {
        return key.replace(QStringLiteral("PgDown"), QStringLiteral("PgDn"))
            .replace(QStringLiteral("Return"), QStringLiteral("Enter"))
            .replace(QStringLiteral("Backtab"), QStringLiteral("Tab"));
    };
    QStringList keys;
    for (const QAction* action : f.window().findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts())
            keys << asWritten(key.toString(QKeySequence::PortableText));
    }
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    QStringList texts;
    for (const QLabel* label : f.window().findChildren<QLabel*>()) {
        if (label->buddy())
            texts << label->text();
    }
    for (const QAbstractButton* button : f.window().findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QAction* action : f.window().findChildren<QAction*>())
        texts << action->text();
    for (const QString& text : texts) {
        for (const QRegularExpressionMatch& match :
             mnemonic.globalMatch(QString(text).remove(QStringLiteral("&&"))))
            keys << QStringLiteral("Alt+") + match.captured(1).toUpper();
    }
    keys.removeDuplicates();
    QVERIFY(keys.contains(QStringLiteral("Ctrl+U")) && keys.contains(QStringLiteral("Alt+X")));
    for (const char* page : {"zelkomo.1.in", "zelkomo.ja.1.in"}) {
        QFile file(QStringLiteral(ZELKOMO_MANUALS "/") + QLatin1String(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), page);
        const QString manual = QString::fromUtf8(file.readAll());
        for (const QString& key : keys) {
            const QRegularExpression named(QStringLiteral("(?<![\\w+])") + QRegularExpression::escape(key) +
                                           QStringLiteral("(?![\\w+])"));
            QVERIFY2(manual.contains(named),
                     qPrintable(QStringLiteral("%1 does not name %2").arg(page, key)));
        }
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
