// The program as a process, started as a user's desktop starts it: stdout and stderr into a pipe
// nobody reads, no runtime folder given, ended by a signal. It must live on, leave nothing in the
// temporary folder, and end cleanly when asked.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

/// The environment of this process with changes: a value sets a variable, a null one unsets it.
using EnvironmentChanges = std::map<std::string, const char*>;

/// The program, started in a process of its own with stdout and stderr into output.
class Program {
public:
    Program(const EnvironmentChanges& changes, int output, const char* argument = nullptr) {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value)
                variables[name] = value;
            else
                variables.erase(name);
        }
        std::vector<std::string> texts;
        texts.reserve(variables.size());
        for (const auto& [name, value] : variables) {
            std::string text = name;
            text += '=';
            text += value;
            texts.push_back(std::move(text));
        }
        std::vector<char*> envp;
        envp.reserve(texts.size() + 1);
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        std::string program = ZELKOMO_PROGRAM;
        std::string option = argument ? argument : "";
        char* argv[] = {program.data(), argument ? option.data() : nullptr, nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return m_pid > 0; }
    /// Whether the program has ended; its status is then status().
    bool ended() {
        if (!m_ended && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_ended;
    }
    int status() const { return m_status; }
    void signal(int number) const { ::kill(m_pid, number); }
    /// Waits up to ms for the program to end; false when it has not.
    bool waitForEnd(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!ended() && clock.elapsed() < ms)
            QTest::qSleep(10);
        return ended();
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

/// What a status says, for a failure message.
QByteArray describe(int status) {
    if (WIFSIGNALED(status))
        return "killed by signal " + QByteArray::number(WTERMSIG(status));
    return "exit status " + QByteArray::number(WEXITSTATUS(status));
}

/// A pipe whose reading end is closed: every write to the other end fails.
class ClosedPipe {
public:
    ClosedPipe() {
        if (::pipe(m_ends) == 0)
            ::close(m_ends[0]);
    }
    ~ClosedPipe() { ::close(m_ends[1]); }
    ClosedPipe(const ClosedPipe&) = delete;
    ClosedPipe& operator=(const ClosedPipe&) = delete;
    int writeEnd() const { return m_ends[1]; }

private:
    int m_ends[2] = {-1, -1};
};

/// Time the program is given to start up and show its window.
constexpr int kStartUpMs = 2000;

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void closedOutput();
    void closedOutputForHelp();
    void runtimeFolder_data();
    void runtimeFolder();
    void startWithoutDisplayLeavesNothing();
    void endsOnSignals_data();
    void endsOnSignals();
};

// Qt's own messages (here its debug messages, turned on) go to stderr at start-up; with nobody
// reading it, the program must go on all the same and end cleanly when asked.
void TestProgram::closedOutput() {
    const ClosedPipe pipe;
    const QTemporaryDir temp;
    Program program({{"QT_QPA_PLATFORM", "offscreen"},
                     {"QT_LOGGING_RULES", "*.debug=true"},
                     {"TMPDIR", temp.path().toLocal8Bit().constData()}},
                    pipe.writeEnd());
    QVERIFY(program.started());
    QVERIFY2(!program.waitForEnd(kStartUpMs), describe(program.status()));
    program.signal(SIGTERM);
    QVERIFY(program.waitForEnd(5000));
    QVERIFY2(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0, describe(program.status()));
}

// --help answers before anything else starts; into a pipe nobody reads it fails with its message and
// status, instead of being ended by the write.
void TestProgram::closedOutputForHelp() {
    const ClosedPipe pipe;
    Program program({}, pipe.writeEnd(), "--help");
    QVERIFY(program.started());
    QVERIFY(program.waitForEnd(5000));
    QVERIFY2(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 1, describe(program.status()));
}

