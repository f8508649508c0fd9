#include "platform/widgets/LaidOutLine.h"

#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/EmojiFace.h"
#include "platform/widgets/SystemPalette.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// The horizontal stretches the glyphs of `from`..`from + length` (units of
// the line's text) cover, merged where they touch, left to right.
std::vector<std::pair<double, double>> glyphStretches(const QTextLine& line, int from, int length)
{
    std::vector<std::pair<double, double>> stretches;
    if (length <= 0)
        return stretches;
    // Each run holds only the glyphs of the range, and its box spans their
    // advances as the layout placed them.
    // A lone space at a change of direction may be boxed outside the line:
    // it is kept to the line.
    const double end = line.naturalTextWidth();
    for (const QGlyphRun& run : line.glyphRuns(from, length)) {
        const QRectF box = run.boundingRect();
        const double left = std::clamp(box.left(), 0.0, end);
        const double right = std::clamp(box.right(), left, end);
        if (right > left)
            stretches.emplace_back(left, right);
    }
    std::sort(stretches.begin(), stretches.end());
    std::vector<std::pair<double, double>> merged;
    // Advances and positions round apart by less than a pixel.
    constexpr double kTouching = 0.75;
    for (const auto& [a, b] : stretches) {
        if (!merged.empty() && a <= merged.back().second + kTouching)
            merged.back().second = std::max(merged.back().second, b);
        else
            merged.emplace_back(a, std::max(a, b));
    }
    return merged;
}

} // namespace

struct LaidOutLine::Part {
    int from = 0;
    int to = 0; // exclusive
    std::unique_ptr<QTextLayout> layout;
    // The layout's cursor position before each character of the part and
    // at its end; the characters of a composed cluster share the position
    // of its start.
    std::vector<int> units;
    // The colours of the part's text, in layout positions, in order; the
    // painter's pen draws what none covers.
    struct Paint {
        int from = 0;
        int to = 0;
        QBrush brush;
    };
    std::vector<Paint> paints;

    int unitOf(int column) const { return units[static_cast<std::size_t>(std::clamp(column, from, to) - from)]; }

    int columnOf(int unit) const
    {
        // The first character at or after the position: a unit inside a
        // character (the second half of a pair) belongs to the one it is in.
        const auto it = std::upper_bound(units.begin(), units.end(), unit);
        auto at = it == units.begin() ? it : it - 1;
        while (at != units.begin() && *(at - 1) == *at)
            --at;
        return from + static_cast<int>(at - units.begin());
    }
};

