// The lists of data lines, the character list and the move lists, under the keyboard: their search
// for the item a typed text begins must find what Qt's own search of the shown texts finds, over
// lines of every kind of byte, and pick it in the window.
#include "WindowFixture.h"
#include "WindowProbe.h"

#include "app/lists/DataLineModel.h"
#include "app/lists/DataLines.h"
#include "app/lists/LineSearch.h"

#include "data/MoveData.h"
#include "search/PositionSource.h"

#include <QComboBox>
#include <QListView>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>

using namespace guitest;

namespace {

/// A model over lines joined by LF.
std::unique_ptr<DataLineModel> modelOf(const QByteArray& bytes) {
    auto lines = std::make_shared<DataLines>();
    lines->raw = zelkomo::SplitLines(bytes.toStdString());
    auto model = std::make_unique<DataLineModel>();
    model->setLines(std::move(lines));
    return model;
}

QList<int> rows(const QModelIndexList& indexes) {
    QList<int> found;
    for (const QModelIndex& index : indexes)
        found << index.row();
    return found;
}

} // namespace

class TestLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void searchFindsWhatQtFinds_data();
    void searchFindsWhatQtFinds();
    void typingPicksTheCharacter();
    void largeTableIsReadWhileTheWindowGoesOn();
    void laterChoiceTakesThePlaceOfATableBeingRead();
};

void TestLists::searchFindsWhatQtFinds_data() {
    QTest::addColumn<QString>("text");
    for (const char* text :
         {"a", "A", "ab",     "Ab", "ａ", "Ａ", "楓", "楓の", "か",  "カ",     "ｶ",  "ｶﾞ", "①",
          "ⅰ", "∵", "\u00A5", "\\", "~",  "x",  " ",  "技",   "技1", "\uFFFD", "zz", "z"})
        QTest::newRow(text) << QString::fromUtf8(text);
    QTest::newRow("longer than a shown line") << QString(kLongestLineSearch + 1, u'a');
}

// Lines of ASCII in both cases, full-width letters, kana of both widths, a kanji, codes that decode
// alike (NEC and IBM forms of one character), lone lead bytes, a lead byte before a byte that is no
// trail, empty lines and a line longer than a list shows; every start, case and wrap.
void TestLists::searchFindsWhatQtFinds() {
    QFETCH(QString, text);
    const QByteArray bytes =
        "abc\nABD\nxyz\n\n" + sjis("ａｂｃ\nＡｂ\n楓の剣士\nかえで\nカエデ\nｶｴﾃﾞ\nｶﾞ\n①\n") +
        "\xED\x40x\n\xEE\xEFy\n\xFA\x40z\n\x81\n\x81\x20tail\n\x80\xA0\xFD\n" + sjis("∵\n技1\n技10\n") +
        "\\~\n" + QByteArray(300, 'a') + "\n" + sjis("楓") + QByteArray(400, 'b') + "\n";
    const auto model = modelOf(bytes);
    QVERIFY(model->rowCount() > 20);
    for (const Qt::MatchFlags type :
         {Qt::MatchFlags(Qt::MatchStartsWith), Qt::MatchStartsWith | Qt::MatchWrap}) {
        for (const Qt::MatchFlags cs : {Qt::MatchFlags(), Qt::MatchFlags(Qt::MatchCaseSensitive)}) {
            for (int start = 0; start < model->rowCount(); ++start) {
                for (const int hits : {1, -1}) {
                    const QModelIndex from = model->index(start, 0);
                    const QList<int> ours = rows(model->match(from, Qt::DisplayRole, text, hits, type | cs));
                    const QList<int> qts =
                        rows(model->QAbstractListModel::match(from, Qt::DisplayRole, text, hits, type | cs));
                    QVERIFY2(ours == qts, qPrintable(QStringLiteral("from %1, flags %2, hits %3")
                                                         .arg(start)
                                                         .arg(int(type | cs))
                                                         .arg(hits)));
                }
            }
        }
    }
}

