#include "app/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString chooseWithQt(QWidget* parent, const FileChoice& choice, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, choice.caption);
    dialog.setAcceptMode(mode);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(choice.filters);
    if (!choice.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(choice.defaultSuffix);
    dialog.setDirectory(choice.folder.isEmpty() ? DefaultDialogFolder() : choice.folder);
    if (!choice.fileName.isEmpty())
        dialog.selectFile(choice.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString choose(QWidget* parent, const FileChoice& choice, QFileDialog::AcceptMode mode) {
#ifdef _WIN32
    if (const std::optional<QString> chosen =
            ChooseWithSystemDialog(parent, choice, mode == QFileDialog::AcceptSave))
        return *chosen;
#endif
    return chooseWithQt(parent, choice, mode);
}

} // namespace

QString DefaultDialogFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString ChooseFileToOpen(QWidget* parent, const FileChoice& choice) {
    return choose(parent, choice, QFileDialog::AcceptOpen);
}

QString ChooseFileToSave(QWidget* parent, const FileChoice& choice) {
    return choose(parent, choice, QFileDialog::AcceptSave);
}
