// Hostile folders, each made by the test: files that stream without end, files over their limit of
// bytes or of lines, sparse files, a folder with a Shift-JIS name, lines of 1 MB, a list of a million
// characters. What
// the user sees: the boxes and their text, whole and within the screen, or the window with its lists;
// and a choice that loads nothing leaves the lists as they were.
#include "FolderChain.h"
#include "WindowFixture.h"
#include "WindowProbe.h"

#include "app/WrappedText.h"

#include "data/DataDirectory.h"
#include "data/Unitini.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QScopeGuard>
#include <QScreen>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using namespace guitest;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kDataLimit = 64 * kMiB;
constexpr qint64 kSettingsLimit = kMiB;
const char* const kStreamingFile = "/proc/self/pagemap"; // a regular file that reports 0 bytes

/// An entry of the program folder. Names are bytes: the folder may hold names that are no UTF-8.
struct Entry {
    enum Kind { Bytes, Link, Sparse };
    QByteArray name;
    Kind kind = Bytes;
    QByteArray bytes; // Bytes and Sparse: the content (Sparse: at its start); Link: the target
    qint64 size = 0;  // Sparse: the size the file reports, a hole after its bytes
};
using Entries = QList<Entry>;

/// A box as the user saw it.
struct Box {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    bool operator==(const Box&) const = default;
};
using Boxes = QList<Box>;

char* toString(const Box& box) {
    return QTest::toString(QStringLiteral("%1: %2").arg(box.icon).arg(box.text.left(300)));
}

/// Records every modal box and presses its OK button; also checks that each lay within its screen
/// and showed the whole of its text.
class BoxWatcher : public QObject {
public:
    BoxWatcher() {
        connect(&m_timer, &QTimer::timeout, this, &BoxWatcher::poll);
        m_timer.start(5);
    }
    const Boxes& boxes() const { return m_boxes; }
    const QStringList& faults() const { return m_faults; }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_boxes << Box{box->icon(), box->text()};
        const QRect screen = box->screen()->availableGeometry();
        if (box->frameGeometry().width() > screen.width())
            m_faults << QStringLiteral("box %1 px wide on a screen of %2")
                            .arg(box->frameGeometry().width())
                            .arg(screen.width());
        if (!showsWholeText(*box))
            m_faults << QStringLiteral("box cuts its text: %1").arg(box->text().left(80));
        box->button(QMessageBox::Ok)->click();
    }

    static bool showsWholeText(const QMessageBox& box) {
        if (const auto* wrapped = box.findChild<WrappedText*>(QStringLiteral("wrappedText"))) {
            return wrapped->isVisible() && wrapped->text() == box.text() &&
                   wrapped->heightForWidth(wrapped->width()) <= wrapped->height();
        }
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                                               Qt::TextWordWrap, label->text());
        return needed.width() <= label->width() && needed.height() <= label->height();
    }

    QTimer m_timer;
    Boxes m_boxes;
    QStringList m_faults;
};

