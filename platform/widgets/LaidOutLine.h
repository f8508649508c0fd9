#pragma once

#include <QFont>
#include <QPointF>
#include <QTextCharFormat>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QGlyphRun;
class QPaintDevice;
class QPainter;
class QTextLayout;
class QTextLine;
struct CharAttributes;

// One line of the results text laid out for drawing. The line reads left to
// right, and each of its fields (place, time, gap, name and bracket field, as
// their writer marked them in the document) is laid out on its own in the
// direction of its first strong character: a right-to-left name reads right
// to left in its own place and moves nothing around it, and the script of a
// name (with the fallback font it needs) never reaches the place or time
// beside it. A line without fields is one left-to-right paragraph.
//
// Colours never split the shaping: a field is shaped as one run in the
// fonts its styles ask for, and its glyphs are coloured as they are drawn,
// so a colour change inside an Arabic word leaves its letters joined. Emoji
// are shaped whole in the emoji face, a skin tone or joiner sequence included.
//
// Positions are the line's characters (code points), counted from its start.
// The shown text has each user-perceived character composed where Unicode can
// (a letter written with a combining accent becomes the letter fonts draw).
class LaidOutLine final {
public:
    struct Format {
        int from = 0;
        int to = 0; // exclusive
        QTextCharFormat format;
    };

    // `fields` are the line's fields, in order (RichEditDocument::Fields,
    // counted from the line's start). `wrapWidth` above 0 breaks the line
    // into rows no wider than that; a field that does not fit on a row's
    // rest starts the next row.
    LaidOutLine(std::u32string_view characters, const QFont& font, QPaintDevice* device,
        const std::vector<Format>& formats, const std::vector<std::pair<int, int>>& fields, double wrapWidth = 0);
    ~LaidOutLine();
    LaidOutLine(const LaidOutLine&) = delete;
    LaidOutLine& operator=(const LaidOutLine&) = delete;

    int Rows() const { return m_rows; }
    // Where each user-perceived character starts, and the line's end.
    const std::vector<int>& Boundaries() const { return m_boundaries; }

    // On the first row: the x of the caret before `column`, and the caret
    // position nearest to `x`.
    double XOf(int column) const;
    int ColumnAt(double x) const;
    // On the first row: the horizontal stretches the characters `from`..`to`
    // are drawn on, left to right; a range that runs across a change of
    // direction can take several apart.
    std::vector<std::pair<double, double>> Spans(int from, int to) const;

    // Told each laid-out line drawn (one for each field on the row), where,
    // and the text it was laid out from (its positions are the line's).
    using Drawn = std::function<void(const QTextLine& line, QPointF at, const QString& text)>;
    // Draws glyphs in the painter's pen; by default DrawGlyphs(..., false).
    using GlyphPainter = std::function<void(QPainter& painter, QPointF at, const QGlyphRun& glyphs)>;
    // Draws a row with its top left at `origin`, every field's baseline
    // `ascent` below it, whatever fallback font a field needed. Characters of
    // `from`..`to` are drawn in `selected` (its foreground; the caller paints
    // the background). `glyphs`, when given, draws each run of glyphs.
    void DrawRow(QPainter& painter, int row, QPointF origin, double ascent, int from = 0, int to = 0,
        const QTextCharFormat& selected = {}, const Drawn& drawn = {}, const GlyphPainter& glyphs = {}) const;

    // Draws a run of glyphs in the pen's colour at `at`: as text of its font,
    // or with `outlines` as filled shapes (no text for a page's text layer),
    // with the lines its font draws under or through them.
    static void DrawGlyphs(QPainter& painter, QPointF at, const QGlyphRun& glyphs, bool outlines);

private:
    struct Part;
    struct Piece {
        std::size_t part = 0;
        int line = 0;
        int row = 0;
        double x = 0;
    };

    const Part& partAt(int column) const;
    const Piece& pieceOf(const Part& part) const;

    std::vector<std::unique_ptr<Part>> m_parts;
    std::vector<Piece> m_pieces;
    std::vector<int> m_boundaries;
    int m_length = 0;
    int m_rows = 1;
};

// How text of these attributes is drawn (colour, styles); the automatic
// colour is `automatic`.
QTextCharFormat CharFormatOf(const CharAttributes& attributes, const QColor& automatic);
