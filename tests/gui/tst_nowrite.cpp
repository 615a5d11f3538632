// A whole session writes nothing: not in the program folder, not in the home directory, not in the
// current directory. The process starts with a fresh, empty home and current directory, so anything
// written there shows.
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

using namespace guitest;
using zelkomo::ModeCandidates;
using zelkomo::ModeFixed;

namespace {

/// What a file-system entry looks like: kind, size, times, and the content of a small file.
struct EntryState {
    mode_t mode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    QByteArray digest;
    bool operator==(const EntryState&) const = default;
};
using Snapshot = QMap<QString, EntryState>;

constexpr qint64 kHashedBytes = 1 << 20;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool stateOf(const QString& path, EntryState& state) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    state = {info.st_mode, qint64(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), {}};
    if (S_ISREG(info.st_mode) && info.st_size <= kHashedBytes) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state.digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    } else if (S_ISLNK(info.st_mode)) {
        state.digest = QFile::symLinkTarget(path).toUtf8();
    }
    return true;
}

/// Every entry under root, root included, without following links.
Snapshot snapshot(const QString& root) {
    Snapshot entries;
    EntryState state;
    if (stateOf(root, state))
        entries.insert(root, state);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (stateOf(path, state))
            entries.insert(path, state);
    }
    return entries;
}

/// Dates every entry under root, root included, back to 2001: a change made in the same clock tick as
/// the snapshot would leave its time as it was, one made after this cannot.
void backdate(const QString& root) {
    const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths)
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, AT_SYMLINK_NOFOLLOW);
}

/// The entries created, removed or changed between two snapshots.
QStringList differences(const Snapshot& before, const Snapshot& after) {
    QStringList found;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            found << QStringLiteral("removed ") + it.key();
        else if (!(after.value(it.key()) == it.value()))
            found << QStringLiteral("changed ") + it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            found << QStringLiteral("created ") + it.key();
    }
    return found;
}

constexpr int kCandidateCount = 5;

} // namespace

class TestNoWrite : public QObject {
    Q_OBJECT

public:
    TestNoWrite(QString home, QString current) : m_home(std::move(home)), m_current(std::move(current)) {}

private slots:
    void initTestCase() { prepareApplication(); }
    void wholeSession();

private:
    QString m_home;
    QString m_current;
};

void TestNoWrite::wholeSession() {
    QCOMPARE(QDir::homePath(), m_home);
    QCOMPARE(QDir::currentPath(), m_current);

    QList<QByteArray> table;
    for (int i = 1; i <= kCandidateCount; ++i)
        table << moveLine(qUtf8Printable(QStringLiteral("技%1").arg(i)), qPrintable(QString::number(i * 10)));
    WindowFixture f({{"suzu", "鈴", table}, {"nobody", "なし", {}, false}}, "[hit]\r\ncounter=2.00\r\n");

    const QStringList roots{f.folder().path(), m_home, m_current};
    QList<Snapshot> before;
    for (const QString& root : roots) {
        backdate(root);
        before << snapshot(root);
    }
    QVERIFY(before[0].size() == 4); // the folder and its three files

    ModalBoxCatcher catcher;
    f.open();
    f.chooseCharacter(1); // no table: the box
    f.chooseCharacter(0);
    f.setPositions({ModeFixed, ModeCandidates, ModeCandidates, ModeCandidates}, {0});
    choose(f.get<QComboBox>("cmbHit1"), 1);
    f.checkRows({0, 1, 2, 3, 4});

    f.search();
    QStringList lines = f.paneLines();
    QCOMPARE(lines.size(), 1 + 1 + kCandidateCount + 25 + 125 + 2);
    QCOMPARE(lines[1], QStringLiteral(" 技1  = 20"));
    QCOMPARE(lines.last(), QStringLiteral("終了"));

    atFirstProgressReport([&] { QTest::mouseClick(f.button("btnCancel"), Qt::LeftButton); });
    f.search();
    lines = f.paneLines();
    QCOMPARE(lines.last(), QStringLiteral("キャンセルされました"));

    QTest::mouseClick(f.button("btnExit"), Qt::LeftButton);
    QTRY_VERIFY(!f.window().isVisible());
    f.closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    expectOneBox(catcher, QStringLiteral("技表データファイルが見つかりません"), QMessageBox::NoIcon);

    QStringList found;
    for (qsizetype i = 0; i < roots.size(); ++i)
        found << differences(before[i], snapshot(roots[i]));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

int main(int argc, char* argv[]) {
    // A fresh home with no XDG overrides, so that settings or caches written anywhere under it show,
    // and a fresh current directory for anything written by a relative path.
    QTemporaryDir home;
    QTemporaryDir current;
    if (!home.isValid() || !current.isValid())
        qFatal("no temporary directory");
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    if (!QDir::setCurrent(current.path()))
        qFatal("cannot enter %s", qPrintable(current.path()));

    QApplication app(argc, argv);
    TestNoWrite test(home.path(), current.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nowrite.moc"
