#pragma once

/// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in a terminal) close the program's windows as their
/// close boxes do, instead of ending it where it stands: a search stops first, and the program then
/// ends the usual way, its runtime folder removed. Needs the application made.
void CloseWindowsOnTerminationSignals();
