#pragma once

#include <QString>

#include <string_view>

/// Whether line, Shift-JIS bytes, shown as the lists show it, begins with text: what a list's
/// keyboard search asks of every item. Most lines are told apart by their first character, found in a
/// table of every one- and two-byte code; only those that begin like text are decoded, and only as
/// far as text goes. text is at most kLongestLineSearch characters.
bool LineStartsWith(std::string_view line, const QString& text, Qt::CaseSensitivity cs);

/// The longest text LineStartsWith takes: the lists show a line's first 256 bytes, at least 128
/// characters.
inline constexpr qsizetype kLongestLineSearch = 64;
