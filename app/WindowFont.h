#pragma once

#include <QFont>

/// The font of the program's windows: a fixed-pitch Japanese font, 12 pixels high, so that the byte
/// columns of the move lines line up and digits keep one width.
QFont WindowFont();
