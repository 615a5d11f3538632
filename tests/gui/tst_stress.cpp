// Rough use of the real window: searches cancelled at random points while modes, characters, checks
// and the hit state change under them; windows closed in the middle of a run; and repeated runs of
// about a million lines, whose memory must come back from run to run. Everything is drawn from a
// fixed-seed generator, so a failure names a search that fails again the same way.
#include "WindowFixture.h"
#include "app/ShiftJisText.h"
#include "app/run/ResultPane.h"

#include "ReferenceWalk.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace guitest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

using reference::wrappingScale;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;
using zelkomo::ModeNone;

constexpr int kPositions = static_cast<int>(zelkomo::kPositionCount);

/// Rates the settings file below sets: the starter by hit state, then the air hits 1..8.
constexpr std::array<int, 3> kStarterRates{100, 150, 125};
constexpr std::array<int, kPositions> kAirRates{0, 90, 70, 64, 51, 40, 32, 26, 20};

QByteArray settingsFile() {
    return "[hit]\r\nnormal=1.00\r\ncounter=1.50\r\nkouka=1.25\r\n"
           "[airhit]\r\nhit1=0.90\r\nhit2=0.70\r\nhit3=0.64\r\nhit4=0.51\r\n"
           "hit5=0.40\r\nhit6=0.32\r\nhit7=0.26\r\nhit8=0.20\r\n";
}

/// The rate of a position in a run that started with hitState (-1, nothing chosen, is normal).
int rateAt(int position, int hitState) {
    if (position > 0)
        return kAirRates[static_cast<std::size_t>(position)];
    return kStarterRates[static_cast<std::size_t>(std::max(hitState, 0))];
}

QString comboLine(const QString& names, int total) {
    return names + QStringLiteral("  = ") + QString::number(total);
}

/// Calls a handler at every event-processing pass of the run started while it lives: pass 0 is the
/// one before the header line, pass k the k-th progress report. A queued call re-armed each time it
/// lands runs once a pass, since a pass takes only the calls queued before it began; when the hook
/// goes, its pending call goes with it.
class PassHook : public QObject {
public:
    explicit PassHook(std::function<void(int)> handler) : m_handler(std::move(handler)) { arm(); }
    int passes() const { return m_passes; }

private:
    void arm() {
        QMetaObject::invokeMethod(
            this,
            [this] {
                const int pass = m_passes++;
                arm();
                m_handler(pass);
            },
            Qt::QueuedConnection);
    }
    std::function<void(int)> m_handler;
    int m_passes = 0;
};

/// The names and total of a combo line " name name ...  = total"; false when it has another form.
bool parseCombo(const QString& line, QStringList& names, int& total) {
    const qsizetype equals = line.lastIndexOf(QStringLiteral("  = "));
    if (!line.startsWith(QLatin1Char(' ')) || equals < 2)
        return false;
    const QString digits = line.mid(equals + 4);
    bool ok = false;
    total = digits.toInt(&ok);
    if (!ok || digits != QString::number(total))
        return false;
    names = line.mid(1, equals - 1).split(QLatin1Char(' '));
    return names.size() <= kPositions && !names.contains(QString());
}

/// Checks combo lines however the positions changed during the run: each line extends the line before
/// it, or one of that line's prefixes, by one known move, and its total adds that move's damage scaled
/// at its position by the rates of the run's start. Empty when they hold, otherwise the first fault.
QString comboProblem(const QStringList& combos, int hitState, const QHash<QString, int>& damages) {
    QStringList path; // the names of the line before
    std::vector<int> totals;
    for (qsizetype i = 0; i < combos.size(); ++i) {
        QStringList names;
        int total = 0;
        if (!parseCombo(combos[i], names, total))
            return QStringLiteral("combo %1 \"%2\" has not the form of a combo line").arg(i).arg(combos[i]);
        const qsizetype depth = names.size() - 1;
        if (depth > path.size() || names.mid(0, depth) != path.mid(0, depth))
            return QStringLiteral("combo %1 \"%2\" extends no line before it").arg(i).arg(combos[i]);
        if (!damages.contains(names.last()))
            return QStringLiteral("combo %1 \"%2\" names an unknown move").arg(i).arg(combos[i]);
        const int before = depth == 0 ? 0 : totals[static_cast<std::size_t>(depth - 1)];
        const int expected =
            before + wrappingScale(rateAt(static_cast<int>(depth), hitState), damages[names.last()]);
        if (total != expected)
            return QStringLiteral("combo %1 \"%2\": total should be %3").arg(i).arg(combos[i]).arg(expected);
        path = names;
        totals.resize(static_cast<std::size_t>(depth));
        totals.push_back(total);
    }
    return {};
}