// A letter typed into the character box goes to the next character whose line begins with it, as
// before, and loads that character's table.
void TestLists::typingPicksTheCharacter() {
    WindowFixture f({{"kaede", "楓", {moveLine("足払い", "20")}},
                     {"gonta", "権太", {moveLine("掌底", "10"), moveLine("回し蹴り", "12")}},
                     {"kuro", "黒", {moveLine("突き", "7")}}});
    TMainForm& window = f.open();
    auto* cmbChr = f.get<QComboBox>("cmbChr");
    QCOMPARE(cmbChr->currentIndex(), -1);
    QTest::keyClicks(cmbChr, QStringLiteral("g"));
    waitForTable(window);
    QCOMPARE(cmbChr->currentIndex(), 1);
    QCOMPARE(window.MoveBoxes[0]->count(), 2);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(cmbChr, QStringLiteral("k"));
    waitForTable(window);
    QCOMPARE(cmbChr->currentIndex(), 2);
    QCOMPARE(window.MoveBoxes[0]->count(), 1);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(cmbChr, QStringLiteral("k"));
    waitForTable(window);
    QCOMPARE(cmbChr->currentIndex(), 0);

    // The candidate list finds its lines the same way.
    auto* clbWaza = f.get<QListView>("clbWaza");
    clbWaza->setCurrentIndex(clbWaza->model()->index(0, 0));
    clbWaza->keyboardSearch(QString::fromUtf8("足"));
    QCOMPARE(clbWaza->currentIndex().row(), 0);
    QVERIFY(clbWaza->model()
                ->match(clbWaza->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("x"))
                .isEmpty());
}

// A table at the limit of lines takes tens of milliseconds to read: meanwhile the window's timers
// still run, and once it is read the table is in every list, as before.
void TestLists::largeTableIsReadWhileTheWindowGoesOn() {
    WindowFixture f({{"kaede", "楓", {moveLine("足払い", "20")}}, {"big", "大", {}, false}});
    QByteArray table;
    table.reserve(qsizetype{zelkomo::kDataLineLimit} * 44);
    for (std::size_t i = 0; i < zelkomo::kDataLineLimit; ++i)
        table += moveLine("技", "7", QByteArray::number(qulonglong(i))) + "\r\n";
    f.folder().write(QStringLiteral("big.txt"), table);
    TMainForm& window = f.openWithCharacter(0);
    f.setPositions({zelkomo::ModeFixed}, {0});

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    choose(f.get<QComboBox>("cmbChr"), 1);
    timer.stop();
    QVERIFY2(ticks > 0, "the window stood still while the table was read");
    QCOMPARE(f.get<QListView>("clbWaza")->model()->rowCount(), int(zelkomo::kDataLineLimit));
    QCOMPARE(window.MoveBoxes[8]->count(), int(zelkomo::kDataLineLimit));
    QCOMPARE(window.SelBoxes[0]->currentIndex(), int(zelkomo::ModeNone));
    QCOMPARE(window.MoveBoxes[0]->currentIndex(), -1);
}

// While a table is read, what it replaces waits: the rows, the candidates and the commands that use
// them are disabled, the focus kept for when they come back. A choice made meanwhile takes the place
// of the one before: only its table comes into the lists, once.
void TestLists::laterChoiceTakesThePlaceOfATableBeingRead() {
    WindowFixture f({{"kaede", "楓", {moveLine("足払い", "20")}},
                     {"gonta", "権太", {moveLine("掌底", "10"), moveLine("回し蹴り", "12")}},
                     {"kuro", "黒", {moveLine("突き", "7"), moveLine("蹴り", "8"), moveLine("投げ", "9")}}});
    TMainForm& window = f.openWithCharacter(0);
    f.activate();
    f.modeBox(0)->setFocus();
    QCOMPARE(QApplication::focusWidget(), f.modeBox(0));
    auto* characters = f.get<QComboBox>("cmbChr");
    QSignalSpy ended(&window, &TMainForm::tableLoadEnded);
    const auto chooseWithoutWaiting = [characters](int row) {
        characters->setCurrentIndex(row);
        emit characters->activated(row);
    };

    chooseWithoutWaiting(2);
    QVERIFY(WindowProbe(window).tableLoading());
    for (QWidget* waiting :
         {static_cast<QWidget*>(f.modeBox(0)), static_cast<QWidget*>(f.moveBox(8)), f.get<QWidget>("cmbHit1"),
          f.get<QWidget>("clbWaza"), static_cast<QWidget*>(f.button("btnExec"))})
        QVERIFY2(!waiting->isEnabled(), qPrintable(waiting->objectName()));
    QVERIFY(QApplication::focusWidget() != f.modeBox(0));
    QVERIFY(characters->isEnabled()); // a choice can still take its place
    chooseWithoutWaiting(1);
    waitForTable(window);

    QCOMPARE(ended.count(), 1);
    QCOMPARE(window.MoveBoxes[0]->count(), 2);
    QCOMPARE(f.get<QListView>("clbWaza")->model()->rowCount(), 2);
    QVERIFY(f.modeBox(0)->isEnabled() && f.button("btnExec")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), f.modeBox(0));
    // The table given up is never taken, however late its read ends.
    QTest::qWait(100);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(window.MoveBoxes[0]->count(), 2);
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
