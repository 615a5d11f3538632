// The ranking window over stores filled by hand: its order and the header clicks, the filters, the
// keyboard and the copy, the CSV save and its failures, and its place beside the main window.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"

#include "search/ComboOrder.h"
#include "search/RankingCsv.h"

#include "StoreFill.h"
#include "StoreText.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

using namespace guitest;
using storefill::HandLine;

namespace {

using Lines = QList<uint32_t>;

// 0 足払い, 1 足払い 掌底, 2 掌底, 3 掌底 回し蹴り, 4 掌底 ソ表, 5 掌底 ソ表 "a,b"
std::shared_ptr<zelkomo::ComboStore> sampleStore() {
    const auto name = [](const char* utf8) { return sjis(utf8).toStdString(); };
    return storefill::handStore({{-1, name("足払い"), 1000},
                                 {0, name("掌底"), 1600},
                                 {-1, name("掌底"), 1000},
                                 {2, name("回し蹴り"), 2500},
                                 {2, name("ソ表"), 1800},
                                 {4, "\"a,b\"", 1800}});
}

/// Stores larger than this are not watched by Qt's model tester, which goes through every row at each
/// change.
constexpr std::size_t kTestedRows = std::size_t{1} << 20;

/// The main window's ranking window, active, showing store. Qt's model tester watches its model all
/// the while, unless the store holds more than kTestedRows rows.
struct Ranking {
    WindowFixture fixture{QList<Character>{}};
    RankingWindow* window;
    std::optional<QAbstractItemModelTester> tester;

    explicit Ranking(std::shared_ptr<const zelkomo::ComboStore> store = sampleStore())
        : window(fixture.open().rankingWindow()) {
        if (store->size() <= kTestedRows)
            tester.emplace(window->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        window->showAndRaise();
        // A window made for the main window counts as active with it: wait for this one itself.
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == window; }))
            qFatal("the ranking window did not become active");
        window->setStore(std::move(store));
        settle();
    }
    template <typename T> T* get(const char* name) const { return child<T>(*window, name); }
    /// Waits for the rows of the latest order and filter.
    void settle() const {
        QTRY_VERIFY_WITH_TIMEOUT(!window->isUpdating(), 10000);
        QCoreApplication::processEvents();
    }
    Lines shown() const {
        Lines lines;
        for (int row = 0; row < window->model()->rowCount(); ++row)
            lines << window->model()->lineAt(row);
        return lines;
    }
    QString cell(int row, int column) const { return window->model()->index(row, column).data().toString(); }
    void clickHeader(int column) const {
        QHeaderView* header = get<RankingTable>("grdRanking")->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    QString count() const { return get<QLabel>("lblRankCount")->text(); }
};

/// Types text into edit: ASCII as keys, anything else as an input method hands it over.
void typeText(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            edit->insert(QString(c));
    }
}

/// Answers the next save dialog with path, typed as the user types it.
void answerSaveDialog(const QString& path) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start(10);
}

/// A file system of its own, in memory and of a given size, mounted over a temporary folder for the
/// life of the object; a test that cannot mount one is skipped.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes) {
#ifdef _WIN32
        static_cast<void>(bytes);
        m_reason = QStringLiteral("Windows mounts no tmpfs");
#else
        const QByteArray options = "size=" + QByteArray::number(qulonglong(bytes));
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) ==
            0)
            m_mounted = true;
        else
            m_reason = QStringLiteral("cannot mount a tmpfs here: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    }
    ~SmallFileSystem() {
#ifndef _WIN32
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const {
        return m_mounted;
    }
    const QString& reason() const {
        return m_reason;
    }
    QString filePath(const QString& name) const {
        return m_dir.filePath(name);
    }
    QStringList entries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

/// lines first moves with totals far apart, over the whole 64-bit range of hundredths: the kind of
/// store whose sort by total once could not be stopped.
std::shared_ptr<zelkomo::ComboStore> farTotals(std::size_t lines) {
    auto store = std::make_shared<zelkomo::ComboStore>();
    store->setKeepsFractions(true);
    const auto move = static_cast<uint16_t>(store->moveIndex("x"));
    std::mt19937_64 random(5);
    for (std::size_t i = 0; i < lines; ++i)
        store->append(zelkomo::ComboStore::kNoParent, move, static_cast<int64_t>(random()));
    return store;
}

/// The sizes of the pieces the CSV of store, in the ranking's first order, is written in.
std::vector<std::size_t> csvPieces(const zelkomo::ComboStore& store) {
    const std::vector<uint32_t> rows = zelkomo::OrderLines(store, zelkomo::kDefaultOrder);
    std::vector<std::size_t> pieces;
    zelkomo::WriteRankingCsv(store, zelkomo::TotalRanks(store, rows), rows,
                             [&pieces](std::string_view piece) {
                                 pieces.push_back(piece.size());
                                 return true;
                             });
    return pieces;
}

QByteArray csvOf(const QStringList& rows) {
    QByteArray bytes = "\xEF\xBB\xBF";
    bytes += QStringLiteral(
                 "順位,段数,コンボ,始動技,１発目,２発目,３発目,４発目,５発目,６発目,７発目,８発目,累計\r\n")
                 .toUtf8();
    for (const QString& row : rows)
        bytes += row.toUtf8() + "\r\n";
    return bytes;
}

/// Saves the ranking's CSV to path and waits until the save reports its failure and its box shows.
void saveAndExpectFailure(const Ranking& ranking, const QString& path, const ModalBoxCatcher& catcher) {
    QSignalSpy saved(ranking.window, &RankingWindow::csvSaved);
    ranking.window->saveCsvTo(path);
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toBool(), false);
    QTRY_COMPARE(catcher.boxes().size(), 1);
}

} // namespace