/// What a search starts from: the character, the hit state, the modes and fixed moves of the
/// positions and the checked rows, first to last.
struct Setup {
    int character = 0;
    int hitState = 0;
    std::array<int, kPositions> modes{};
    std::array<int, kPositions> fixedRows{};
    QList<int> checked;
};

/// The positions of a set-up as the search reads them: the modes, and the table's line at each fixed
/// row.
class SetupPositions : public zelkomo::PositionSource {
public:
    SetupPositions(const Setup& setup, const QList<QByteArray>& table) : m_setup(setup), m_table(table) {}
    int Mode(int position) override { return m_setup.modes.at(static_cast<std::size_t>(position)); }
    std::string FixedMoveLine(int position) override {
        return m_table.at(m_setup.fixedRows.at(static_cast<std::size_t>(position))).toStdString();
    }

private:
    const Setup& m_setup;
    const QList<QByteArray>& m_table;
};

/// Keeps every line as the pane shows it, and never cancels.
class LineCollector : public zelkomo::SearchSink {
public:
    void AppendLine(std::string_view line) override { lines << FromShiftJis(line); }
    void ReportProgress(int, int) override {}
    bool IsCancelled() override { return false; }
    QStringList lines;
};

/// Every combo line of a run from setup over table when nothing changes during it, in order: the
/// lines of the reference walk.
QStringList expectedCombos(const Setup& setup, const QList<QByteArray>& table) {
    std::vector<zelkomo::WazaTableRec> candidates;
    for (int row : setup.checked)
        candidates.push_back(zelkomo::MakeWazaTableRec(table.at(row).toStdString()));
    reference::Rates rates{};
    for (int p = 0; p < kPositions; ++p)
        rates[static_cast<std::size_t>(p)] = rateAt(p, setup.hitState);
    SetupPositions source(setup, table);
    LineCollector sink;
    reference::ReferenceWalk(std::move(candidates), rates, source, sink).run();
    return sink.lines;
}

constexpr int kMovesPerTable = 12;
constexpr std::array<std::array<int, kMovesPerTable>, 2> kTableDamages{{
    {20, 13, -13, 7, 55, 101, 3, 64, 250, 9, 17, 42},
    {11, 30, -7, 99, 1, 48, 77, 5, 160, 26, -40, 8},
}};

/// The name of row of the table of character c; names are unique across both tables.
QString moveName(std::size_t c, int row) {
    const std::array<const char*, 2> stems{"突き", "蹴り"};
    return QString::fromUtf8(stems[c]) + QString::number(row + 1).rightJustified(2, '0');
}

QList<QByteArray> tableOf(std::size_t c) {
    QList<QByteArray> lines;
    for (int row = 0; row < kMovesPerTable; ++row)
        lines << moveLine(moveName(c, row).toUtf8().constData(),
                          QByteArray::number(kTableDamages[c][static_cast<std::size_t>(row)]).constData(),
                          sjis("  追撃"));
    return lines;
}

/// The damage of every move of both tables, by name: a line's names tell its damages whichever table
/// they came from.
QHash<QString, int> damagesOfBothTables() {
    QHash<QString, int> damages;
    for (std::size_t c = 0; c < kTableDamages.size(); ++c) {
        for (int row = 0; row < kMovesPerTable; ++row)
            damages.insert(moveName(c, row), kTableDamages[c][static_cast<std::size_t>(row)]);
    }
    return damages;
}