/// The program folder: a temporary folder, or a folder of a given name (bytes) inside one.
class Folder {
public:
    explicit Folder(const QByteArray& name) {
        m_path = QFile::encodeName(m_root.path());
        if (!name.isEmpty()) {
            m_path += '/' + name;
            if (::mkdir(m_path.constData(), 0755) != 0)
                qFatal("cannot make the folder");
        }
    }
    ~Folder() {
        // QTemporaryDir removes only what it can name in UTF-8: the folder of bytes goes first.
        if (m_path == QFile::encodeName(m_root.path()))
            return;
        if (DIR* dir = ::opendir(m_path.constData())) {
            while (const dirent* entry = ::readdir(dir)) {
                const QByteArray name = entry->d_name;
                if (name != "." && name != "..")
                    ::unlink((m_path + '/' + name).constData());
            }
            ::closedir(dir);
        }
        ::rmdir(m_path.constData());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    /// The folder's bytes, as the program is given them.
    std::string bytes() const { return m_path.toStdString(); }
    /// The folder as a box shows it: each byte that is no ASCII as U+FFFD (the names here hold no
    /// valid UTF-8 sequence of more than one byte beyond the temporary folder's own).
    QString shown() const {
        const QByteArray root = QFile::encodeName(m_root.path());
        QString text = m_root.path();
        for (qsizetype i = root.size(); i < m_path.size(); ++i)
            text += static_cast<unsigned char>(m_path[i]) < 0x80 ? QChar(m_path[i]) : QChar(0xFFFD);
        return text;
    }
    /// Makes entry; false when this machine cannot (a file system without sparse files of that size).
    bool make(const Entry& entry) const {
        const QByteArray path = m_path + '/' + entry.name;
        switch (entry.kind) {
        case Entry::Bytes:
            return write(path, entry.bytes);
        case Entry::Link:
            return ::symlink(entry.bytes.constData(), path.constData()) == 0;
        case Entry::Sparse:
            return write(path, entry.bytes) && ::truncate(path.constData(), entry.size) == 0;
        }
        return false;
    }

private:
    static bool write(const QByteArray& path, const QByteArray& bytes) {
        std::ofstream file(path.toStdString(), std::ios::binary);
        file.write(bytes.constData(), bytes.size());
        return static_cast<bool>(file);
    }

    QTemporaryDir m_root;
    QByteArray m_path;
};

QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

Box error(const QString& text) {
    return {QMessageBox::Critical, text};
}

Box tooLarge(const QString& file) {
    return error(QStringLiteral("ﾌｧｲﾙ %1/") + file +
                 QStringLiteral(" は上限の 64 MiB（67,108,864 バイト）を超えるため開けません."));
}

Box tooManyLines(const QString& file) {
    return error(QStringLiteral("ﾌｧｲﾙ %1/") + file +
                 QStringLiteral(" は上限の 1,000,000 行を超えるため開けません."));
}

const Box kSettingsIgnored{
    QMessageBox::NoIcon,
    QStringLiteral("設定ファイル %1/zelkomo.ini は上限の 1 MiB（1,048,576 バイト）を超えるため"
                   "読み込みませんでした。補正値は既定値を使います")};

/// What a choice that loads nothing must leave as it was.
struct Lists {
    int rows = 0;
    bool firstChecked = false;
    int starterMode = -1;
    int starterMove = -1;
    std::string starterLine;
    bool operator==(const Lists&) const = default;
};

Lists listsOf(TMainForm& window) {
    const QAbstractItemModel* model = child<QListView>(window, "clbWaza")->model();
    return {model->rowCount(),
            model->rowCount() > 0 && model->index(0, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked,
            window.SelBoxes[0]->currentIndex(), window.MoveBoxes[0]->currentIndex(),
            WindowProbe(window).searchRun().FixedMoveLine(0)};
}

/// The popup of box, opened and closed: its width.
int popupWidth(QComboBox* box) {
    box->showPopup();
    QCoreApplication::processEvents();
    const int width = box->view()->window()->frameGeometry().width();
    box->hidePopup();
    return width;
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Box)

class TestHostileFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void folders_data();
    void folders();
    void longLinesShowTheirStart();
    void dataFolderNamedInShiftJis_data();
    void dataFolderNamedInShiftJis();
    void folderDeeperThanPathMax();
    void settingsPathTooLong();
};

void TestHostileFolders::folders_data() {
    QTest::addColumn<QByteArray>("folderName"); // empty: the temporary folder itself
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Boxes>("startUp"); // "%1" is the folder as shown
    QTest::addColumn<int>("characters");
    QTest::addColumn<Rates>("rates");
    QTest::addColumn<QList<int>>("choices"); // items of the character list chosen in turn
    QTest::addColumn<Boxes>("choiceBoxes");  // the box of each choice; an empty text: its table loads
    QTest::addColumn<QList<int>>("rows");    // the candidate list's rows after each choice

    const QByteArray kaede = sjis("kaede   楓");
    const QByteArray bad = sjis("bad     悪");
    const QByteArray kaedeTable =
        joined({moveLine("足払い", "20"), moveLine("掌底", "10"), moveLine("回し蹴り", "12")});
    const Entry kaedeList{"chr.txt", Entry::Bytes, joined({kaede, bad})};
    const Entry kaedeMoves{"kaede.txt", Entry::Bytes, kaedeTable};
    const Box loads;
    Rates counter200 = kDefaultRates;
    counter200[1] = 200;

    QTest::newRow("chr.txt a link to a streaming file")
        << QByteArray() << Entries{{"chr.txt", Entry::Link, kStreamingFile}} << Boxes{tooLarge("chr.txt")}
        << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("zelkomo.ini a link to a streaming file")
        << QByteArray() << Entries{{"zelkomo.ini", Entry::Link, kStreamingFile}, kaedeList, kaedeMoves}
        << Boxes{kSettingsIgnored} << 2 << kDefaultRates << QList<int>{0} << Boxes{loads} << QList<int>{3};
    QTest::newRow("move table a link to a streaming file")
        << QByteArray() << Entries{kaedeList, kaedeMoves, {"bad.txt", Entry::Link, kStreamingFile}} << Boxes()
        << 2 << kDefaultRates << QList<int>{0, 1} << Boxes{loads, tooLarge("bad.txt")} << QList<int>{3, 3};

    // Sparse files: a head of lines, then a hole of zero bytes (a NUL ends the text) up to the size.
    const QByteArray settingsHead = "[hit]\r\ncounter=2.00\r\n";
    QTest::newRow("chr.txt one byte over its limit")
        << QByteArray() << Entries{{"chr.txt", Entry::Sparse, joined({kaede}), kDataLimit + 1}, kaedeMoves}
        << Boxes{tooLarge("chr.txt")} << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("chr.txt at its limit")
        << QByteArray() << Entries{{"chr.txt", Entry::Sparse, joined({kaede}), kDataLimit}, kaedeMoves}
        << Boxes() << 1 << kDefaultRates << QList<int>{0} << Boxes{loads} << QList<int>{3};
    QTest::newRow("chr.txt a sparse file of 1 TiB")
        << QByteArray() << Entries{{"chr.txt", Entry::Sparse, joined({kaede}), kMiB * kMiB}, kaedeMoves}
        << Boxes{tooLarge("chr.txt")} << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("zelkomo.ini one byte over its limit")
        << QByteArray()
        << Entries{{"zelkomo.ini", Entry::Sparse, settingsHead, kSettingsLimit + 1}, kaedeList, kaedeMoves}
        << Boxes{kSettingsIgnored} << 2 << kDefaultRates << QList<int>{0} << Boxes{loads} << QList<int>{3};
    QTest::newRow("zelkomo.ini at its limit")
        << QByteArray()
        << Entries{{"zelkomo.ini", Entry::Sparse, settingsHead, kSettingsLimit}, kaedeList, kaedeMoves}
        << Boxes() << 2 << counter200 << QList<int>{0} << Boxes{loads} << QList<int>{3};
    QTest::newRow("move table one byte over its limit")
        << QByteArray()
        << Entries{kaedeList,
                   kaedeMoves,
                   {"bad.txt", Entry::Sparse, joined({moveLine("悪", "1")}), kDataLimit + 1}}
        << Boxes() << 2 << kDefaultRates << QList<int>{0, 1, 0} << Boxes{loads, tooLarge("bad.txt"), loads}
        << QList<int>{3, 3, 3};
    QTest::newRow("move table at its limit")
        << QByteArray()
        << Entries{kaedeList, {"bad.txt", Entry::Sparse, joined({moveLine("悪", "1")}), kDataLimit}}
        << Boxes() << 2 << kDefaultRates << QList<int>{1} << Boxes{loads} << QList<int>{1};

    // "ゼルコモ" in Shift-JIS: 83 5B 83 8B 83 52 83 82, no UTF-8 at all.
    const QByteArray sjisName = sjis("ゼルコモ");
    QTest::newRow("folder with a Shift-JIS name")
        << sjisName << Entries{kaedeList, kaedeMoves} << Boxes() << 2 << kDefaultRates << QList<int>{0, 1}
        << Boxes{loads, {QMessageBox::NoIcon, QStringLiteral("技表データファイルが見つかりません")}}
        << QList<int>{3, 3};
    QTest::newRow("folder with a Shift-JIS name, no files")
        << sjisName << Entries() << Boxes{error(QStringLiteral("ﾌｧｲﾙ %1/chr.txt は開けません."))} << 0
        << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("folder with a Shift-JIS name, settings value too large")
        << sjisName << Entries{{"zelkomo.ini", Entry::Bytes, "[airhit]\r\nhit8=99999999999\r\n"}, kaedeList}
        << Boxes{error(QStringLiteral("'99999999999' は整数ではありません."))} << 0
        << (kDefaultRates.mid(0, 13) << 0) << QList<int>() << Boxes() << QList<int>();

    // A value of 5,000 digits: the box shows the 2,047 that the lookup returns, all of them.
    QByteArray digits;
    for (int i = 0; i < 5000; ++i)
        digits += char('0' + (i + 1) % 10);
    Rates stopsAtCounter(14, 0);
    stopsAtCounter[0] = 100;
    QTest::newRow("settings value of 5,000 digits")
        << QByteArray()
        << Entries{{"zelkomo.ini", Entry::Bytes, "[hit]\r\ncounter=" + digits + "\r\n"}, kaedeList}
        << Boxes{error(QLatin1Char('\'') + QString::fromLatin1(digits.left(2047)) +
                       QStringLiteral("' は整数ではありません."))}
        << 0 << stopsAtCounter << QList<int>() << Boxes() << QList<int>();

    // A million characters; only the last one has a table.
    QByteArray million;
    million.reserve(qsizetype{1'000'000} * 20);
    for (int i = 0; i < 1'000'000; ++i)
        million +=
            QByteArray("c") + QByteArray::number(i).rightJustified(7, '0') + " \x83\x4C\x83\x83\x83\x89\r\n";
    QTest::newRow("a million characters")
        << QByteArray()
        << Entries{{"chr.txt", Entry::Bytes, million},
                   {"c0999999.txt", Entry::Bytes, joined({moveLine("技", "5")})}}
        << Boxes() << 1'000'000 << kDefaultRates << QList<int>{999'999, 0}
        << Boxes{loads, {QMessageBox::NoIcon, QStringLiteral("技表データファイルが見つかりません")}}
        << QList<int>{1, 1};
    QTest::newRow("a million characters and one more")
        << QByteArray() << Entries{{"chr.txt", Entry::Bytes, million + "c1000000\r\n"}, kaedeMoves}
        << Boxes{tooManyLines("chr.txt")} << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();

    // Within the limit of bytes, but all lines: 67,108,864 empty lines, 33,554,432 lines of one byte.
    const QByteArray breaks(kDataLimit, '\n');
    const QByteArray oneByteLines = QByteArray("a\n").repeated(kDataLimit / 2);
    QTest::newRow("chr.txt of 64 MiB of line breaks")
        << QByteArray() << Entries{{"chr.txt", Entry::Bytes, breaks}, kaedeMoves}
        << Boxes{tooManyLines("chr.txt")} << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("chr.txt of 64 MiB of one-byte lines")
        << QByteArray() << Entries{{"chr.txt", Entry::Bytes, oneByteLines}, kaedeMoves}
        << Boxes{tooManyLines("chr.txt")} << 0 << kDefaultRates << QList<int>() << Boxes() << QList<int>();
    QTest::newRow("move tables of 64 MiB of line breaks and of one-byte lines")
        << QByteArray()
        << Entries{{"chr.txt", Entry::Bytes, joined({kaede, bad, sjis("one     一")})},
                   kaedeMoves,
                   {"bad.txt", Entry::Bytes, breaks},
                   {"one.txt", Entry::Bytes, oneByteLines}}
        << Boxes() << 3 << kDefaultRates << QList<int>{0, 1, 2, 0}
        << Boxes{loads, tooManyLines("bad.txt"), tooManyLines("one.txt"), loads} << QList<int>{3, 3, 3, 3};
    QTest::newRow("move table at its line limit")
        << QByteArray()
        << Entries{kaedeList, {"bad.txt", Entry::Bytes, joined({moveLine("悪", "1")}).repeated(1'000'000)}}
        << Boxes() << 2 << kDefaultRates << QList<int>{1} << Boxes{loads} << QList<int>{1'000'000};
}

void TestHostileFolders::folders() {
    QFETCH(QByteArray, folderName);
    QFETCH(Entries, entries);
    QFETCH(Boxes, startUp);
    QFETCH(int, characters);
    QFETCH(Rates, rates);
    QFETCH(QList<int>, choices);
    QFETCH(Boxes, choiceBoxes);
    QFETCH(QList<int>, rows);

    const Folder folder(folderName);
    for (const Entry& entry : entries) {
        if (!folder.make(entry))
            QSKIP(qPrintable(QStringLiteral("cannot make %1 here").arg(QString::fromUtf8(entry.name))));
    }
    const auto shown = [&](Box box) {
        if (box.text.contains(QLatin1String("%1")))
            box.text = box.text.arg(folder.shown());
        return box;
    };

    BoxWatcher watcher;
    WindowFixture f;
    TMainForm& window = f.open(folder.bytes());
    Boxes expected;
    for (const Box& box : startUp)
        expected << shown(box);
    QCOMPARE(watcher.boxes(), expected);
    QCOMPARE(zelkomo::ProgramDir, folder.bytes() + "/");
    QCOMPARE(currentRates(), rates);
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    QCOMPARE(cmbChr->count(), characters);
    QCOMPARE(cmbChr->currentIndex(), -1);

    const int screenWidth = window.screen()->availableGeometry().width();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const Lists before = listsOf(window);
        const qsizetype seen = watcher.boxes().size();
        choose(cmbChr, choices[i]);
        if (choiceBoxes[i].text.isEmpty()) {
            QCOMPARE(watcher.boxes().size(), seen);
            QCOMPARE(child<QListView>(window, "clbWaza")->model()->rowCount(), rows[i]);
            QCOMPARE(window.MoveBoxes[0]->count(), rows[i]);
            QVERIFY(popupWidth(cmbChr) <= screenWidth);
            choose(window.SelBoxes[0], 1);
            QVERIFY(popupWidth(window.MoveBoxes[0]) <= screenWidth);
            // What a later choice that loads nothing must leave alone.
            check(child<QListView>(window, "clbWaza"), 0);
            choose(window.MoveBoxes[0], rows[i] - 1);
            continue;
        }
        QCOMPARE(watcher.boxes().size(), seen + 1);
        QCOMPARE(watcher.boxes().last(), shown(choiceBoxes[i]));
        QVERIFY2(listsOf(window) == before, "a choice that loads nothing changed the lists");
    }
    QVERIFY2(watcher.faults().isEmpty(), qPrintable(watcher.faults().join(QLatin1Char('\n'))));
}

// A character line and a move line of 1 MB: the lists show their first 256 bytes and "…", cut
// between two characters, while the search gets the whole line.
void TestHostileFolders::longLinesShowTheirStart() {
    const QByteArray longCharacter = "kaede   " + QByteArray(247, 'x') + sjis("楓") + QByteArray(kMiB, 'y');
    const QByteArray longMove =
        moveLine("長い", "7", QByteArray(215, 'z') + sjis("技") + QByteArray(kMiB, 'w'));
    const Folder folder({});
    QVERIFY(folder.make({"chr.txt", Entry::Bytes, joined({longCharacter})}));
    QVERIFY(folder.make({"kaede.txt", Entry::Bytes, joined({moveLine("短い", "1"), longMove})}));
    BoxWatcher watcher;
    WindowFixture f;
    TMainForm& window = f.open(folder.bytes());

    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    QCOMPARE(cmbChr->itemText(0), QStringLiteral("kaede   ") + QString(247, u'x') + QChar(0x2026));
    QCOMPARE(cmbChr->itemData(0).toByteArray(), longCharacter);
    choose(cmbChr, 0);
    const QAbstractItemModel* candidates = child<QListView>(window, "clbWaza")->model();
    QCOMPARE(candidates->rowCount(), 2);
    // Bytes 256 and 257 are "技": it is left out whole.
    const QString moveShown = QStringLiteral("長い").leftJustified(30, u' ') + QStringLiteral("       7") +
                              QString(215, u'z') + QChar(0x2026);
    QCOMPARE(candidates->index(1, 0).data().toString(), moveShown);
    QCOMPARE(window.MoveBoxes[0]->itemText(1), moveShown);
    QCOMPARE(candidates->index(0, 0).data().toString(),
             QString::fromUtf8("短い").leftJustified(30, u' ') + QStringLiteral("       1"));
    choose(window.SelBoxes[0], 1);
    choose(window.MoveBoxes[0], 1);
    QCOMPARE(QByteArray::fromStdString(WindowProbe(window).searchRun().FixedMoveLine(0)), longMove);
    QVERIFY(watcher.boxes().isEmpty());
}

void TestHostileFolders::dataFolderNamedInShiftJis_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("dataFolder"); // under the folder named in Shift-JIS
    QTest::addColumn<bool>("overLineLimit");
    for (const bool over : {false, true}) {
        const char* shape = over ? ", chr.txt over its line limit" : "";
        QTest::addRow("XDG_DATA_HOME%s", shape) << QByteArray("XDG_DATA_HOME") << QByteArray() << over;
        QTest::addRow("XDG_DATA_DIRS%s", shape) << QByteArray("XDG_DATA_DIRS") << QByteArray() << over;
        QTest::addRow("HOME%s", shape) << QByteArray("HOME") << QByteArray("/.local/share") << over;
    }
}