class TestRanking : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void opensHighestTotalFirst();
    void comboCellIsThePanesTextEvenForBrokenBytes();
    void headerClicksSort_data();
    void headerClicksSort();
    void filters_data();
    void filters();
    void excludedMovesAndRepeats_data();
    void excludedMovesAndRepeats();
    void filterKeepsTheOrderAndSortKeepsTheFilter();
    void sayWhoseRowsOrWhyNone_data();
    void sayWhoseRowsOrWhyNone();
    void contradictingFiltersSaySo();
    void excludedMovesTickByClickAndStayOpen();
    void wheelOverTheFiltersChangesNothing();
    void keyboardMovesAndCopies();
    void copyOfTooManyRowsIsRefused();
    void copyKeepsFormulasAsText();
    void savesTheShownRowsAndNothingElse_data();
    void savesTheShownRowsAndNothingElse();
    void failedSaveShowsABoxAndKeepsTheRows_data();
    void failedSaveShowsABoxAndKeepsTheRows();
    void saveIntoAFullFileSystemNamesTheCause_data();
    void saveIntoAFullFileSystemNamesTheCause();
    void emptiedAndRefilledWhileOpen();
    void largeRankingKeepsTheRowsInViewMeanwhile();
    void mouseAndKeysSelectWholeRows();
    void heldTableNeitherScrollsNorSelects();
    void largeTableScrollsAndSelectsByRanges();
    void tablePaintsRowsAndSelection();
    void mainWindowOpensAndClosesIt();
    void newRunFreesTheOldStoreAtOnce();
    void closingDuringALongSortEndsAtOnce();
};

void TestRanking::opensHighestTotalFirst() {
    const Ranking ranking;
    QCOMPARE(ranking.shown(), (Lines{3, 4, 5, 1, 0, 2}));
    const QStringList first{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("掌底 回し蹴り"),
                            QStringLiteral("25")};
    for (int column = 0; column < RankingModel::ColumnCount; ++column)
        QCOMPARE(ranking.cell(0, column), first[column]);
    QCOMPARE(ranking.cell(2, RankingModel::ComboColumn), QStringLiteral("掌底 ソ表 \"a,b\""));
    // Equal totals share a rank: 25, 18, 18, 16, 10, 10.
    QCOMPARE(ranking.cell(2, RankingModel::RankColumn), QStringLiteral("2"));
    QCOMPARE(ranking.cell(3, RankingModel::RankColumn), QStringLiteral("4"));
    QCOMPARE(ranking.cell(5, RankingModel::RankColumn), QStringLiteral("5"));
    QCOMPARE(ranking.count(), QStringLiteral("一致: 6 / 6 行"));

    const QHeaderView* header = ranking.get<RankingTable>("grdRanking")->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), int(RankingModel::TotalColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const QStringList captions{QStringLiteral("順位"), QStringLiteral("段数"), QStringLiteral("コンボ"),
                               QStringLiteral("累計")};
    for (int column = 0; column < RankingModel::ColumnCount; ++column)
        QCOMPARE(ranking.window->model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    QCOMPARE(ranking.window->windowTitle(), QStringLiteral("ランキング"));
    QVERIFY(!ranking.window->isModal());

    // Every control says what it is to a screen reader.
    const QList<QWidget*> controls{
        ranking.get<QComboBox>("cmbRankMoves"),   ranking.get<QComboBox>("cmbRankMove"),
        ranking.get<QComboBox>("cmbRankExclude"), ranking.get<QComboBox>("cmbRankRepeats"),
        ranking.get<QLineEdit>("edtRankText"),    ranking.get<RankingTable>("grdRanking"),
        ranking.get<QLabel>("lblRankCount"),      ranking.get<QLabel>("lblRankStatus"),
        ranking.get<QPushButton>("btnRankCsv")};
    for (const QWidget* control : controls)
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
}

void TestRanking::comboCellIsThePanesTextEvenForBrokenBytes() {
    // A name cut inside a double-byte character, a byte that is no character, a lone second byte.
    const auto store = storefill::handStore({{-1, "\x83", 400},
                                             {0, "\xFF\x5C", 300},
                                             {1, "\x81", 200},
                                             {2, "\x5C\x83\x5C", 100},
                                             {0, "Jab", 50}});
    const Ranking ranking(store);
    for (int row = 0; row < ranking.window->model()->rowCount(); ++row) {
        const uint32_t line = ranking.window->model()->lineAt(row);
        QCOMPARE(ranking.cell(row, RankingModel::ComboColumn),
                 FromShiftJis(reference::ComboText(*store, line)).mid(1));
    }
}

void TestRanking::headerClicksSort_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<Lines>("expected");
    QTest::addColumn<Qt::SortOrder>("indicator");

    QTest::newRow("total lowest first")
        << QList<int>{RankingModel::TotalColumn} << Lines{0, 2, 1, 4, 5, 3} << Qt::AscendingOrder;
    QTest::newRow("total back to highest first")
        << QList<int>{RankingModel::TotalColumn, RankingModel::TotalColumn} << Lines{3, 4, 5, 1, 0, 2}
        << Qt::DescendingOrder;
    QTest::newRow("combo") << QList<int>{RankingModel::ComboColumn} << Lines{2, 4, 5, 3, 0, 1}
                           << Qt::AscendingOrder;
    QTest::newRow("combo reversed") << QList<int>{RankingModel::ComboColumn, RankingModel::ComboColumn}
                                    << Lines{1, 0, 3, 5, 4, 2} << Qt::DescendingOrder;
    QTest::newRow("moves") << QList<int>{RankingModel::MovesColumn} << Lines{0, 2, 1, 3, 4, 5}
                           << Qt::AscendingOrder;
    QTest::newRow("moves most first") << QList<int>{RankingModel::MovesColumn, RankingModel::MovesColumn}
                                      << Lines{5, 1, 3, 4, 0, 2} << Qt::DescendingOrder;
    QTest::newRow("rank") << QList<int>{RankingModel::RankColumn} << Lines{3, 4, 5, 1, 0, 2}
                          << Qt::AscendingOrder;
    QTest::newRow("rank from the last") << QList<int>{RankingModel::RankColumn, RankingModel::RankColumn}
                                        << Lines{0, 2, 1, 4, 5, 3} << Qt::DescendingOrder;
    QTest::newRow("combo, then rank") << QList<int>{RankingModel::ComboColumn, RankingModel::RankColumn}
                                      << Lines{3, 4, 5, 1, 0, 2} << Qt::AscendingOrder;
}

