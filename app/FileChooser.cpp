#include "app/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>

namespace {

/// Qt's dialog sizes its side panel by its first place alone, and then cuts off the end of that
/// place's name ("コンピュータ") or of a longer one: the panel is made as wide as its widest place,
/// with room for a scroll bar, and the file list takes the rest.
void fitSidePanel(QFileDialog& dialog) {
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!places || !splitter || splitter->count() != 2 || splitter->widget(0) != places)
        return;
    const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                       places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    // Never more than half of the room, however long a place's name; before the dialog is laid out,
    // the room its parts ask for.
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    const int room = total > 0 ? total : splitter->sizeHint().width();
    const int width = std::min(wanted, room / 2);
    if (sizes.at(0) < width)
        splitter->setSizes({width, std::max(1, room - width)});
}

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
    fitSidePanel(dialog);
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
