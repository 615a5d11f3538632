#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

/// Where a window meant for wanted (its frame included) goes so that it lies within area: moved only as
/// far as that takes, and to the area's top left when it is larger.
QPoint PlaceWithin(const QRect& area, const QRect& wanted);

/// Puts window, a window of its own about to be shown for the first time, beside owner's frame (to its
/// right), made smaller and moved as little as it takes to lie wholly within the free area of owner's
/// screen, its frame included, whatever the scale: never below its minimum size, at the area's top
/// left when even that is larger.
void PlaceBeside(QWidget& window, const QWidget& owner);
