#include "app/Application.h"
#include "app/CommandLine.h"
#ifndef _WIN32
#include "app/RuntimeFolder.h"
#include "app/TerminationSignals.h"
#endif
#include "app/Unit1.h"

#include "data/DataDirectory.h"
#include "data/NativePath.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <optional>
#include <string>

int main(int argc, char* argv[]) {
#ifndef _WIN32
    // A write to a closed stdout or stderr then fails instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (const std::optional<int> exitCode = AnswerInformationRequest(argc, argv))
        return *exitCode;
#ifndef _WIN32
    // Qt on Windows keeps no runtime folder, and no signal ends a program of the window there.
    const RuntimeFolder runtimeFolder;
#endif
    QApplication app(argc, argv);
    const std::string ownDir = zelkomo::ExecutableDirectory(argc > 0 ? argv[0] : "");
    PrepareApplication(ownDir);
#ifndef _WIN32
    CloseWindowsOnTerminationSignals();
#endif

    CommandLine commandLine;
    commandLine.parse(QApplication::arguments());

    TMainForm mainForm(zelkomo::ChooseDataDirectory(ownDir, zelkomo::UserDataDirectories()));
    mainForm.show();
    // Opened once the window is up, so that what the set-up tells shows over it.
    if (std::string setup = commandLine.nativeSetupFile(argc, argv); !setup.empty())
        QTimer::singleShot(0, &mainForm,
                           [&mainForm, setup = std::move(setup)] { mainForm.openSetupFile(setup); });
    return QApplication::exec();
}
