#pragma once

class QWidget;

/// Puts window, a window of its own about to be shown for the first time, beside owner's frame (to its
/// right), made smaller and moved as little as it takes to lie wholly within the free area of owner's
/// screen, its frame included, whatever the scale: never below its minimum size, at the area's top
/// left when even that is larger.
void PlaceBeside(QWidget& window, const QWidget& owner);
