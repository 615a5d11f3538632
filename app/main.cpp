#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/RuntimeFolder.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"

#include "data/DataDirectory.h"
#include "data/NativePath.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <optional>
#include <string>

int main(int argc, char* argv[]) {
    // A write to a closed stdout or stderr then fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (const std::optional<int> exitCode = AnswerInformationRequest(argc, argv))
        return *exitCode;
    const RuntimeFolder runtimeFolder;
    QApplication app(argc, argv);
    SetUpApplication();
    CloseWindowsOnTerminationSignals();

    CommandLine commandLine;
    commandLine.parse(QApplication::arguments());

    const std::string ownDir = zelkomo::ExecutableDirectory(argc > 0 ? argv[0] : "");
    TMainForm mainForm(zelkomo::ChooseDataDirectory(ownDir, zelkomo::XdgDataDirectories()));
    mainForm.show();
    // Opened once the window is up, so that what the set-up tells shows over it.
    if (const QString setup = commandLine.setupFile(); !setup.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, setup] { mainForm.openSetupFile(setup); });
    return QApplication::exec();
}
