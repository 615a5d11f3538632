#include "app/WindowFont.h"

#include <QStringList>

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(12);
    return font;
}
