#pragma once

#include <QString>

#include <string_view>

/// Shift-JIS bytes decoded for display; bytes that do not decode show as U+FFFD.
QString FromShiftJis(std::string_view bytes);
