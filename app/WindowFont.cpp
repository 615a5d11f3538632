#include "app/WindowFont.h"

#include <QDir>
#include <QFontDatabase>

namespace {

/// The families registered from the program's folder in this session.
QStringList& registeredFamilies() {
    static QStringList families;
    return families;
}

} // namespace

QStringList WindowFontFamilies() {
    return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")};
}

QFont WindowFont() {
    QFont font;
    font.setFamilies(WindowFontFamilies() + registeredFamilies());
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    return font;
}

QString PrepareWindowFont(const QString& programFolder, const QStringList& families) {
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    for (const QString& family : registeredFamilies()) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    const QString file = QDir(programFolder).filePath(QString::fromLatin1(kBundledFontFile));
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return {};
    const QStringList added = QFontDatabase::applicationFontFamilies(id);
    if (added.isEmpty())
        return {};
    for (const QString& family : added) {
        if (!registeredFamilies().contains(family))
            registeredFamilies().push_back(family);
    }
    return added.constFirst();
}
