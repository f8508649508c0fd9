#pragma once

#include <QByteArray>
#include <QPointF>
#include <string_view>

class QPainter;
class QRawFont;
class QString;
class QTextLine;
class LaidOutLine;
class QFont;
class QPaintDevice;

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

// The writer takes each glyph's text from its font's character map, which
// holds no shaped glyph: Arabic's joined forms read back as presentation
// forms, an Indic conjunct or a reordered vowel sign as nothing or out of
// order. A line with such a script is therefore drawn as shapes
// (LaidOutLine's outlines), and DrawTextLayer lays its characters over it as
// invisible text: each user-perceived character's own glyphs, unshaped, in
// their logical order, across the place the character is drawn on. Colour
// emoji have no glyph the writer can keep: they stay pictures without text.
bool NeedsTextLayer(std::u32string_view line);
// A colour bitmap face (CBDT or sbix tables): its glyphs are pictures.
bool IsPictureFont(const QRawFont& font);
void DrawTextLayer(QPainter& painter, const QTextLine& line, QPointF at, const QString& text);
// Draws row `row` of a laid-out line on a page (see LaidOutLine::DrawRow),
// with `textLayer` (NeedsTextLayer of its characters) as shapes under the
// text layer, and colour emoji as the pictures they are.
void DrawPageRow(QPainter& painter, const LaidOutLine& line, int row, QPointF origin, double ascent, bool textLayer);

// The band at the top of a printed page: `title` on the left (shortened in
// its middle when long), "Page 2 of 5" on the right, and a rule `ruleGap`
// below them. Leaves the painter as it was.
void PaintPageHeader(QPainter& painter, QPaintDevice& device, const QFont& font, double width, const QString& title,
    int page, int pages, double ruleGap);
