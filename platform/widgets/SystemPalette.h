#pragma once

#include "platform/core/Colors.h"

#include <QColor>

class QPalette;

// Fills the system colour table from a widget palette, so that system colour
// values (clWindow, clHighlight, ...) resolve to what the desktop shows today.
void SyncSystemColors(const QPalette& palette);

// The system colours as `palette` shows them.
TColorScheme SchemeFromPalette(const QPalette& palette);

// Qt's standard light palette (the Fusion style's), whatever the desktop's
// theme, and the system colours it gives. The results view takes its system
// colours from it: a file's colours are absolute, chosen for a light page,
// and would be unreadable on a dark desktop's window colour.
const QPalette& StandardLightPalette();
const TColorScheme& StandardLightColors();

// A colour value as a QColor: system colours through today's table (or
// through `scheme`); an RGB value as 0x00BBGGRR. Values above 24 bits (the
// colour wheel steps past white into them) are shown by their low 24 bits;
// the value itself is kept by whoever holds it.
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const TColorScheme& scheme);

// The 0x00BBGGRR value of a QColor.
TColor QColorToRGB(const QColor& color);
