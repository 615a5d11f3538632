#pragma once

/// The application title: the window caption and the caption of every box.
inline constexpr char kApplicationTitle[] = "Zelkomo";

/// The reverse-DNS id of the desktop entry, the AppStream metadata and the icon.
inline constexpr char kDesktopFileName[] = "org.zelkomo.Zelkomo";

#include "data/NativePath.h"

#include <QString>

#include <string>

/// The folder of Qt's translations the program loads qtbase_ja.qm from: Qt's own (the system's), or
/// on Windows "translations" in the program's folder, where the Windows package puts it.
QString QtTranslationsFolder();

/// What the program sets on the application before it makes its window: the title "Zelkomo", the
/// desktop entry's id, Qt's own texts in Japanese, the classic Windows look of the controls, the
/// window's font (registered from the program's folder when the system has none), and no settings file
/// for Qt's own dialogs. programFolder is the program's folder as the core finds it. The tests call
/// it too, so they see the program's window.
void PrepareApplication(const std::string& programFolder = zelkomo::ExecutableDirectory());
