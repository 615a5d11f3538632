#pragma once

#include "app/run/SearchRun.h"

#include <QStringList>

/// The lines that close a run in the pane, a blank line and the closing line: how it ended, and for
/// a set-up past the store or a pane that overflowed, what of its lines the pane and the ranking
/// hold. shownLines: the combo lines in the pane.
QStringList ClosingLines(const SearchRun::Outcome& outcome, int shownLines, bool paneOverflowed);
