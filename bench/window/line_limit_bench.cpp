// The window with data files of many lines and few bytes, each case in a process of its own so that
// its peak resident memory is its own:
//   - 64 MiB of line breaks (67,108,864 empty lines) and 64 MiB of one-byte lines (33,554,432 lines),
//     as the character list (the time until the window shows, its box answered) and as a move table
//     (the time until choosing the character has shown its box and come back); against the
//     straightforward way in the same run, a string a line and an item each, for the breaks as the
//     character list;
//   - a character list and a move table of 1,000,000 lines, the most a list takes: start-up, choosing
//     the character with the large table, and keys typed into the character box, the candidate list
//     and a fixed-move list, each with the longest gap of a 10 ms timer while it is handled; against
//     Qt's own search of the items' texts, which a key runs, in the same run.
//
//   QT_QPA_PLATFORM=offscreen line_limit_bench [rounds]
#include "GuiTestSupport.h"
#include "WindowBench.h"
#include "app/Application.h"
#include "app/ShiftJisText.h"
#include "app/Unit1.h"
#include "app/lists/DataLineModel.h"

#include "data/ShiftJis.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = std::size_t(64) << 20;
constexpr int kMillion = 1'000'000;

using guitest::child;
using guitest::choose;
using windowbench::MsSince;
using windowbench::Series;
using windowbench::ShownWindow;
using windowbench::WaitExposed;

double residentMb() {
    return static_cast<double>(windowbench::ResidentKb()) / 1024;
}
double peakMb() {
    return static_cast<double>(windowbench::PeakKb()) / 1024;
}

void writeFile(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string moveLine(int i) {
    char line[80];
    std::snprintf(line, sizeof line, "%-32s%8d  %s %07d", zelkomo::Utf8ToShiftJis("技").c_str(), 5 + i % 17,
                  zelkomo::Utf8ToShiftJis("追撃").c_str(), i);
    return line;
}

/// Runs action from the event loop and waits until the loop has been free for a while: the longest gap
/// of a 10 ms timer meanwhile, which takes in what the action leaves for later, such as layouts.
qint64 longestGap(const std::function<void()>& action) {
    windowbench::GapWatch gaps;
    gaps.start();
    QTimer::singleShot(0, action);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return gaps.stop();
}

// --- Cases, each run in a child process -----------------------------------------------------------

/// The window over dir, until it shows; boxes of the start-up answered.
void startUpCase(const QString& dir, int rounds) {
    Series time;
    int characters = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto window = ShownWindow(dir, time);
        characters = child<QComboBox>(*window, "cmbChr")->count();
    }
    time.print("  window shows, its box answered");
    std::printf("  %d characters listed; resident %.0f MB, peak %.0f MB\n", characters, residentMb(),
                peakMb());
}

/// Choosing the only character of dir, whose table is refused: until its box is answered.
void choiceCase(const QString& dir, int rounds) {
    auto window = std::make_unique<TMainForm>(dir.toStdString());
    window->show();
    WaitExposed(*window);
    auto* cmbChr = child<QComboBox>(*window, "cmbChr");
    Series time;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        choose(cmbChr, 0);
        time.add(MsSince(clock));
    }
    time.print("  choosing the character, its box answered");
    std::printf("  %d moves listed; resident %.0f MB, peak %.0f MB\n", window->MoveBoxes[0]->count(),
                residentMb(), peakMb());
}

/// The straightforward start-up: a string a line, one item each in a list model, in a box of its own.
class StringPerLineModel : public QAbstractListModel {
public:
    explicit StringPerLineModel(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole
                   ? QVariant(FromShiftJis(m_lines[static_cast<std::size_t>(index.row())]))
                   : QVariant();
    }

private:
    std::vector<std::string> m_lines;
};

