#include "app/WindowPlace.h"

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

/// The frame the owner has, the same system's title bar and borders as the window will have; about
/// this much before the owner has been shown.
QMargins frameOf(const QWidget& owner) {
    if (!owner.isVisible())
        return {4, 30, 4, 4};
    const QRect frame = owner.frameGeometry();
    const QRect inside = owner.geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

} // namespace

QPoint PlaceWithin(const QRect& area, const QRect& wanted) {
    QRect placed = wanted;
    placed.moveLeft(std::max(area.left(), std::min(wanted.left(), area.right() + 1 - wanted.width())));
    placed.moveTop(std::max(area.top(), std::min(wanted.top(), area.bottom() + 1 - wanted.height())));
    return placed.topLeft();
}

void PlaceBeside(QWidget& window, const QWidget& owner) {
    const QScreen* screen = owner.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(owner);
    const QSize room = area.size().shrunkBy(frame);
    const QSize size = window.size().boundedTo(room).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
    const QPoint wanted = owner.frameGeometry().topRight() + QPoint(8, 0);
    window.move(PlaceWithin(area, QRect(wanted, size.grownBy(frame))));
}
