#pragma once

class QComboBox;

/// Keeps the mouse wheel from changing box while it has no keyboard focus: the wheel then neither
/// focuses it nor picks another item, and goes to what holds the box instead. A user scrolling past
/// the rows changes nothing; a box the user has clicked or tabbed to still takes the wheel.
void GuardWheel(QComboBox* box);