/// The settings file and two characters of twelve moves each.
struct TwoCharacters {
    const std::array<QList<QByteArray>, 2> tables{tableOf(0), tableOf(1)};
    const QHash<QString, int> damages = damagesOfBothTables();
    WindowFixture fixture{{{"kaede", "楓", tables[0]}, {"gonta", "権太", tables[1]}}, settingsFile()};
};

/// Draws from a fixed-seed generator.
class Dice {
public:
    explicit Dice(unsigned seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    std::mt19937& engine() { return m_engine; }

private:
    std::mt19937 m_engine;
};

/// Sets the window up as a user does: character, hit state, modes, fixed moves, checks.
void applySetup(TMainForm& window, const Setup& setup) {
    choose(child<QComboBox>(window, "cmbChr"), setup.character);
    choose(child<QComboBox>(window, "cmbHit1"), setup.hitState);
    for (std::size_t p = 0; p < setup.modes.size(); ++p) {
        choose(window.SelBoxes[p], setup.modes[p]);
        if (setup.modes[p] == ModeFixed)
            choose(window.MoveBoxes[p], setup.fixedRows[p]);
    }
    for (int row : setup.checked)
        check(child<QListView>(window, "clbWaza"), row);
}

/// A set-up of 6 to 10 candidates at two or three positions, the starter fixed or a candidate.
Setup randomSetup(Dice& dice) {
    Setup setup;
    setup.character = dice.between(0, 1);
    setup.hitState = dice.between(0, 2);
    const bool fixedStarter = dice.chance(50);
    setup.modes[0] = fixedStarter ? ModeFixed : ModeCandidates;
    setup.fixedRows[0] = dice.between(0, kMovesPerTable - 1);
    const int candidatePositions = dice.chance(80) ? 3 : 2;
    for (int p = 1; p < (fixedStarter ? candidatePositions + 1 : candidatePositions); ++p)
        setup.modes[static_cast<std::size_t>(p)] = ModeCandidates;
    std::vector<int> rows(kMovesPerTable);
    std::iota(rows.begin(), rows.end(), 0);
    std::shuffle(rows.begin(), rows.end(), dice.engine());
    rows.resize(static_cast<std::size_t>(dice.between(6, 10)));
    std::sort(rows.begin(), rows.end());
    setup.checked = QList<int>(rows.begin(), rows.end());
    return setup;
}

/// What the user does during the progress reports of one search, and what it saw.
struct UserDuringRun {
    UserDuringRun(TMainForm& form, Dice& draws, int cancelAt, int hitStateAtStart)
        : window(form), dice(draws), cancelPass(cancelAt), hitState(hitStateAtStart) {}

    TMainForm& window;
    Dice& dice;
    int cancelPass;
    int hitState; // the run's: the pass before the header comes before the run reads it
    int pass = 0;
    bool cancelled = false;
    bool acting = false;
    int linesAtCancel = -1;
    bool positionsChanged = false; // a mode, fixed move or character changed before the cancel
    QStringList problems;

    enum Action { ModeChange, FixedMoveChange, CheckToggle, HitStateChange, SearchPress, CharacterChange };
    static constexpr int kActionKinds = 6;
    std::array<int, kActionKinds> actions{};

    void atPass(int passNumber) {
        pass = passNumber;
        // One thing at a time, as a user does: a character's table is read while events go on.
        if (acting)
            return;
        auto* cancel = child<QToolButton>(window, "btnCancel");
        if (!cancelled && pass >= cancelPass) {
            if (!cancel->isEnabled())
                problems << QStringLiteral("cancel disabled during the run");
            // Lines still in a batch count: the pane's own count covers them.
            linesAtCancel = child<ResultPane>(window, "memResult")->lineCount();
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancelled = true;
            return;
        }
        if (dice.chance(25)) {
            acting = true;
            act();
            acting = false;
        }
    }