// The data folders come from the environment's bytes: a folder named in Shift-JIS, given on any of
// the three routes, supplies the files, and a box names the file read there.
void TestHostileFolders::dataFolderNamedInShiftJis() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, dataFolder);
    QFETCH(bool, overLineLimit);

    const Folder own({});
    const Folder named(sjis("データ"));
    const std::string root = named.bytes();
    const auto removeInside = qScopeGuard([&root] {
        std::error_code ignored;
        std::filesystem::remove_all(root + "/zelkomo", ignored);
        std::filesystem::remove_all(root + "/.local", ignored);
    });
    const std::string zelkomo = root + dataFolder.toStdString() + "/zelkomo";
    QVERIFY(std::filesystem::create_directories(zelkomo));
    const QByteArray list = overLineLimit ? QByteArray(1'000'001, '\n') : joined({sjis("kaede   楓")});
    std::ofstream(zelkomo + "/chr.txt", std::ios::binary).write(list.constData(), list.size());

    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS")};
    qputenv("HOME", "/nonexistent");
    qputenv("XDG_DATA_HOME", "");
    qputenv("XDG_DATA_DIRS", "/nonexistent");
    qputenv(variable, QByteArray(variable == "XDG_DATA_DIRS" ? "/nonexistent:" : "") + root.c_str());
    const std::vector<std::string> dirs = zelkomo::XdgDataDirectories();
    qputenv("HOME", saved[0]);
    qputenv("XDG_DATA_HOME", saved[1]);
    qputenv("XDG_DATA_DIRS", saved[2]);

    BoxWatcher watcher;
    TMainForm window(zelkomo::ChooseDataDirectory(own.bytes(), dirs));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(zelkomo::ProgramDir, zelkomo + "/");
    if (overLineLimit) {
        Box box = tooManyLines(QStringLiteral("zelkomo/chr.txt"));
        box.text = box.text.arg(named.shown() + QString::fromLatin1(dataFolder));
        QCOMPARE(watcher.boxes(), Boxes{box});
        QCOMPARE(child<QComboBox>(window, "cmbChr")->count(), 0);
    } else {
        QCOMPARE(watcher.boxes(), Boxes());
        QCOMPARE(child<QComboBox>(window, "cmbChr")->count(), 1);
    }
}

