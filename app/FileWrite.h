#pragma once

#include <QByteArray>
#include <QString>

/// What the system says of a write that failed with error (an errno value), in the user's language
/// where the system has one; a full disk in Japanese. Empty for 0.
QString WriteFailureText(int error);

/// Writes bytes to path as a new file beside it, written out and checked, then put in the place of
/// what was there (QSaveFile), so that a failed write leaves the old file as it was and no new one.
/// Returns why it failed, in the system's words, or an empty text.
QString WriteWholeFile(const QString& path, const QByteArray& bytes);