    void act() {
        const int roll = dice.between(1, 100);
        const Action action = roll <= 40   ? ModeChange
                              : roll <= 50 ? FixedMoveChange
                              : roll <= 75 ? CheckToggle
                              : roll <= 85 ? HitStateChange
                              : roll <= 95 ? SearchPress
                                           : CharacterChange;
        ++actions[action];
        const int rows = kMovesPerTable;
        switch (action) {
        case ModeChange: {
            const std::size_t p = static_cast<std::size_t>(dice.between(0, 4));
            const int mode = dice.between(ModeNone, ModeCandidates);
            choose(window.SelBoxes[p], mode);
            // A fixed row the user returns to keeps its move; one without a move gets one.
            if (mode == ModeFixed && (window.MoveBoxes[p]->currentIndex() < 0 || dice.chance(50)))
                choose(window.MoveBoxes[p], dice.between(0, rows - 1));
            if (window.MoveBoxes[p]->isEnabled() != (mode == ModeFixed))
                problems << QStringLiteral("row %1 in mode %2: move list enabled %3")
                                .arg(p + 1)
                                .arg(mode)
                                .arg(window.MoveBoxes[p]->isEnabled());
            positionsChanged = positionsChanged || !cancelled;
            break;
        }
        case FixedMoveChange:
            for (std::size_t p = 0; p < window.SelBoxes.size(); ++p) {
                if (window.SelBoxes[p]->currentIndex() == ModeFixed) {
                    choose(window.MoveBoxes[p], dice.between(0, rows - 1));
                    positionsChanged = positionsChanged || !cancelled;
                    break;
                }
            }
            break;
        case CheckToggle: {
            QAbstractItemModel* model = child<QListView>(window, "clbWaza")->model();
            const QModelIndex index = model->index(dice.between(0, rows - 1), 0);
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            break;
        }
        case HitStateChange: {
            const int state = dice.between(0, 2);
            choose(child<QComboBox>(window, "cmbHit1"), state);
            if (pass == 0)
                hitState = state;
            break;
        }
        case SearchPress: {
            auto* exec = child<QToolButton>(window, "btnExec");
            if (exec->isEnabled())
                problems << QStringLiteral("search button enabled during the run");
            QTest::mouseClick(exec, Qt::LeftButton);
            break;
        }
        case CharacterChange:
            choose(child<QComboBox>(window, "cmbChr"), dice.between(0, 1));
            for (std::size_t p = 0; p < window.SelBoxes.size(); ++p) {
                if (window.SelBoxes[p]->currentIndex() != ModeNone || window.MoveBoxes[p]->isEnabled())
                    problems << QStringLiteral("row %1 not reset by the character choice").arg(p + 1);
            }
            positionsChanged = positionsChanged || !cancelled;
            break;
        }
    }
};

/// The closing lines and the lines before them; empty when they are right, otherwise what is wrong.
/// linesBefore is the pane's count when the cancel or close came, -1 when none came.
QString closingProblem(const QStringList& lines, int waza, int linesBefore) {
    if (lines.size() < 3)
        return QStringLiteral("%1 lines").arg(lines.size());
    if (lines.first() != QStringLiteral("検索する技数:") + QString::number(waza))
        return QStringLiteral("header \"%1\"").arg(lines.first());
    if (!lines[lines.size() - 2].isEmpty())
        return QStringLiteral("line before the last is \"%1\"").arg(lines[lines.size() - 2]);
    const QString closing = linesBefore < 0 ? QStringLiteral("終了") : QStringLiteral("キャンセルされました");
    if (lines.last() != closing)
        return QStringLiteral("last line \"%1\", not \"%2\"").arg(lines.last(), closing);
    // A cancel in the pass before the header still lets the header come.
    if (linesBefore >= 0 && lines.size() != std::max(linesBefore, 1) + 2)
        return QStringLiteral("%1 lines at the cancel or close, %2 at the end")
            .arg(linesBefore)
            .arg(lines.size());
    return {};
}

} // namespace