LaidOutLine::LaidOutLine(std::u32string_view characters, const QFont& font, QPaintDevice* device,
    const std::vector<Format>& formats, const std::vector<std::pair<int, int>>& fields, double wrapWidth)
    : m_boundaries(GraphemeBoundaries(characters))
    , m_length(static_cast<int>(characters.size()))
{
    // The fields and what separates them, split only between whole
    // user-perceived characters; a line without fields is one part.
    struct Span {
        int from;
        int to;
        bool field;
    };
    std::vector<Span> spans;
    {
        // The edge of the character a column falls in: its start, or its end.
        auto snap = [&](int column, bool up) {
            column = std::clamp(column, 0, m_length);
            return up ? *std::lower_bound(m_boundaries.begin(), m_boundaries.end(), column)
                      : *(std::upper_bound(m_boundaries.begin(), m_boundaries.end(), column) - 1);
        };
        int at = 0;
        for (const auto& [first, last] : fields) {
            const int from = std::max(snap(first, false), at);
            const int to = std::max(snap(last, true), from);
            if (from >= to)
                continue;
            if (from > at)
                spans.push_back({at, from, false});
            spans.push_back({from, to, true});
            at = to;
        }
        if (m_length > at || spans.empty())
            spans.push_back({at, m_length, false});
    }

    std::size_t boundary = 0;
    for (const Span& span : spans) {
        const int from = span.from;
        const int to = span.to;
        auto part = std::make_unique<Part>();
        part->from = from;
        part->to = to;
        part->units.reserve(static_cast<std::size_t>(to - from) + 1);
        QString text;
        text.reserve(to - from);
        QList<QTextLayout::FormatRange> ranges;
        while (boundary + 1 < m_boundaries.size() && m_boundaries[boundary] < to) {
            const int start = m_boundaries[boundary];
            const int end = m_boundaries[++boundary];
            const std::u32string_view cluster
                = characters.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
            const int unit = static_cast<int>(text.size());
            if (cluster.size() == 1) {
                part->units.push_back(unit);
                text.append(ToQString(cluster));
            } else {
                // Composed, a letter and its accent are one character the
                // font draws as a whole, never an accent placed by another font.
                text.append(ToQString(Composed(cluster)));
                part->units.insert(part->units.end(), cluster.size(), unit);
            }
            if (!EmojiFamily().isEmpty() && IsEmojiCluster(cluster)) {
                QTextCharFormat emoji;
                emoji.setFontFamilies({EmojiFamily()});
                if (!ranges.isEmpty() && ranges.back().format == emoji
                    && ranges.back().start + ranges.back().length == unit)
                    ranges.back().length = static_cast<int>(text.size()) - ranges.back().start;
                else
                    ranges.append({unit, static_cast<int>(text.size()) - unit, emoji});
            }
        }
        part->units.push_back(static_cast<int>(text.size()));

        part->layout = std::make_unique<QTextLayout>(text, font, device);
        for (const Format& format : formats) {
            const int first = std::max(format.from, from);
            const int last = std::min(format.to, to);
            if (first >= last)
                continue;
            const int unit = part->unitOf(first);
            const int length = part->unitOf(last) - unit;
            QTextCharFormat shaping = format.format;
            if (shaping.hasProperty(QTextFormat::ForegroundBrush)) {
                part->paints.push_back({unit, unit + length, shaping.foreground()});
                shaping.clearForeground();
            }
            if (!shaping.properties().isEmpty())
                ranges.append({unit, length, shaping});
        }
        part->layout->setFormats(ranges);
        QTextOption option;
        option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // A field takes its direction from its first strong character (an
        // isolate of its own); a part always starts at its left edge.
        option.setTextDirection(span.field ? Qt::LayoutDirectionAuto : Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        part->layout->setTextOption(option);
        part->layout->setCacheEnabled(true);
        part->layout->beginLayout();
        for (QTextLine line = part->layout->createLine(); line.isValid(); line = part->layout->createLine()) {
            if (wrapWidth > 0)
                line.setLineWidth(wrapWidth);
            line.setPosition(QPointF(0, 0));
        }
        part->layout->endLayout();
        m_parts.push_back(std::move(part));
    }

    // The parts side by side, left to right; wrapped, a part that does not
    // fit on the rest of a row starts the next one.
    int row = 0;
    double x = 0;
    for (std::size_t p = 0; p < m_parts.size(); ++p) {
        const QTextLayout& layout = *m_parts[p]->layout;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const double advance = line.horizontalAdvance();
            if (wrapWidth > 0 && x > 0 && (i > 0 || x + line.naturalTextWidth() > wrapWidth)) {
                ++row;
                x = 0;
            }
            m_pieces.push_back({p, i, row, x});
            x += advance;
        }
    }
    m_rows = row + 1;
}

LaidOutLine::~LaidOutLine() = default;

const LaidOutLine::Part& LaidOutLine::partAt(int column) const
{
    // A position between two parts is the start of the second.
    const auto it = std::upper_bound(m_parts.begin(), m_parts.end(), column,
        [](int pos, const std::unique_ptr<Part>& part) { return pos < part->from; });
    return **(it == m_parts.begin() ? it : it - 1);
}

const LaidOutLine::Piece& LaidOutLine::pieceOf(const Part& part) const
{
    const auto index = static_cast<std::size_t>(std::find_if(m_parts.begin(), m_parts.end(), [&](const auto& p) {
        return p.get() == &part;
    }) - m_parts.begin());
    return *std::find_if(m_pieces.begin(), m_pieces.end(), [&](const Piece& piece) { return piece.part == index; });
}

double LaidOutLine::XOf(int column) const
{
    const Part& part = partAt(std::clamp(column, 0, m_length));
    return pieceOf(part).x + part.layout->lineAt(0).cursorToX(part.unitOf(column));
}

int LaidOutLine::ColumnAt(double x) const
{
    // The piece of the first row under x, or the nearest one at either end.
    const Piece* under = &m_pieces.front();
    for (const Piece& piece : m_pieces) {
        if (piece.row != 0 || piece.x > x)
            break;
        under = &piece;
    }
    const Part& part = *m_parts[under->part];
    const QTextLine line = part.layout->lineAt(under->line);
    return part.columnOf(line.xToCursor(x - under->x, QTextLine::CursorBetweenCharacters));
}

std::vector<std::pair<double, double>> LaidOutLine::Spans(int from, int to) const
{
    // Where the glyphs are, not where the ends of the range are: across a
    // change of direction the range's characters lie apart.
    std::vector<std::pair<double, double>> spans;
    for (const Piece& piece : m_pieces) {
        const Part& part = *m_parts[piece.part];
        if (piece.row != 0 || part.to <= from || part.from >= to)
            continue;
        const QTextLine line = part.layout->lineAt(piece.line);
        const int first = part.unitOf(std::max(from, part.from));
        for (const auto& [a, b] : glyphStretches(line, first, part.unitOf(std::min(to, part.to)) - first))
            spans.emplace_back(piece.x + a, piece.x + b);
    }
    return spans;
}

