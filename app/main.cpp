#include "ApplicationSetup.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication();

    const QString programDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    TMainForm mainForm(QFile::encodeName(programDir).toStdString());
    mainForm.show();
    return QApplication::exec();
}