class TestStress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void cancelledSearches();
    void closeDuringRun();
    void memoryReturns();
};

void TestStress::cancelledSearches() {
    constexpr int kSearches = 500;
    constexpr int kLastCancelPass = 12;
    TwoCharacters data;
    ModalBoxCatcher boxes;
    TMainForm& window = data.fixture.open();
    auto* pane = child<ResultPane>(window, "memResult");

    Dice dice(20240611);
    int cancels = 0;
    int comparedWhole = 0;
    long passes = 0;
    long comboLines = 0;
    std::array<int, UserDuringRun::kActionKinds> actions{};
    QElapsedTimer clock;
    clock.start();
    for (int search = 0; search < kSearches; ++search) {
        const Setup setup = randomSetup(dice);
        applySetup(window, setup);
        UserDuringRun user(window, dice, dice.between(0, kLastCancelPass), setup.hitState);
        {
            PassHook hook([&user](int pass) { user.atPass(pass); });
            QTest::mouseClick(child<QToolButton>(window, "btnExec"), Qt::LeftButton);
            passes += hook.passes();
        }
        const QString where =
            QStringLiteral("search %1 (cancel at pass %2): ").arg(search).arg(user.cancelPass);
        QVERIFY2(user.problems.isEmpty(), qPrintable(where + user.problems.join(QStringLiteral("; "))));
        const QStringList lines = paneLines(window);
        QVERIFY2(pane->lineCount() == lines.size(),
                 qPrintable(
                     where +
                     QStringLiteral("%1 lines counted, %2 shown").arg(pane->lineCount()).arg(lines.size())));
        QString problem = closingProblem(lines, static_cast<int>(setup.checked.size()),
                                         user.cancelled ? user.linesAtCancel : -1);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
        const QStringList combos = lines.mid(1, lines.size() - 3);
        problem = comboProblem(combos, user.hitState, data.damages);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
        if (!user.positionsChanged) {
            // Checks made during a run, and the hit state changed once the walk has begun, do not
            // reach it: the lines are the first lines of the run as it was set up, all of them when
            // it was not cancelled.
            Setup asRun = setup;
            asRun.hitState = user.hitState;
            const QStringList expected =
                expectedCombos(asRun, data.tables[static_cast<std::size_t>(setup.character)]);
            QVERIFY2(
                combos == expected.mid(0, combos.size()) &&
                    (user.cancelled ? combos.size() <= expected.size() : combos.size() == expected.size()),
                qPrintable(where + QStringLiteral("%1 of %2 lines, not the run's first lines")
                                       .arg(combos.size())
                                       .arg(expected.size())));
            ++comparedWhole;
        }
        problem = afterRunProblem(window);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
        cancels += user.cancelled ? 1 : 0;
        comboLines += combos.size();
        for (std::size_t k = 0; k < actions.size(); ++k)
            actions[k] += user.actions[k];
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(boxes.boxes().isEmpty());
    // The draws must give both endings and untouched runs, or the checks above proved little.
    QVERIFY(cancels > 0 && cancels < kSearches);
    QVERIFY(comparedWhole > 0 && comparedWhole < kSearches);
    qInfo("cancelled searches: %d searches, %d cancelled, %d finished, %ld progress passes, %ld combo "
          "lines, %d compared line for line; during the runs %d mode changes, %d fixed-move changes, "
          "%d check toggles, %d hit-state changes, %d presses of the disabled search button, %d "
          "character changes; %lld ms",
          kSearches, cancels, kSearches - cancels, passes, comboLines, comparedWhole,
          actions[UserDuringRun::ModeChange], actions[UserDuringRun::FixedMoveChange],
          actions[UserDuringRun::CheckToggle], actions[UserDuringRun::HitStateChange],
          actions[UserDuringRun::SearchPress], actions[UserDuringRun::CharacterChange],
          static_cast<long long>(clock.elapsed()));
}

void TestStress::closeDuringRun() {
    constexpr int kCloses = 100;
    constexpr int kLastClosePass = 15; // a run of this set-up makes over 20 reports
    enum CloseWay { WidgetClose, CloseBox, ExitButton };
    TwoCharacters data;
    ModalBoxCatcher boxes;
    Setup setup;
    setup.modes[0] = setup.modes[1] = setup.modes[2] = ModeCandidates;
    setup.checked = {0, 1, 2, 3, 4, 5, 6, 7};

    Dice dice(7);
    std::array<int, 3> ways{};
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kCloses; ++round) {
        const auto way = static_cast<CloseWay>(round % 3);
        const int closePass = dice.between(0, kLastClosePass);
        const QString where = QStringLiteral("close %1 (way %2, pass %3): ")
                                  .arg(round)
                                  .arg(static_cast<int>(way))
                                  .arg(closePass);
        // The window deletes itself once closed.
        data.fixture.open();
        TMainForm* form = data.fixture.takeWindow().release();
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TMainForm> window(form);
        applySetup(*form, setup);

        bool closed = false;
        bool runningThen = false;
        bool shownAfter = false;
        int linesAtClose = -1;
        {
            PassHook hook([&](int pass) {
                if (pass != closePass)
                    return;
                closed = true;
                runningThen = child<QToolButton>(*form, "btnCancel")->isEnabled();
                linesAtClose = child<ResultPane>(*form, "memResult")->lineCount();
                if (way == WidgetClose)
                    form->close();
                else if (way == CloseBox)
                    form->windowHandle()->close(); // the platform's close request, as from the title bar
                else
                    QTest::mouseClick(child<QToolButton>(*form, "btnExit"), Qt::LeftButton);
                shownAfter = window && window->isVisible();
            });
            QTest::mouseClick(child<QToolButton>(*form, "btnExec"), Qt::LeftButton);
        }
        QVERIFY2(closed && runningThen, qPrintable(where + QStringLiteral("the run ended before the close")));
        // The run has unwound with the window still there; it goes at the next event processing.
        QVERIFY2(shownAfter && window, qPrintable(where + QStringLiteral("the window went inside the run")));
        QString problem =
            closingProblem(paneLines(*form), static_cast<int>(setup.checked.size()), linesAtClose);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
        problem = afterRunProblem(*form);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
        QTRY_VERIFY2(window.isNull(), qPrintable(where + QStringLiteral("the window stayed")));
        QVERIFY(!QApplication::overrideCursor());
        ++ways[way];
    }
    QVERIFY(boxes.boxes().isEmpty());
    qInfo("closes during a run: %d windows closed mid-run and destroyed (%d by QWidget::close, %d by the "
          "close box, %d by the exit button); %lld ms",
          kCloses, ways[WidgetClose], ways[CloseBox], ways[ExitButton],
          static_cast<long long>(clock.elapsed()));
}