void TestProgram::runtimeFolder_data() {
    QTest::addColumn<QString>("given"); // what XDG_RUNTIME_DIR names
    QTest::addColumn<bool>("taken");    // it is a folder Qt takes
    QTest::newRow("XDG_RUNTIME_DIR unset") << QString() << false;
    QTest::newRow("a private folder") << QStringLiteral("private") << true;
    QTest::newRow("a file") << QStringLiteral("file") << false;
    QTest::newRow("a folder of mode 0755") << QStringLiteral("open") << false;
    QTest::newRow("a missing path") << QStringLiteral("missing") << false;
}

// Without a runtime folder Qt takes, the program makes a private one in the temporary folder for its
// run, and removes it when it ends; with one, it makes nothing there. What the variable named stays as
// it was, and a missing path is not made.
void TestProgram::runtimeFolder() {
    QFETCH(QString, given);
    QFETCH(bool, taken);
    const QTemporaryDir temp;
    const QTemporaryDir places;
    QDir(places.path()).mkdir(QStringLiteral("private"));
    QVERIFY(QFile::setPermissions(places.filePath(QStringLiteral("private")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QDir(places.path()).mkdir(QStringLiteral("open"));
    QVERIFY(QFile::setPermissions(places.filePath(QStringLiteral("open")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        QFile file(places.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList placesBefore = QDir(places.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray tempPath = QFile::encodeName(temp.path());
    const QByteArray runtimePath = QFile::encodeName(places.filePath(given));
    const ClosedPipe pipe;
    Program program({{"QT_QPA_PLATFORM", "offscreen"},
                     {"TMPDIR", tempPath.constData()},
                     {"XDG_RUNTIME_DIR", given.isEmpty() ? nullptr : runtimePath.constData()}},
                    pipe.writeEnd());
    QVERIFY(program.started());
    QVERIFY2(!program.waitForEnd(kStartUpMs), describe(program.status()));

    const QFileInfoList made =
        QDir(temp.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (taken) {
        QCOMPARE(made.size(), 0);
    } else {
        QCOMPARE(made.size(), 1);
        QVERIFY2(made[0].fileName().startsWith(QLatin1String("zelkomo-runtime-")),
                 qPrintable(made[0].fileName()));
        QVERIFY(made[0].isDir());
        QCOMPARE(made[0].permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
    program.signal(SIGTERM);
    QVERIFY(program.waitForEnd(5000));
    QVERIFY2(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0, describe(program.status()));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(places.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), placesBefore);
}

// Without a display Qt cannot start the window and aborts the program: the runtime folder made for
// it goes all the same.
void TestProgram::startWithoutDisplayLeavesNothing() {
    const QTemporaryDir temp;
    const QByteArray tempPath = QFile::encodeName(temp.path());
    const ClosedPipe pipe;
    Program program({{"TMPDIR", tempPath.constData()},
                     {"XDG_RUNTIME_DIR", nullptr},
                     {"DISPLAY", nullptr},
                     {"WAYLAND_DISPLAY", nullptr},
                     {"XDG_SESSION_TYPE", nullptr},
                     {"QT_QPA_PLATFORM", nullptr}},
                    pipe.writeEnd());
    QVERIFY(program.started());
    QVERIFY(program.waitForEnd(10000));
    QVERIFY2(!WIFEXITED(program.status()) || WEXITSTATUS(program.status()) != 0, describe(program.status()));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestProgram::endsOnSignals_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A logout or Ctrl+C closes the windows as the close box does: the program ends at once, and cleanly.
void TestProgram::endsOnSignals() {
    QFETCH(int, signal);
    const QTemporaryDir temp;
    const ClosedPipe pipe;
    Program program(
        {{"QT_QPA_PLATFORM", "offscreen"}, {"TMPDIR", QFile::encodeName(temp.path()).constData()}},
        pipe.writeEnd());
    QVERIFY(program.started());
    QVERIFY2(!program.waitForEnd(kStartUpMs), describe(program.status()));
    program.signal(signal);
    QVERIFY2(program.waitForEnd(1000), "still running a second after the signal");
    QVERIFY2(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0, describe(program.status()));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
