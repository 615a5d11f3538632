#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

/// What a file dialog of the program asks for.
struct FileChoice {
    QString caption;
    /// Where the dialog opens; empty: DefaultDialogFolder().
    QString folder;
    /// The name proposed when saving; empty: none.
    QString fileName;
    /// "セットアップ (*.json)" and the like; the first is the one chosen.
    QStringList filters;
    /// Added to a name typed without one when saving; empty: none.
    QString defaultSuffix;
};

/// Where the file dialogs open before the user has chosen a file in the session: the user's Documents
/// folder, or the home folder when there is none. Nothing is made.
QString DefaultDialogFolder();

/// The existing file the user chose to open, or empty when the dialog was cancelled. On Windows the
/// system's dialog; elsewhere, and where Windows has none (the offscreen platform), Qt's own, told to
/// keep nothing: a desktop's dialog may keep a list of recent files.
QString ChooseFileToOpen(QWidget* parent, const FileChoice& choice);
/// The file the user chose to save to, or empty when cancelled; the same dialogs.
QString ChooseFileToSave(QWidget* parent, const FileChoice& choice);

#ifdef _WIN32
/// The system's dialog: the path chosen, empty when cancelled; nullopt when there is no such dialog
/// here, and then the caller shows Qt's. Qt's own file dialog records its history and last folder in
/// the registry, which the system's dialog spares the program.
std::optional<QString> ChooseWithSystemDialog(QWidget* parent, const FileChoice& choice, bool save);
#endif
