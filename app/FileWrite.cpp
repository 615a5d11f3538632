#include "app/FileWrite.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

QString WriteFailureText(int error) {
    if (error == 0)
        return {};
    // The one the user is most likely to meet, in the window's language whatever the system's.
    if (error == ENOSPC)
        return QStringLiteral("デバイスに空き領域がありません");
    char text[256];
#ifdef _WIN32
    if (strerror_s(text, sizeof text, error) != 0)
        return QString::number(error);
    return QString::fromLocal8Bit(text);
#else
    return QString::fromLocal8Bit(strerror_r(error, text, sizeof text));
#endif
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Why a write failed, as the system said it: read at once, since discarding the file may set
    // another error. The last bytes are written out by flush, not by commit, which would put a
    // file cut short in place of the old one.
    errno = 0;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        const QString cause = WriteFailureText(errno);
        QString reported = cause.isEmpty() ? file.errorString() : cause;
        file.cancelWriting();
        return reported;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
