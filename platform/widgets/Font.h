#pragma once

#include "platform/core/Colors.h"
#include "platform/core/FontTypes.h"

#include <QFont>
#include <string>

// A font as the stored layouts describe it. Height in pixels: negative is
// the character height (what Qt calls the pixel size), positive the cell
// height, taken as the pixel size too since the difference is the font's
// internal leading and fontconfig substitutes the face anyway.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style;
    TFontPitch Pitch = TFontPitch::fpDefault;
    int Charset = DEFAULT_CHARSET;

    QFont ToQFont() const;
    // The font's text height (ascent plus descent) on the screen.
    int TextHeight() const;
    // The same, read from the face Qt has loaded for `sameFaceFont` (this font
    // at another size) by resizing a copy of it: every font Qt loads has
    // fontconfig match it anew, which costs more than the rest of its loading.
    int TextHeightFromFaceOf(const QFont& sameFaceFont) const;
};
