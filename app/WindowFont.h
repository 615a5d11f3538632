#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <string>

/// The font of the program's windows: a fixed-pitch Japanese font, 12 pixels high, so that the byte
/// columns of the move lines line up and digits keep one width.
QFont WindowFont();

/// The families the window asks for, best first: MS Gothic, the look the window is laid out for (by
/// its Japanese name, and by its English one as a Windows of another language names it), then IPA
/// Gothic. In both a half-width character is exactly half as wide as a full-width one, which the
/// columns of the fixed-pitch lists need; a proportional Japanese font such as Meiryo or Yu Gothic
/// would break them.
QStringList WindowFontFamilies();

/// The folder the packages carry IPA Gothic in, beside the program, and the font's file there.
inline constexpr char kBundledFontFile[] = "fonts/ipag.ttf";

/// Makes sure the window has one of its fonts. When the system has none of families, registers for
/// this session the IPA Gothic of kBundledFontFile under programFolder (nothing is installed), and
/// WindowFont() asks for it too. The folder is a path as the core's file helpers take it (bytes; on
/// Windows UTF-8), read through them, so that a folder of any name and depth is found. Returns the family the
/// window then takes: the first of families the system has, or the one registered; empty when there is none
/// (a folder without the font, a file that is no font), and then Qt takes what it finds.
QString PrepareWindowFont(const std::string& programFolder,
                          const QStringList& families = WindowFontFamilies());