void TestRanking::headerClicksSort() {
    QFETCH(QList<int>, clicks);
    QFETCH(Lines, expected);
    QFETCH(Qt::SortOrder, indicator);
    const Ranking ranking;
    for (const int column : clicks)
        ranking.clickHeader(column);
    QCOMPARE(ranking.shown(), expected);
    const QHeaderView* header = ranking.get<RankingTable>("grdRanking")->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), clicks.last());
    QCOMPARE(header->sortIndicatorOrder(), indicator);
    // 順位 is the rank by total whatever the order: 25, 18, 18, 16, 10, 10 rank 1, 2, 2, 4, 5, 5.
    const QMap<uint32_t, QString> ranks{{3, "1"}, {4, "2"}, {5, "2"}, {1, "4"}, {0, "5"}, {2, "5"}};
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(ranking.cell(row, RankingModel::RankColumn), ranks[expected[row]]);
}

void TestRanking::filters_data() {
    QTest::addColumn<int>("moves");    // index in the list: 0 any, n for n moves
    QTest::addColumn<QString>("move"); // "" for any
    QTest::addColumn<QString>("text");
    QTest::addColumn<Lines>("expected");

    QTest::newRow("two moves") << 2 << QString() << QString() << Lines{3, 4, 1};
    QTest::newRow("contains 掌底") << 0 << QStringLiteral("掌底") << QString() << Lines{3, 4, 5, 1, 2};
    QTest::newRow("text in a name") << 0 << QString() << QStringLiteral("ソ") << Lines{4, 5};
    QTest::newRow("text across names") << 0 << QString() << QStringLiteral("表 \"") << Lines{5};
    QTest::newRow("text without case") << 0 << QString() << QStringLiteral("A,B") << Lines{5};
    QTest::newRow("a backslash is no second byte") << 0 << QString() << QStringLiteral("\\") << Lines{};
    QTest::newRow("all three") << 3 << QStringLiteral("ソ表") << QStringLiteral("a") << Lines{5};
    QTest::newRow("nothing passes") << 1 << QStringLiteral("回し蹴り") << QString() << Lines{};
}

void TestRanking::filters() {
    QFETCH(int, moves);
    QFETCH(QString, move);
    QFETCH(QString, text);
    QFETCH(Lines, expected);
    const Ranking ranking;
    auto* moveList = ranking.get<QComboBox>("cmbRankMove");
    QCOMPARE(moveList->count(), 1 + 5);
    QCOMPARE(moveList->itemText(0), QStringLiteral("指定なし"));
    ranking.get<QComboBox>("cmbRankMoves")->setCurrentIndex(moves);
    if (!move.isEmpty()) {
        const int index = moveList->findText(move);
        QVERIFY(index > 0);
        choose(moveList, index);
    }
    typeText(ranking.get<QLineEdit>("edtRankText"), text);
    ranking.settle();
    QCOMPARE(ranking.shown(), expected);
    QCOMPARE(ranking.count(), QStringLiteral("一致: %1 / 6 行").arg(expected.size()));
    QCOMPARE(ranking.get<QPushButton>("btnRankCsv")->isEnabled(), !expected.isEmpty());
}

void TestRanking::excludedMovesAndRepeats_data() {
    QTest::addColumn<QStringList>("excluded"); // ticked in the menu, in this order
    QTest::addColumn<int>("repeats");          // index in the list: 0 any, k for k times
    QTest::addColumn<Lines>("expected");

    QTest::newRow("without 掌底") << QStringList{QStringLiteral("掌底")} << 0 << Lines{0};
    QTest::newRow("without two moves")
        << QStringList{QStringLiteral("掌底"), QStringLiteral("足払い")} << 0 << Lines{};
    QTest::newRow("ticked twice is not excluded")
        << QStringList{QStringLiteral("掌底"), QStringLiteral("掌底")} << 0 << Lines{6, 5, 4, 3, 1, 0, 2};
    QTest::newRow("each move once") << QStringList() << 1 << Lines{1, 0, 2};
    QTest::newRow("each move twice") << QStringList() << 2 << Lines{5, 4, 3, 1, 0, 2};
    QTest::newRow("once and without 足払い") << QStringList{QStringLiteral("足払い")} << 1 << Lines{2};
}

// 0 足払い 10, 1 足払い 掌底 16, 2 掌底 10, 3 掌底 掌底 18, 4 掌底 掌底 足払い 25,
// 5 掌底 掌底 足払い 足払い 26, 6 掌底 掌底 掌底 27
void TestRanking::excludedMovesAndRepeats() {
    QFETCH(QStringList, excluded);
    QFETCH(int, repeats);
    QFETCH(Lines, expected);
    const auto name = [](const char* utf8) { return sjis(utf8).toStdString(); };
    const Ranking ranking(storefill::handStore({{-1, name("足払い"), 1000},
                                                {0, name("掌底"), 1600},
                                                {-1, name("掌底"), 1000},
                                                {2, name("掌底"), 1800},
                                                {3, name("足払い"), 2500},
                                                {4, name("足払い"), 2600},
                                                {3, name("掌底"), 2700}}));
    auto* list = ranking.get<QComboBox>("cmbRankExclude");
    for (const QString& move : excluded)
        QVERIFY(toggleItem(list, move));
    ranking.get<QComboBox>("cmbRankRepeats")->setCurrentIndex(repeats);
    ranking.settle();
    QCOMPARE(ranking.shown(), expected);
    QCOMPARE(ranking.count(), QStringLiteral("一致: %1 / 7 行").arg(expected.size()));
    // The moves left out stay left out for the next run, which has them too.
    ranking.window->setStore(ranking.window->model()->store());
    ranking.settle();
    QCOMPARE(ranking.shown(), expected);
}

