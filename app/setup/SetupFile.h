#pragma once

#include "app/setup/Setup.h"

#include "data/MoveData.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

/// The version of the set-up files this program writes; it reads those up to it.
inline constexpr int kSetupVersion = 1;
/// Bytes a set-up file takes for each candidate beyond the bytes of its name: the indent, the
/// quotes, the comma and the line break.
inline constexpr std::size_t kSetupCandidateBytes = 12;
/// Bytes a set-up takes for a byte of a name at most: a control byte is written "\u00XX".
inline constexpr std::size_t kSetupNameByteBytes = 6;
/// Bytes a set-up file may hold: as many as the largest the program writes, every line of a table at
/// its limits (kDataLineLimit lines in kDataFileLimit bytes) a candidate, and room for the rest. A
/// name takes at least one byte of the table more than its own (its line break), so the candidates
/// take at most kSetupNameByteBytes for each byte of the table and kSetupCandidateBytes for each line.
/// Rounded up to whole MiB.
inline constexpr std::size_t kSetupFileLimit =
    (kSetupNameByteBytes * zelkomo::kDataFileLimit + kSetupCandidateBytes * zelkomo::kDataLineLimit +
     (64 << 10) + (std::size_t(1) << 20) - 1) /
    (std::size_t(1) << 20) * (std::size_t(1) << 20);

/// A set-up as UTF-8 JSON: {"format": "zelkomo-setup", "version": 1, "character", "positions" (nine
/// of {"mode", "move"}), "candidates", "hitState", and "rates" and "method" where they differ}.
QByteArray SetupToJson(const WindowSetup& setup);
/// The set-up in json, or what keeps it from being one (empty when it is).
QString SetupFromJson(const QByteArray& json, WindowSetup& setup);

/// Writes a set-up to path through QSaveFile, so that a failed write leaves the file as it was.
/// Returns what went wrong, or an empty text.
QString WriteSetupFile(const QString& path, const WindowSetup& setup);
/// Reads the set-up file at path into setup. Returns what went wrong, or an empty text.
QString ReadSetupFile(const QString& path, WindowSetup& setup);
/// The same for a path of this machine's bytes (UTF-8 on Windows, opened by its wide name), such as
/// a file named on the command line in Shift-JIS.
QString ReadSetupFile(const std::string& nativePath, WindowSetup& setup);

/// A path as the core's file functions take it: its UTF-8 on Windows, the file system's bytes elsewhere.
std::string NativeFilePath(const QString& path);
/// Such a path as Qt names files, to be shown or handed to a dialog; bytes that decode as nothing
/// show as U+FFFD.
QString FilePathText(const std::string& nativePath);
