#include "app/WindowFont.h"

#include "data/FileRead.h"
#include "data/Unitini.h"

#include <QByteArray>
#include <QFontDatabase>

namespace {

/// More than any font the packages carry: IPA Gothic is 6 MB.
constexpr std::size_t kFontFileLimit = std::size_t(64) << 20;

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

QString PrepareWindowFont(const std::string& programFolder, const QStringList& families) {
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    for (const QString& family : registeredFamilies()) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    std::string bytes;
    if (zelkomo::ReadFileBounded(zelkomo::JoinPath(programFolder, kBundledFontFile), kFontFileLimit, bytes) !=
        zelkomo::ReadResult::Read)
        return {};
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(bytes));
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