void TestRanking::sayWhoseRowsOrWhyNone_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("withStore");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("status");
    using Reason = SearchRun::StopReason;
    const QString none = QStringLiteral("検索が終わると、見つかったコンボがここに並びます");
    QTest::newRow("finished") << int(Reason::None) << true << QStringLiteral("一致: 6 / 6 行") << QString();
    QTest::newRow("cancelled") << int(Reason::User) << true
                               << QStringLiteral("一致: 6 / キャンセルされた検索の 6 行") << QString();
    QTest::newRow("stopped at the store's limit")
        << int(Reason::StoreFull) << true << QStringLiteral("一致: 6 / 上限で打ち切った検索の 6 行")
        << QString();
    QTest::newRow("cancelled before its best lines")
        << int(Reason::User) << false << QStringLiteral("一致: 0 行")
        << QStringLiteral("検索がキャンセルされたため、累計の上位の行はありません");
    QTest::newRow("a failure") << int(Reason::Failure) << false << QStringLiteral("一致: 0 行") << none;
}

void TestRanking::sayWhoseRowsOrWhyNone() {
    QFETCH(int, reason);
    QFETCH(bool, withStore);
    QFETCH(QString, count);
    QFETCH(QString, status);
    const Ranking ranking;
    ranking.window->clearStore();
    ranking.settle();
    SearchRun::Outcome outcome;
    outcome.reason = SearchRun::StopReason(reason);
    if (withStore)
        outcome.store = sampleStore();
    ranking.window->showRun(outcome);
    ranking.settle();
    QCOMPARE(ranking.count(), count);
    QCOMPARE(ranking.get<QLabel>("lblRankStatus")->text(), status);
    // The next run that ends says nothing of the last.
    SearchRun::Outcome next;
    next.store = sampleStore();
    ranking.window->showRun(next);
    ranking.settle();
    QCOMPARE(ranking.count(), QStringLiteral("一致: 6 / 6 行"));
}

// A move asked for and left out at once leaves no row, and the status says why.
void TestRanking::contradictingFiltersSaySo() {
    const Ranking ranking;
    auto* move = ranking.get<QComboBox>("cmbRankMove");
    const int index = move->findText(QStringLiteral("掌底"));
    QVERIFY(index > 0);
    move->setCurrentIndex(index);
    emit move->activated(index);
    ranking.settle();
    QCOMPARE(ranking.get<QLabel>("lblRankStatus")->text(), QString());
    QVERIFY(toggleItem(ranking.get<QComboBox>("cmbRankExclude"), QStringLiteral("掌底")));
    ranking.settle();
    QCOMPARE(ranking.shown(), Lines{});
    QCOMPARE(ranking.get<QLabel>("lblRankStatus")->text(),
             QStringLiteral("「技」の技が「除外する技」にも選ばれているため、一致する行はありません"));
}

