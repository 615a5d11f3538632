#include "ApplicationSetup.h"
#include "Unit1.h"

#include "data/Unitini.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication();

    const QByteArray programPath = QFile::encodeName(QCoreApplication::applicationFilePath());
    TMainForm mainForm(zelkomo::DirectoryOf(programPath.toStdString()));
    mainForm.show();
    return QApplication::exec();
}
