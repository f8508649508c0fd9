#pragma once

#include "platform/core/Colors.h"

#include <QColor>

class QPalette;

// Fills the system colour table from a widget palette, so that system colour
// values (clWindow, clHighlight, ...) resolve to what the desktop shows today.
void SyncSystemColors(const QPalette& palette);

// A colour value as a QColor: system colours through today's table; an RGB
// value as 0x00BBGGRR. Values above 24 bits (the colour wheel steps past
// white into them) are shown by their low 24 bits; the value itself is kept
// by whoever holds it.
QColor ColorToQColor(TColor color);

// The 0x00BBGGRR value of a QColor.
TColor QColorToRGB(const QColor& color);