// A click on a move in the list of moves left out ticks it, a second clears it, and the list stays
// open between; Esc closes the list, not the window. Keys that would pick an item of a drop-down
// change nothing while the list is closed.
void TestRanking::excludedMovesTickByClickAndStayOpen() {
    const Ranking ranking;
    auto* box = ranking.get<QComboBox>("cmbRankExclude");
    const int kick = box->findText(QStringLiteral("足払い"));
    QVERIFY(kick > 0);
    clickItem(box, kick);
    ranking.settle();
    QVERIFY(box->view()->isVisible());
    QCOMPARE(box->itemData(kick, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(box->placeholderText(), QStringLiteral("足払い"));
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(ranking.shown().size(), 4); // every line but the two with 足払い
    QVERIFY(!ranking.shown().contains(0) && !ranking.shown().contains(1));
    clickItem(box, kick);
    ranking.settle();
    QVERIFY(box->view()->isVisible());
    QCOMPARE(box->itemData(kick, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(ranking.shown().size(), 6);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QVERIFY(ranking.window->isVisible());

    box->setFocus();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(box, key);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->placeholderText(), QStringLiteral("なし"));
    QVERIFY(!box->view()->isVisible());
}

void TestRanking::filterKeepsTheOrderAndSortKeepsTheFilter() {
    const Ranking ranking;
    ranking.clickHeader(RankingModel::ComboColumn);
    ranking.get<QComboBox>("cmbRankMoves")->setCurrentIndex(2);
    ranking.settle();
    QCOMPARE(ranking.shown(), (Lines{4, 3, 1}));
    ranking.clickHeader(RankingModel::TotalColumn);
    QCOMPARE(ranking.shown(), (Lines{3, 4, 1}));
    // The current row follows its line into the new order.
    auto* table = ranking.get<RankingTable>("grdRanking");
    table->setCurrentIndex(ranking.window->model()->index(0, 0));
    ranking.clickHeader(RankingModel::TotalColumn);
    QCOMPARE(ranking.shown(), (Lines{1, 4, 3}));
    QCOMPARE(table->currentIndex().row(), 2);
}

void TestRanking::wheelOverTheFiltersChangesNothing() {
    const Ranking ranking;
    auto* table = ranking.get<RankingTable>("grdRanking");
    table->setFocus();
    const Lines before = ranking.shown();
    QSignalSpy shown(ranking.window, &RankingWindow::rowsShown);
    for (const char* name : {"cmbRankMoves", "cmbRankMove", "cmbRankRepeats"}) {
        auto* box = ranking.get<QComboBox>(name);
        turnWheel(box);
        QVERIFY2(box->currentIndex() == 0, name);
        QVERIFY(table->hasFocus());
    }
    ranking.settle();
    QCOMPARE(shown.count(), 0);
    QCOMPARE(ranking.shown(), before);
    // A filter the user has moved to still takes the wheel.
    auto* moves = ranking.get<QComboBox>("cmbRankMoves");
    moves->setFocus();
    turnWheel(moves);
    QCOMPARE(moves->currentIndex(), 1);
    ranking.settle();
    QCOMPARE(ranking.shown(), (Lines{0, 2}));
}

void TestRanking::keyboardMovesAndCopies() {
    const Ranking ranking;
    auto* table = ranking.get<RankingTable>("grdRanking");
    QVERIFY(table->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(table->currentIndex().row(), 5);
    QTest::keyClick(table, Qt::Key_Home);
    QCOMPARE(table->currentIndex().row(), 0);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // The columns' names first, as the CSV's, for a spreadsheet's paste.
    const QString header = QString::fromStdString(zelkomo::RankingCsv::tsvHeader());
    QCOMPARE(header.split(QLatin1Char('\t')).first(), QStringLiteral("順位"));
    QCOMPARE(QApplication::clipboard()->text(),
             header + QStringLiteral("\n2\t2\t掌底 ソ表\t掌底\tソ表\t\t\t\t\t\t\t\t18\n"
                                     "2\t3\t掌底 ソ表 \"a,b\"\t掌底\tソ表\t\"a,b\"\t\t\t\t\t\t\t18"));

    QTest::keyClick(table, Qt::Key_PageDown);
    QCOMPARE(table->currentIndex().row(), 5);
    QTest::keyClick(table, Qt::Key_PageUp);
    QCOMPARE(table->currentIndex().row(), 0);
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QStringList rows = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.first(), header);
    QCOMPARE(rows[1], QStringLiteral("1\t2\t掌底 回し蹴り\t掌底\t回し蹴り\t\t\t\t\t\t\t\t25"));
    QCOMPARE(rows.last(), QStringLiteral("5\t1\t掌底\t掌底\t\t\t\t\t\t\t\t\t10"));
}

// A spreadsheet pasted into runs no formula from a move's name; the negative total stays a number.
void TestRanking::copyKeepsFormulasAsText() {
    const Ranking ranking(storefill::handStore({{-1, "=1+1", 500}, {0, "@x", -900}}));
    auto* table = ranking.get<RankingTable>("grdRanking");
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromStdString(zelkomo::RankingCsv::tsvHeader()) +
                 QStringLiteral("\n1\t1\t'=1+1\t'=1+1\t\t\t\t\t\t\t\t\t5\n"
                                "2\t2\t'=1+1 @x\t'=1+1\t'@x\t\t\t\t\t\t\t\t-9"));
}

void TestRanking::copyOfTooManyRowsIsRefused() {
    const Ranking ranking(storefill::largeRun(RankingWindow::kMaxCopiedRows + 1));
    auto* table = ranking.get<RankingTable>("grdRanking");
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ModalBoxCatcher catcher;
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(catcher.boxes().size(), 1);
    expectOneBox(catcher,
                 QStringLiteral("コピーできるのは 100,000 行までです（いま 100,001 行が選ばれています）。\n"
                                "それより多い行は「CSV で保存…」でファイルにできます。"),
                 QMessageBox::NoIcon);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    // One row fewer fits.
    ranking.window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), ranking.window);
    table->selectionModel()->select(
        QItemSelection(ranking.window->model()->index(1, 0),
                       ranking.window->model()->index(RankingWindow::kMaxCopiedRows, 3)),
        QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // The header and the rows.
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), RankingWindow::kMaxCopiedRows);
    QCOMPARE(catcher.boxes().size(), 1);
}

void TestRanking::savesTheShownRowsAndNothingElse_data() {
    QTest::addColumn<bool>("byKey"); // Ctrl+S, otherwise a click on the button
    QTest::newRow("button") << false;
    QTest::newRow("Ctrl+S") << true;
}

void TestRanking::savesTheShownRowsAndNothingElse() {
    QFETCH(bool, byKey);
    const Ranking ranking;
    QCOMPARE(ranking.get<QPushButton>("btnRankCsv")->toolTip(),
             QStringLiteral("一致した行を、この順に CSV ファイルへ保存します (Ctrl+S)"));
    typeText(ranking.get<QLineEdit>("edtRankText"), QStringLiteral("ソ"));
    ranking.settle();
    const QTemporaryDir folder;
    const QStringList homeBefore =
        QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QSignalSpy saved(ranking.window, &RankingWindow::csvSaved);
    // Typed without its suffix: the dialog adds it.
    answerSaveDialog(folder.filePath(QStringLiteral("best")));
    if (byKey)
        QTest::keyClick(ranking.get<RankingTable>("grdRanking"), Qt::Key_S, Qt::ControlModifier);
    else
        QTest::mouseClick(ranking.get<QPushButton>("btnRankCsv"), Qt::LeftButton);
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toBool(), true);

    QFile file(folder.filePath(QStringLiteral("best.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             csvOf({QStringLiteral("2,2,掌底 ソ表,掌底,ソ表,,,,,,,,18"),
                    QStringLiteral("2,3,\"掌底 ソ表 \"\"a,b\"\"\",掌底,ソ表,\"\"\"a,b\"\"\",,,,,,,18")}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("best.csv")});
    // The dialog keeps no settings of its own anywhere in the home directory.
    QCOMPARE(QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), homeBefore);
    QCOMPARE(ranking.get<QLabel>("lblRankStatus")->text(), QStringLiteral("保存しました: best.csv"));
}

void TestRanking::failedSaveShowsABoxAndKeepsTheRows_data() {
    QTest::addColumn<QString>("target"); // under a fresh folder holding the file "plain"

    QTest::newRow("folder missing") << QStringLiteral("missing/out.csv");
    QTest::newRow("a file where the folder should be") << QStringLiteral("plain/out.csv");
    QTest::newRow("a folder where the file should be") << QStringLiteral(".");
}

