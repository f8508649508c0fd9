#include "platform/widgets/LaidOutLine.h"

#include "platform/core/Unicode.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

// The results lines put three spaces between their fields.
constexpr int kSeparatorSpaces = 3;

} // namespace

struct LaidOutLine::Part {
    int from = 0;
    int to = 0; // exclusive
    std::unique_ptr<QTextLayout> layout;
    // The layout's cursor position before each character of the part and
    // at its end; the characters of a composed cluster share the position
    // of its start.
    std::vector<int> units;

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
    const std::vector<Format>& formats, double wrapWidth)
    : m_boundaries(GraphemeBoundaries(characters))
    , m_length(static_cast<int>(characters.size()))
{
    // Fields and the runs of spaces between them, split only between whole
    // user-perceived characters.
    std::vector<std::pair<int, int>> spans; // the parts' ends
    {
        int partStart = 0;
        int spaces = 0; // the run of lone spaces ending at the cluster looked at
        int runStart = 0;
        for (std::size_t k = 0; k + 1 < m_boundaries.size(); ++k) {
            const int at = m_boundaries[k];
            const bool space = m_boundaries[k + 1] - at == 1 && characters[static_cast<std::size_t>(at)] == U' ';
            if (space) {
                if (spaces++ == 0)
                    runStart = at;
                continue;
            }
            if (spaces >= kSeparatorSpaces) {
                if (runStart > partStart)
                    spans.emplace_back(partStart, runStart);
                spans.emplace_back(runStart, at);
                partStart = at;
            }
            spaces = 0;
        }
        if (spaces >= kSeparatorSpaces && runStart > partStart) {
            spans.emplace_back(partStart, runStart);
            partStart = runStart;
        }
        if (m_length > partStart || spans.empty())
            spans.emplace_back(partStart, m_length);
    }

    std::size_t boundary = 0;
    for (const auto& [from, to] : spans) {
        auto part = std::make_unique<Part>();
        part->from = from;
        part->to = to;
        part->units.reserve(static_cast<std::size_t>(to - from) + 1);
        QString text;
        text.reserve(to - from);
        while (boundary + 1 < m_boundaries.size() && m_boundaries[boundary] < to) {
            const int start = m_boundaries[boundary];
            const int end = m_boundaries[++boundary];
            const std::u32string_view cluster
                = characters.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
            const int unit = static_cast<int>(text.size());
            if (cluster.size() == 1) {
                part->units.push_back(unit);
                text.append(ToQString(cluster));
                continue;
            }
            // Composed, a letter and its accent are one character the font
            // draws as a whole, never an accent placed by another font.
            text.append(ToQString(Composed(cluster)));
            part->units.insert(part->units.end(), cluster.size(), unit);
        }
        part->units.push_back(static_cast<int>(text.size()));

        part->layout = std::make_unique<QTextLayout>(text, font, device);
        QList<QTextLayout::FormatRange> ranges;
        for (const Format& format : formats) {
            const int first = std::max(format.from, from);
            const int last = std::min(format.to, to);
            if (first >= last)
                continue;
            const int unit = part->unitOf(first);
            ranges.append({unit, part->unitOf(last) - unit, format.format});
        }
        part->layout->setFormats(ranges);
        QTextOption option;
        option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // Each part takes its direction from its first strong character (an
        // isolate of its own); it always starts at its left edge.
        option.setTextDirection(Qt::LayoutDirectionAuto);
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
    std::vector<std::pair<double, double>> spans;
    for (const Piece& piece : m_pieces) {
        const Part& part = *m_parts[piece.part];
        if (piece.row != 0 || part.to <= from || part.from >= to)
            continue;
        const QTextLine line = part.layout->lineAt(piece.line);
        const double a = line.cursorToX(part.unitOf(std::max(from, part.from)));
        const double b = line.cursorToX(part.unitOf(std::min(to, part.to)));
        spans.emplace_back(piece.x + std::min(a, b), piece.x + std::max(a, b));
    }
    return spans;
}

void LaidOutLine::DrawRow(QPainter& painter, int row, QPointF origin, double ascent, int from, int to,
    const QTextCharFormat& selected, const std::function<void(const QTextLine&, QPointF)>& drawn) const
{
    for (const Piece& piece : m_pieces) {
        if (piece.row != row)
            continue;
        const Part& part = *m_parts[piece.part];
        const QTextLine line = part.layout->lineAt(piece.line);
        const QPointF at(origin.x() + piece.x - line.x(), origin.y() + ascent - line.ascent() - line.y());
        if (part.layout->lineCount() == 1 && from < to && part.from < to && part.to > from) {
            const int first = part.unitOf(std::max(from, part.from));
            const int last = part.unitOf(std::min(to, part.to));
            part.layout->draw(&painter, at, {{first, last - first, selected}});
        } else {
            line.draw(&painter, at);
        }
        if (drawn)
            drawn(line, at);
    }
}