// A program folder of 4,085 bytes: its own path fits one call of the system, the paths of its files
// do not. The window reads them all: the settings, the list, a table.
void TestHostileFolders::folderDeeperThanPathMax() {
    const QTemporaryDir root;
    const std::string rootPath = QFile::encodeName(root.path()).toStdString() + "/";
    FolderChain folder(rootPath, FolderNamesForLength(rootPath.size() - 1, 0, 4085));
    QVERIFY(folder.complete());
    QVERIFY(folder.write("zelkomo.ini", "[hit]\r\ncounter=1.75\r\n"));
    QVERIFY(folder.write("chr.txt", joined({sjis("kaede   楓"), sjis("bad     悪")}).toStdString()));
    QVERIFY(
        folder.write("kaede.txt", joined({moveLine("足払い", "20"), moveLine("掌底", "10")}).toStdString()));

    BoxWatcher watcher;
    WindowFixture f;
    TMainForm& window = f.open(folder.path());
    QCOMPARE(watcher.boxes(), Boxes());
    QCOMPARE(zelkomo::ProgramDir, folder.path() + "/");
    Rates counter175 = kDefaultRates;
    counter175[1] = 175;
    QCOMPARE(currentRates(), counter175);
    auto* cmbChr = child<QComboBox>(window, "cmbChr");
    QCOMPARE(cmbChr->count(), 2);
    choose(cmbChr, 0);
    QCOMPARE(child<QListView>(window, "clbWaza")->model()->rowCount(), 2);
    choose(cmbChr, 1);
    const Box notFound{QMessageBox::NoIcon, QStringLiteral("技表データファイルが見つかりません")};
    QCOMPARE(watcher.boxes(), Boxes{notFound});
}

// A program folder whose path holds a name longer than the system takes: the settings file is not
// taken for missing, the user is told its defaults are used.
void TestHostileFolders::settingsPathTooLong() {
    const QTemporaryDir root;
    const QString folder = root.path() + QLatin1Char('/') + QString(NAME_MAX + 1, u'n');
    BoxWatcher watcher;
    WindowFixture f;
    f.open(QFile::encodeName(folder).toStdString());
    const Boxes expected{
        {QMessageBox::NoIcon,
         QStringLiteral(
             "設定ファイル %1/zelkomo.ini はパスが長すぎるため読み込めませんでした。補正値は既定値を使います")
             .arg(folder)},
        error(QStringLiteral("ﾌｧｲﾙ %1/chr.txt は開けません.").arg(folder))};
    QCOMPARE(watcher.boxes(), expected);
    QCOMPARE(currentRates(), kDefaultRates);
    QVERIFY2(watcher.faults().isEmpty(), qPrintable(watcher.faults().join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestHostileFolders)
#include "tst_hostile_folders.moc"
