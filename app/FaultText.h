#pragma once

#include "data/TableCheck.h"

#include <QString>

/// What the user is told of a fault of a line, in one short phrase (a list's tooltip, the table of
/// the check) or in full sentences with what to do about it.
QString FaultSummary(const zelkomo::LineProblem& problem, zelkomo::LineFault fault);
QString FaultExplanation(const zelkomo::LineProblem& problem, zelkomo::LineFault fault);

/// Every fault of a line in short phrases, one a line: the tooltip of its item in a list.
QString ProblemToolTip(const zelkomo::LineProblem& problem);

/// "kaede.txt の 3 行は検索に使えません": the file and how many of its lines are marked, and what is
/// wrong with the file as a whole.
QString UnusableLinesText(const zelkomo::TableCheck& check);