void TestStress::memoryReturns() {
#ifdef Q_OS_WIN
    QSKIP("reads the resident memory from /proc/self/status");
#endif
    // The starter fixed and four candidate positions: 31 candidates give 954,305 combo lines, 18 give
    // 111,151 for the much slower sanitized build.
    constexpr int kCandidateMoves = kAddressSanitizer ? 18 : 31;
    constexpr int kCandidatePositions = 4;
    constexpr int kRuns = 6;
    int combosPerRun = 1;
    for (int k = 1, power = kCandidateMoves; k <= kCandidatePositions; ++k, power *= kCandidateMoves)
        combosPerRun += power;

    QHash<QString, int> damages{{QStringLiteral("始動"), 40}};
    QList<QByteArray> table{moveLine("始動", "40")};
    for (int row = 1; row <= kCandidateMoves; ++row) {
        const QString name = QStringLiteral("技%1").arg(row, 2, 10, QLatin1Char('0'));
        damages.insert(name, 5 + 3 * row);
        table << moveLine(name.toUtf8().constData(), QByteArray::number(5 + 3 * row).constData());
    }
    WindowFixture f({{"suzu", "鈴", table}}, settingsFile());

    ModalBoxCatcher boxes;
    TMainForm& window = f.open();
    Setup setup;
    setup.modes[0] = ModeFixed;
    for (std::size_t p = 1; p <= kCandidatePositions; ++p)
        setup.modes[p] = ModeCandidates;
    setup.hitState = 0;
    for (int row = 1; row <= kCandidateMoves; ++row)
        setup.checked << row;
    applySetup(window, setup);
    // The last line: the starter, then the last candidate at every candidate position.
    const QString lastName = QStringLiteral("技%1").arg(kCandidateMoves);
    int lastTotal = wrappingScale(rateAt(0, 0), damages[QStringLiteral("始動")]);
    for (int p = 1; p <= kCandidatePositions; ++p)
        lastTotal += wrappingScale(rateAt(p, 0), damages[lastName]);
    const QString lastCombo = comboLine(
        QStringLiteral(" 始動") + (QLatin1Char(' ') + lastName).repeated(kCandidatePositions), lastTotal);

    Dice dice(99);
    std::vector<int> resident;
    QElapsedTimer clock;
    clock.start();
    for (int run = 1; run <= kRuns; ++run) {
        QTest::mouseClick(child<QToolButton>(window, "btnExec"), Qt::LeftButton);
        QCoreApplication::processEvents();
        resident.push_back(static_cast<int>(statusKb("VmRSS")));
        // A large pane gets a new document at each run; the old one is freed aside.
        const QTextDocument* document = child<ResultPane>(window, "memResult")->document();
        // Read through the document, block by block: a copy of the whole text would weigh on the
        // memory being measured.
        const QString where = QStringLiteral("run %1: ").arg(run);
        QVERIFY2(document->blockCount() == 1 + combosPerRun + 2,
                 qPrintable(where + QStringLiteral("%1 lines").arg(document->blockCount())));
        QStringList closing{document->firstBlock().text()};
        for (int n = document->blockCount() - 3; n < document->blockCount(); ++n)
            closing << document->findBlockByNumber(n).text();
        QCOMPARE(closing, QStringList({QStringLiteral("検索する技数:%1").arg(kCandidateMoves), lastCombo,
                                       QString(), QStringLiteral("終了")}));
        QStringList sample;
        for (int i = 0; i < 200; ++i)
            sample << document->findBlockByNumber(dice.between(1, combosPerRun)).text();
        for (const QString& line : sample) {
            QStringList names;
            int total = 0;
            QVERIFY2(parseCombo(line, names, total), qPrintable(where + line));
            int expected = 0;
            for (qsizetype p = 0; p < names.size(); ++p)
                expected += wrappingScale(rateAt(static_cast<int>(p), 0), damages.value(names[p]));
            QVERIFY2(total == expected && names.first() == QStringLiteral("始動"), qPrintable(where + line));
        }
        const QString problem = afterRunProblem(window);
        QVERIFY2(problem.isEmpty(), qPrintable(where + problem));
    }
    QVERIFY(boxes.boxes().isEmpty());

    QStringList figures;
    for (int kb : resident)
        figures << QString::number(kb / 1024);
    qInfo("memory over runs: %d runs of %d combo lines each; resident MB after each run: %s; %lld ms%s",
          kRuns, combosPerRun, qPrintable(figures.join(QStringLiteral(", "))),
          static_cast<long long>(clock.elapsed()),
          kAddressSanitizer ? " (sanitized build: its allocator keeps freed memory, so no bound is checked)"
                            : "");
    if (!kAddressSanitizer) {
        // Run 1 builds what every run reuses; from run 2 on nothing may pile up.
        const int second = resident[1];
        const int allowance = std::max(second / 10, 30 * 1024);
        for (std::size_t run = 2; run < resident.size(); ++run)
            QVERIFY2(resident[run] <= second + allowance,
                     qPrintable(QStringLiteral("run %1: %2 kB resident, run 2: %3 kB")
                                    .arg(run + 1)
                                    .arg(resident[run])
                                    .arg(second)));
    }
}

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
