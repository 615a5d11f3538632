#include "app/Glyphs.h"

#include <QImage>
#include <QPixmap>

namespace {

/// A light grey copy that keeps the shape: each pixel's brightness lifted toward white.
QImage greyed(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 3 / 4);
        }
    }
    return image;
}

} // namespace

QIcon GlyphIcon(const QString& resource) {
    const QImage normal(resource);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(greyed(normal)), QIcon::Disabled);
    return icon;
}
