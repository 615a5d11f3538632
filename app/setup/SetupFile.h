#pragma once

#include "app/setup/Setup.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

/// The version of the set-up files this program writes; it reads those up to it.
inline constexpr int kSetupVersion = 1;
/// Bytes a set-up file may hold: one with every candidate of a full table is some ten kilobytes.
inline constexpr std::size_t kSetupFileLimit = std::size_t(1) << 20;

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