void straightforwardCase(const QString& chrPath) {
    QElapsedTimer clock;
    clock.start();
    std::ifstream file(chrPath.toStdString(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    QWidget window;
    window.resize(449, 407);
    auto* box = new QComboBox(&window);
    box->setGeometry(8, 13, 289, 20);
    box->setModel(new StringPerLineModel(std::move(lines)));
    box->setCurrentIndex(-1);
    window.show();
    WaitExposed(window);
    std::printf("  straightforward, a string a line: window shows after %.1f ms; peak %.0f MB\n",
                MsSince(clock), peakMb());
}

/// A character list and a move table at the limit of lines.
void atTheLimitCase(const QString& dir, int rounds) {
    Series startUp, choice, choiceGap, chrKey, chrKeyFound, candidateKey, fixedKey, qtSearch;
    for (int round = 0; round < rounds; ++round) {
        const auto window = ShownWindow(dir, startUp);
        auto* cmbChr = child<QComboBox>(*window, "cmbChr");

        // The last character has the table of a million moves.
        choiceGap.add(static_cast<double>(longestGap([&] {
            QElapsedTimer choosing;
            choosing.start();
            choose(cmbChr, cmbChr->count() - 1);
            choice.add(MsSince(choosing));
        })));
        if (window->MoveBoxes[0]->count() != kMillion)
            std::printf("  the table did not load: %d moves\n", window->MoveBoxes[0]->count());

        // A letter no character begins with goes through the whole list; "z" begins the last one,
        // whose table is then loaded again.
        const auto key = [](QWidget* widget, const char* text) {
            return static_cast<double>(
                longestGap([widget, text] { QTest::keyClicks(widget, QString::fromLatin1(text)); }));
        };
        chrKey.add(key(cmbChr, "q"));
        QTest::qWait(QApplication::keyboardInputInterval() + 10);
        cmbChr->setCurrentIndex(0);
        chrKeyFound.add(key(cmbChr, "z"));
        QTest::qWait(QApplication::keyboardInputInterval() + 10);
        auto* clbWaza = child<QListView>(*window, "clbWaza");
        clbWaza->setCurrentIndex(clbWaza->model()->index(0, 0));
        candidateKey.add(key(clbWaza, "q"));
        QTest::qWait(QApplication::keyboardInputInterval() + 10);
        choose(window->SelBoxes[0], 1);
        fixedKey.add(key(window->MoveBoxes[0], "q"));

        // What the key asked of the character list, done Qt's way: the text of every item.
        const auto* model = qobject_cast<const DataLineModel*>(cmbChr->model());
        QElapsedTimer searching;
        searching.start();
        const QModelIndexList found =
            model->QAbstractListModel::match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("q"));
        qtSearch.add(MsSince(searching));
        if (!found.isEmpty())
            std::printf("  Qt's search found a line\n");
    }
    startUp.print("  start-up, 1,000,000 characters");
    choice.print("  choosing the character with 1,000,000 moves");
    choiceGap.print("    longest gap of a 10 ms timer");
    chrKey.print("  a key matching no character: longest gap");
    chrKeyFound.print("  a key matching the last character (its table loads): gap");
    candidateKey.print("  a key in the candidate list: longest gap");
    fixedKey.print("  a key in a fixed-move list: longest gap");
    qtSearch.print("  straightforward: Qt's search of the items' texts");
    std::printf("  resident %.0f MB, peak %.0f MB\n", residentMb(), peakMb());
}

int runCase(const QString& name, const QString& dir, int rounds) {
    QApplication::setQuitOnLastWindowClosed(false);
    const windowbench::BoxAnswerer boxes(true);
    if (name == QLatin1String("startup"))
        startUpCase(dir, rounds);
    else if (name == QLatin1String("choice"))
        choiceCase(dir, rounds);
    else if (name == QLatin1String("straightforward"))
        straightforwardCase(dir + QStringLiteral("/chr.txt"));
    else if (name == QLatin1String("limit"))
        atTheLimitCase(dir, rounds);
    else
        return 1;
    std::fflush(stdout);
    return 0;
}

// --- The fixtures and the children ----------------------------------------------------------------

void writeFolders(const QTemporaryDir& root) {
    std::string breaks(kFileBytes, '\n');
    std::string oneByte;
    oneByte.reserve(kFileBytes);
    while (oneByte.size() < kFileBytes)
        oneByte += "a\n";
    const std::string bad = zelkomo::Utf8ToShiftJis("bad     悪") + "\r\n";
    const auto folder = [&root](const char* name) {
        QDir().mkpath(root.filePath(QString::fromLatin1(name)));
        return root.filePath(QString::fromLatin1(name));
    };
    writeFile(folder("breaks-chr") + "/chr.txt", breaks);
    writeFile(folder("one-byte-chr") + "/chr.txt", oneByte);
    writeFile(folder("breaks-table") + "/chr.txt", bad);
    writeFile(root.filePath("breaks-table/bad.txt"), breaks);
    writeFile(folder("one-byte-table") + "/chr.txt", bad);
    writeFile(root.filePath("one-byte-table/bad.txt"), oneByte);

    // A million characters c0000000 .. c0999999 and z, the last, with a table of a million moves.
    std::string characters;
    char line[64];
    for (int i = 0; i + 1 < kMillion; ++i) {
        std::snprintf(line, sizeof line, "c%07d %s\r\n", i, zelkomo::Utf8ToShiftJis("キャラクター").c_str());
        characters += line;
    }
    characters += "zlast   " + zelkomo::Utf8ToShiftJis("最後") + "\r\n";
    std::string table;
    for (int i = 0; i < kMillion; ++i)
        table += moveLine(i) + "\r\n";
    writeFile(folder("limit") + "/chr.txt", characters);
    writeFile(root.filePath("limit/zlast.txt"), table);
    std::printf("character list at the limit: %zu bytes; move table at the limit: %zu bytes\n",
                characters.size(), table.size());
}

void runChild(const QString& title, const QString& name, const QString& dir, int rounds) {
    std::printf("%s\n", qPrintable(title));
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case=") + name, QStringLiteral("--dir=") + dir, QString::number(rounds)});
    child.waitForFinished(-1);
}

} // namespace

int main(int argc, char* argv[]) {
    QString name;
    QString dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--case=", 7) == 0)
            name = QString::fromLocal8Bit(argv[i] + 7);
        else if (std::strncmp(argv[i], "--dir=", 6) == 0)
            dir = QString::fromLocal8Bit(argv[i] + 6);
    }
    QApplication app(argc, argv);
    PrepareApplication();
    if (!name.isEmpty())
        return runCase(name, dir, windowbench::Rounds(argc - 2, argv + 2, 3));

    const int rounds = windowbench::Rounds(argc, argv, 3);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    QTemporaryDir root;
    writeFolders(root);
    runChild(QStringLiteral("chr.txt of 64 MiB of line breaks"), QStringLiteral("startup"),
             root.filePath("breaks-chr"), rounds);
    runChild(QStringLiteral("  (the same, straightforward)"), QStringLiteral("straightforward"),
             root.filePath("breaks-chr"), 1);
    runChild(QStringLiteral("chr.txt of 64 MiB of one-byte lines"), QStringLiteral("startup"),
             root.filePath("one-byte-chr"), rounds);
    runChild(QStringLiteral("move table of 64 MiB of line breaks"), QStringLiteral("choice"),
             root.filePath("breaks-table"), rounds);
    runChild(QStringLiteral("move table of 64 MiB of one-byte lines"), QStringLiteral("choice"),
             root.filePath("one-byte-table"), rounds);
    runChild(QStringLiteral("a character list and a move table of 1,000,000 lines"), QStringLiteral("limit"),
             root.filePath("limit"), rounds);
    return 0;
}
