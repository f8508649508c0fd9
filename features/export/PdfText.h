#pragma once

#include <QByteArray>

class QString;

// The text a PDF reader takes from the pages Qt's PDF writer makes.
//
// The writer tells a reader which character each glyph stands for by
// looking the glyph up in its font, lowest code first. A font that draws a
// CJK ideograph and the radical of the same shape (U+2F00 onwards) with one
// glyph makes 山 read back as the radical ⼭; the pages show names, never
// radicals, so the ideograph is given back instead. The maps are rewritten
// in place, each code as long as before, so the file stays valid.
void MendPdfTextMaps(QByteArray& pdf);
// The same for a PDF file written by a printer; false when it could not be
// read or written back.
bool MendPdfTextMaps(const QString& path);