void TestRanking::failedSaveShowsABoxAndKeepsTheRows() {
    QFETCH(QString, target);
    const Ranking ranking;
    const QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("kept") == 4);
    plain.close();
    const QString path = QDir::cleanPath(folder.filePath(target));

    ModalBoxCatcher catcher;
    saveAndExpectFailure(ranking, path, catcher);
    if (QTest::currentTestFailed())
        return;
    const BoxRecord& box = catcher.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Zelkomo"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("CSV ファイルを保存できませんでした。\n") +
                                 QDir::toNativeSeparators(path) + QLatin1Char('\n')),
             qPrintable(box.text));
    QVERIFY(box.text.size() >
            QStringLiteral("CSV ファイルを保存できませんでした。\n").size() + path.size() + 1);

    // Nothing is lost, nothing is left behind, and the next save works.
    QCOMPARE(ranking.shown(), (Lines{3, 4, 5, 1, 0, 2}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("plain")});
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray("kept"));
    QVERIFY(ranking.get<QPushButton>("btnRankCsv")->isEnabled());
    QSignalSpy saved(ranking.window, &RankingWindow::csvSaved);
    ranking.window->saveCsvTo(folder.filePath(QStringLiteral("out.csv")));
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.first().first().toBool(), true);
}

void TestRanking::saveIntoAFullFileSystemNamesTheCause_data() {
    QTest::addColumn<bool>("lastBytesBuffered");
    // A piece far larger than the file system: the write itself comes back short.
    QTest::newRow("the disk fills within a write") << false;
    // A first piece that fits, then a last piece small enough to wait in Qt's buffer until the file
    // is closed, with no room left for it: Qt's commit would take the file as written.
    QTest::newRow("the last bytes do not fit") << true;
}

// The box says what the system said, a full disk included, and neither a part of the file nor the
// temporary file is left behind.
void TestRanking::saveIntoAFullFileSystemNamesTheCause() {
#ifdef Q_OS_WIN
    QSKIP("fills a tmpfs of a given size, which Windows cannot mount");
#endif
    QFETCH(bool, lastBytesBuffered);
    std::shared_ptr<zelkomo::ComboStore> store;
    std::size_t room = std::size_t{64} << 10;
    if (!lastBytesBuffered) {
        store = storefill::largeRun(20'000);
    } else {
        // Lines whose CSV takes a full piece and a last one of 8 to 15 KiB, on a file system with
        // room for the first piece alone; found from the size of a row.
        const std::vector<std::size_t> sample = csvPieces(*storefill::largeRun(2000));
        const double rowBytes = double(sample.front()) / 2000;
        auto lines = std::size_t(((1 << 20) + (12 << 10)) / rowBytes);
        for (int tries = 0;; ++tries) {
            QVERIFY2(tries < 100, "no store of the shape wanted");
            store = storefill::largeRun(lines);
            const std::vector<std::size_t> pieces = csvPieces(*store);
            const std::size_t last = pieces.size() == 2 ? pieces[1] : 0;
            if (last >= (8u << 10) && last < (15u << 10)) {
                room = (pieces[0] + 4095) / 4096 * 4096;
                break;
            }
            lines = pieces.size() > 2 || last >= (15u << 10) ? lines - 50 : lines + 50;
        }
    }
    const SmallFileSystem disk(room);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const Ranking ranking(store);
    const QString path = disk.filePath(QStringLiteral("ranking.csv"));

    ModalBoxCatcher catcher;
    saveAndExpectFailure(ranking, path, catcher);
    if (QTest::currentTestFailed())
        return;
    expectOneBox(
        catcher,
        QStringLiteral("CSV ファイルを保存できませんでした。\n%1\nデバイスに空き領域がありません").arg(path),
        QMessageBox::Critical);
    QCOMPARE(disk.entries(), QStringList());
    QCOMPARE(ranking.get<QLabel>("lblRankStatus")->text(), QStringLiteral("保存できませんでした"));
}

void TestRanking::emptiedAndRefilledWhileOpen() {
    Ranking ranking;
    ranking.window->clearStore();
    QCOMPARE(ranking.window->model()->rowCount(), 0);
    QCOMPARE(ranking.count(), QStringLiteral("一致: 0 行"));
    QCOMPARE(ranking.get<QComboBox>("cmbRankMove")->count(), 1);
    QVERIFY(!ranking.get<QPushButton>("btnRankCsv")->isEnabled());
    QVERIFY(ranking.window->isVisible());

    // The chosen move and filter stay for the next run, which has the move too.
    ranking.window->setStore(sampleStore());
    ranking.settle();
    choose(ranking.get<QComboBox>("cmbRankMove"), 4); // ソ表
    ranking.settle();
    ranking.window->setStore(sampleStore());
    ranking.settle();
    QCOMPARE(ranking.get<QComboBox>("cmbRankMove")->currentText(), QStringLiteral("ソ表"));
    QCOMPARE(ranking.shown(), (Lines{4, 5}));

    // A store given while an older one is still being sorted wins.
    ranking.window->setStore(storefill::largeRun(300'000));
    ranking.window->setStore(sampleStore());
    ranking.settle();
    QCOMPARE(ranking.shown(), (Lines{4, 5}));
}

// A large ranking comes whole, in one reset. While its next rows are made the table goes on showing
// the rows in view, and nothing else: it neither scrolls nor selects, copies nor saves. The current
// line is then found where it went, far down the new order.
void TestRanking::largeRankingKeepsTheRowsInViewMeanwhile() {
    const std::size_t size = 2'000'005;
    const Ranking ranking(storefill::largeRun(size));
    RankingModel* model = ranking.window->model();
    auto* table = ranking.get<RankingTable>("grdRanking");
    auto* save = ranking.get<QPushButton>("btnRankCsv");
    QCOMPARE(std::size_t(model->rowCount()), size);
    QCOMPARE(ranking.cell(int(size) - 1, RankingModel::RankColumn), QString::number(size));

    // From the one line of one move back to every line: the current line, line 0, far down the order.
    auto* moves = ranking.get<QComboBox>("cmbRankMoves");
    moves->setCurrentIndex(1);
    ranking.settle();
    QCOMPARE(model->rowCount(), 1);
    table->setCurrentIndex(model->index(0, 0));
    moves->setCurrentIndex(0);
    ranking.settle();
    QCOMPARE(std::size_t(model->rowCount()), size);
    QVERIFY(std::size_t(table->currentIndex().row()) > size / 2);
    QCOMPARE(model->lineAt(table->currentIndex().row()), 0u);

    table->verticalScrollBar()->setValue(1000);
    const int top = table->topRow();
    const int inView = table->rowsInView();
    QVERIFY(top == 1000 && inView > 3);
    table->setCurrentIndex(model->index(top + 2, RankingModel::ComboColumn));
    const uint32_t current = model->lineAt(top + 2);
    const auto texts = [&] {
        QStringList cells;
        for (int row = top; row < top + inView; ++row)
            cells << ranking.cell(row, RankingModel::ComboColumn) +
                         ranking.cell(row, RankingModel::TotalColumn);
        return cells;
    };
    const QStringList before = texts();
    const QItemSelection selected = table->selectionModel()->selection();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);

    table->sortByColumn(RankingModel::ComboColumn, Qt::AscendingOrder);
    QVERIFY(ranking.window->isUpdating() && model->isKeeping());
    QVERIFY(model->rows()->size() <= std::size_t(inView) + 1);
    QCOMPARE(std::size_t(model->rowCount()), size);
    QCOMPARE(texts(), before);
    QCOMPARE(ranking.cell(0, RankingModel::ComboColumn), QString());
    QTest::keyClick(table, Qt::Key_End);
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model->index(top, RankingModel::ComboColumn)).center());
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(table->topRow(), top);
    QCOMPARE(table->currentIndex().row(), top + 2);
    QCOMPARE(table->selectionModel()->selection(), selected);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(!save->isEnabled());

    ranking.settle();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(inserts.size(), 0);
    QVERIFY(!model->isKeeping());
    QCOMPARE(model->rows()->size(), size);
    QVERIFY(save->isEnabled());
    QCOMPARE(model->lineAt(table->currentIndex().row()), current);
    QVERIFY(table->viewport()->rect().contains(table->visualRect(table->currentIndex())));

    // In the order by combo, the last row's 順位 is still its rank by total, counted here.
    const zelkomo::ComboStore& store = *model->store();
    const zelkomo::ExactDamage last = store[model->lineAt(int(size) - 1)].total();
    std::size_t above = 0;
    for (std::size_t line = 0; line < store.size(); ++line)
        above += last < store[line].total() ? 1 : 0;
    QCOMPARE(ranking.cell(int(size) - 1, RankingModel::RankColumn), QString::number(above + 1));
}

