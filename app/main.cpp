#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/RuntimeFolder.h"
#include "app/TerminationSignals.h"
#include "app/Unit1.h"

#include "data/DataDirectory.h"
#include "data/NativePath.h"

#include <QApplication>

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

    const std::string ownDir = zelkomo::ExecutableDirectory(argc > 0 ? argv[0] : "");
    TMainForm mainForm(zelkomo::ChooseDataDirectory(ownDir, zelkomo::XdgDataDirectories()));
    mainForm.show();
    return QApplication::exec();
}