void LaidOutLine::DrawGlyphs(QPainter& painter, QPointF at, const QGlyphRun& run, bool outlines)
{
    // The lines a font draws under or through its glyphs are drawn here, the
    // same either way, under exactly the run's glyphs.
    const QRawFont font = run.rawFont();
    const QList<QPointF> positions = run.positions();
    const QBrush brush = painter.pen().brush();
    if (outlines) {
        const QList<quint32> glyphs = run.glyphIndexes();
        QPainterPath shapes;
        shapes.setFillRule(Qt::WindingFill);
        for (qsizetype k = 0; k < glyphs.size(); ++k)
            shapes.addPath(font.pathForGlyph(glyphs[k]).translated(at + positions[k]));
        painter.fillPath(shapes, brush);
    } else {
        QGlyphRun plain = run;
        plain.setUnderline(false);
        plain.setStrikeOut(false);
        plain.setOverline(false);
        painter.drawGlyphRun(at, plain);
    }
    if (!(run.underline() || run.strikeOut() || run.overline()) || positions.isEmpty())
        return;
    const QRectF box = run.boundingRect().translated(at);
    const double baseline = at.y() + positions.front().y();
    const double thickness = std::max(1.0, std::round(font.lineThickness()));
    auto line = [&](double y) { painter.fillRect(QRectF(box.left(), std::round(y), box.width(), thickness), brush); };
    if (run.underline())
        line(baseline + std::max(1.0, font.underlinePosition()));
    if (run.strikeOut())
        line(baseline - font.xHeight() / 2);
    if (run.overline())
        line(baseline - font.ascent());
}

void LaidOutLine::DrawRow(QPainter& painter, int row, QPointF origin, double ascent, int from, int to,
    const QTextCharFormat& selected, const Drawn& drawn, const GlyphPainter& glyphs) const
{
    const QPen pen = painter.pen();
    for (const Piece& piece : m_pieces) {
        if (piece.row != row)
            continue;
        const Part& part = *m_parts[piece.part];
        const QTextLine line = part.layout->lineAt(piece.line);
        const QPointF at(origin.x() + piece.x - line.x(), origin.y() + ascent - line.ascent() - line.y());
        // The line's glyphs, shaped once, drawn a colour at a time.
        const int lineFrom = line.textStart();
        const int lineTo = lineFrom + line.textLength();
        const int selectedFrom = from < to ? std::clamp(part.unitOf(from), lineFrom, lineTo) : lineTo;
        const int selectedTo = from < to ? std::clamp(part.unitOf(to), lineFrom, lineTo) : lineTo;
        auto draw = [&](int a, int b, const QBrush* brush) {
            if (a >= b)
                return;
            painter.setPen(brush ? QPen(*brush, 0) : pen);
            for (const QGlyphRun& run : line.glyphRuns(a, b - a)) {
                if (glyphs)
                    glyphs(painter, at, run);
                else
                    DrawGlyphs(painter, at, run, false);
            }
        };
        // Outside the selection each stretch in its own colour (the pen's
        // where none is given), inside it in the selection's.
        auto drawUnselected = [&](int a, int b, const QBrush* brush) {
            draw(a, std::min(b, selectedFrom), brush);
            draw(std::max(a, selectedTo), b, brush);
        };
        int done = lineFrom;
        for (const Part::Paint& paint : part.paints) {
            const int a = std::max(paint.from, lineFrom);
            const int b = std::min(paint.to, lineTo);
            if (a >= b)
                continue;
            drawUnselected(done, a, nullptr);
            drawUnselected(a, b, &paint.brush);
            done = b;
        }
        drawUnselected(done, lineTo, nullptr);
        if (selectedFrom < selectedTo) {
            const QBrush brush = selected.foreground();
            draw(selectedFrom, selectedTo, selected.hasProperty(QTextFormat::ForegroundBrush) ? &brush : nullptr);
        }
        if (drawn)
            drawn(line, at, part.layout->text());
    }
    painter.setPen(pen);
}

QTextCharFormat CharFormatOf(const CharAttributes& attributes, const QColor& automatic)
{
    QTextCharFormat format;
    // A colour above 24 bits shows by its low 24 bits, like the background.
    format.setForeground(attributes.autoColor ? automatic : ColorToQColor(attributes.color));
    if (attributes.style.Contains(TFontStyle::fsBold))
        format.setFontWeight(QFont::Bold);
    if (attributes.style.Contains(TFontStyle::fsItalic))
        format.setFontItalic(true);
    if (attributes.style.Contains(TFontStyle::fsUnderline))
        format.setFontUnderline(true);
    if (attributes.style.Contains(TFontStyle::fsStrikeOut))
        format.setFontStrikeOut(true);
    return format;
}