namespace {

/// The rows a selection holds, in order; a range of less than whole rows as -1.
QList<int> selectedRows(const RankingTable* table) {
    QList<int> rows;
    for (const QItemSelectionRange& range : table->selectionModel()->selection()) {
        if (range.left() != 0 || range.right() != RankingModel::ColumnCount - 1)
            rows << -1;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Clicks, Shift and Ctrl clicks, a drag and Shift with the arrows select whole rows.
void TestRanking::mouseAndKeysSelectWholeRows() {
    const Ranking ranking;
    auto* table = ranking.get<RankingTable>("grdRanking");
    const auto at = [&](int row) {
        return table->visualRect(ranking.window->model()->index(row, RankingModel::ComboColumn)).center();
    };
    for (int row = 0; row < 6; ++row)
        QCOMPARE(table->indexAt(at(row)), ranking.window->model()->index(row, RankingModel::ComboColumn));
    QVERIFY(!table->indexAt(QPoint(at(0).x(), 6 * table->rowHeight() + 1)).isValid());

    QWidget* viewport = table->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(1));
    QCOMPARE(selectedRows(table), (QList<int>{1}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(3));
    QCOMPARE(selectedRows(table), (QList<int>{1, 2, 3}));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(2));
    QCOMPARE(selectedRows(table), (QList<int>{1, 3}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(2));
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(table->currentIndex().row(), 3);
    QCOMPARE(selectedRows(table), (QList<int>{2, 3}));

    QTest::mousePress(viewport, Qt::LeftButton, {}, at(4));
    QTest::mouseMove(viewport, at(2));
    QTest::mouseMove(viewport, at(0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0));
    QCOMPARE(selectedRows(table), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(table->currentIndex().row(), 0);
}

void TestRanking::heldTableNeitherScrollsNorSelects() {
    const Ranking ranking(storefill::largeRun(1000));
    auto* table = ranking.get<RankingTable>("grdRanking");
    QWidget* viewport = table->viewport();
    RankingModel* model = ranking.window->model();
    const auto at = [&](int row) {
        return table->visualRect(model->index(row, RankingModel::ComboColumn)).center();
    };
    table->setCurrentIndex(model->index(2, RankingModel::ComboColumn));
    const QItemSelection selected = table->selectionModel()->selection();
    table->hold();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_End);
    turnWheel(viewport);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(4));
    QTest::mousePress(viewport, Qt::LeftButton, {}, at(1));
    QTest::mouseMove(viewport, at(5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(5));
    QCOMPARE(table->topRow(), 0);
    QCOMPARE(table->currentIndex().row(), 2);
    QCOMPARE(table->selectionModel()->selection(), selected);
    // A click still gives it the focus, and Tab still takes the focus on.
    ranking.get<QLineEdit>("edtRankText")->setFocus();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(1));
    QVERIFY(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(!table->hasFocus());

    table->release();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 3);
    turnWheel(viewport);
    QVERIFY(table->topRow() > 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(table->topRow() + 1));
    QCOMPARE(selectedRows(table), QList<int>{table->topRow() + 1});
}

// A table of millions of rows scrolls by rows, selects them all as one range, and goes to its ends.
void TestRanking::largeTableScrollsAndSelectsByRanges() {
    const int size = 3'000'000;
    const Ranking ranking(storefill::largeRun(size));
    auto* table = ranking.get<RankingTable>("grdRanking");
    QScrollBar* bar = table->verticalScrollBar();
    const int whole = table->viewport()->height() / table->rowHeight();
    QCOMPARE(bar->maximum(), size - whole);
    QCOMPARE(bar->pageStep(), whole);

    QWheelEvent wheel(QPointF(20, 20), table->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    QCOMPARE(table->topRow(), QApplication::wheelScrollLines());

    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(table->currentIndex().row(), size - 1);
    QCOMPARE(table->topRow(), size - whole);
    const QRect last = table->visualRect(table->currentIndex());
    QVERIFY(table->viewport()->rect().contains(last));
    QCOMPARE(table->indexAt(last.center()), table->currentIndex());
    QTest::keyClick(table, Qt::Key_PageUp);
    QCOMPARE(table->currentIndex().row(), size - 1 - whole);
    QTest::keyClick(table, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(table->topRow(), 0);
    QCOMPARE(table->selectionModel()->selection().size(), 1);
    QCOMPARE(table->selectionModel()->selection().first().height(), size - whole);

    table->scrollTo(ranking.window->model()->index(size / 2, 0), QAbstractItemView::PositionAtCenter);
    QCOMPARE(table->topRow(), size / 2 - (whole - 1) / 2);
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    const QItemSelection all = table->selectionModel()->selection();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().top(), 0);
    QCOMPARE(all.first().bottom(), size - 1);
    QVERIFY(table->selectionModel()->isSelected(ranking.window->model()->index(size / 3, 2)));
}

// Rows alternate in colour, the selected ones in the highlight, the cells between the grid's lines.
void TestRanking::tablePaintsRowsAndSelection() {
    const Ranking ranking;
    auto* table = ranking.get<RankingTable>("grdRanking");
    RankingModel* model = ranking.window->model();
    table->selectionModel()->clearCurrentIndex();
    table->selectionModel()->select(model->index(2, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage shot = table->viewport()->grab().toImage();
    const auto colourOf = [&](int row) {
        // Beside the right edge of the combo, left-aligned and short: no text there.
        const QRect cell = table->visualRect(model->index(row, RankingModel::ComboColumn));
        return shot.pixelColor(QPoint(cell.right() - 3, cell.center().y()) * shot.devicePixelRatio());
    };
    const QPalette palette = table->palette();
    QCOMPARE(colourOf(0), palette.color(QPalette::Active, QPalette::Base));
    QCOMPARE(colourOf(1), palette.color(QPalette::Active, QPalette::AlternateBase));
    QCOMPARE(colourOf(3), palette.color(QPalette::Active, QPalette::AlternateBase));
    QCOMPARE(colourOf(4), palette.color(QPalette::Active, QPalette::Base));
    QCOMPARE(colourOf(2), palette.color(QPalette::Active, QPalette::Highlight));
    // The cells' text: the totals, right-aligned, leave their mark at the column's right.
    const QRect total = table->visualRect(model->index(0, RankingModel::TotalColumn));
    QCOMPARE(total.width() + 1, table->horizontalHeader()->sectionSize(RankingModel::TotalColumn));
    QCOMPARE(total.height() + 1, table->rowHeight());
    bool inked = false;
    for (int x = total.left(); x <= total.right(); ++x)
        inked = inked || shot.pixelColor(QPoint(x, total.center().y()) * shot.devicePixelRatio()) !=
                             palette.color(QPalette::Active, QPalette::Base);
    QVERIFY(inked);
}

void TestRanking::mainWindowOpensAndClosesIt() {
    WindowFixture f({{"kaede", "楓", {}, false}});
    TMainForm& window = f.open();
    RankingWindow* ranking = window.rankingWindow();
    QVERIFY(ranking && !ranking->isVisible());

    auto* button = child<QToolButton>(window, "btnRanking");
    QCOMPARE(button->geometry(), QRect(168, 2, 23, 25));
    QCOMPARE(button->toolTip(), QStringLiteral("ランキング (Ctrl+R)"));
    QCOMPARE(button->accessibleName(), QStringLiteral("ランキング"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->autoRaise() && !button->icon().isNull());
    // The controls beside it stay where they were.
    QCOMPARE(child<QToolButton>(window, "btnCancel")->geometry(), QRect(138, 2, 23, 25));
    QCOMPARE(child<QLabel>(window, "lblInfo1")->pos(), QPoint(232, 9));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(ranking->isVisible());
    QCOMPARE(ranking->font(), window.font());
    ranking->hide();
    f.activate();
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(ranking->isVisible());

    window.close();
    QVERIFY(!ranking->isVisible());
}

// A run that starts while the ranking still sorts the last one's lines lets them go at once: the
// sort stops, and nothing keeps them.
void TestRanking::newRunFreesTheOldStoreAtOnce() {
    Ranking ranking;
    std::shared_ptr<zelkomo::ComboStore> last = farTotals(6'000'000);
    const std::weak_ptr<zelkomo::ComboStore> held = last;
    ranking.window->setStore(std::move(last));
    QVERIFY(ranking.window->isUpdating());
    ranking.fixture.search(); // no character: a run of no lines, which empties the ranking first
    QTRY_VERIFY_WITH_TIMEOUT(held.expired(), 1000);
    ranking.settle();
    QCOMPARE(ranking.window->model()->rowCount(), 0);
}

// The program ends as soon as its windows close, whatever the ranking is sorting.
void TestRanking::closingDuringALongSortEndsAtOnce() {
    Ranking ranking;
    ranking.tester.reset();
    ranking.window->setStore(farTotals(6'000'000));
    QVERIFY(ranking.window->isUpdating());
    QElapsedTimer clock;
    clock.start();
    ranking.fixture.window().close();
    ranking.fixture.closeWindow();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
}

int main(int argc, char* argv[]) {
    // A fresh home, so that a settings file written by the save dialog shows.
    QTemporaryDir home;
    if (!home.isValid())
        qFatal("no temporary directory");
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    QApplication app(argc, argv);
    TestRanking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ranking.moc"
