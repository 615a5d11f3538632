#pragma once

#include <QList>

class QWidget;

/// F6 moves the focus of window to its next pane, Shift+F6 to the one before, round the list: back
/// to the control that last had the focus there, or else its first control that takes it. A pane of
/// buttons that Tab skips (a tool bar) is reached this way too, and Left and Right then move along
/// its buttons, Space or Return pressing one.
void CyclePanes(QWidget* window, const QList<QWidget*>& panes);
