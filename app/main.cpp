#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/Unit1.h"

#include "data/DataDirectory.h"
#include "data/NativePath.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <optional>
#include <string>
#include <vector>

namespace {

/// The user's data folder, then the system's: XDG_DATA_HOME, then each of XDG_DATA_DIRS.
std::vector<std::string> dataDirectories() {
    std::vector<std::string> dirs;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dirs.push_back(QFile::encodeName(dir).toStdString());
    return dirs;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> exitCode = AnswerInformationRequest(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    SetUpApplication();

    CommandLine commandLine;
    commandLine.parse(QApplication::arguments());

    const std::string ownDir = zelkomo::ExecutableDirectory(argc > 0 ? argv[0] : "");
    TMainForm mainForm(zelkomo::ChooseDataDirectory(ownDir, dataDirectories()));
    mainForm.show();
    // Opened once the window is up, so that what the set-up tells shows over it.
    if (const QString setup = commandLine.setupFile(); !setup.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, setup] { mainForm.openSetupFile(setup); });
    return QApplication::exec();
}
