#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

inline constexpr QSize kGlyphSize(16, 16);

/// The glyph of a tool button from a PNG resource of kGlyphSize: the drawing as the normal image and
/// a greyed copy of it for the disabled state.
QIcon GlyphIcon(const QString& resource);
