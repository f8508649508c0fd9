/*
 * Draws or measures text on a QPainter under a set of layout flags. The text is split into
 * paragraphs at line breaks, and each paragraph has its accelerator marks stripped. Each paragraph
 * is laid out by its own QTextLayout, possibly into several wrapped lines. Every line is then
 * measured or drawn on a grid of one font height per line. The layouts stay alive until the end of
 * the call because the collected lines refer into them. TextInkBottom measures how far one line's
 * glyphs reach downward.
 */
#include "platform/widgets/DrawText.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One paragraph's display text with the accelerator marks taken out, and the
// positions of the characters they marked.
struct Paragraph {
    QString text;
    std::vector<int> underlined;
};

Paragraph stripPrefixes(QStringView source, bool noPrefix)
{
    Paragraph out;
    if (noPrefix) {
        out.text = source.toString();
        return out;
    }
    out.text.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source[i];
        // The ampersand is dropped and the next character kept. That character's position in the
        // stripped text is recorded unless it is a second ampersand: "&File" gives "File" with 0
        // underlined, and "A&&B" gives "A&B" with none.
        if (c == u'&') {
            // A trailing ampersand ends the paragraph without being drawn.
            if (i + 1 == source.size())
                break;
            c = source[++i];
            if (c != u'&')
                out.underlined.push_back(static_cast<int>(out.text.size()));
        }
        out.text += c;
    }
    return out;
}

std::vector<QStringView> splitParagraphs(QStringView text, bool singleLine)
{
    std::vector<QStringView> parts;
    if (singleLine) {
        parts.push_back(text);
        return parts;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        parts.push_back(text.mid(start, i - start));
        // CR LF counts as one break. Each break ends a paragraph, so "a\n\nb" gives three
        // paragraphs, the middle one empty.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    parts.push_back(text.mid(start));
    return parts;
}

// One line of the result: the layout that owns it, its number within that layout, and its width
// rounded up to whole pixels.
struct LaidOutLine {
    QTextLayout* layout = nullptr;
    int index = 0;
    int width = 0;
};

} // namespace

int DrawText(QPainter& canvas, const QString& text, QRect& rect, unsigned flags)
{
    if (text.isEmpty()) {
        if (flags & DT_CALCRECT)
            rect.setSize(QSize(0, 0));
        return 0;
    }

    const bool singleLine = flags & DT_SINGLELINE;
    // Word wrap stays off for single-line text even when DT_WORDBREAK is set.
    const bool wrap = !singleLine && (flags & DT_WORDBREAK);
    const QFont font = canvas.font();
    const QFontMetrics metrics(font, canvas.device());
    const int lineHeight = metrics.height();

    QTextOption option;
    // Lines are placed by hand, so every line starts at the layout's left edge.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setTextDirection((flags & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
    if (flags & DT_EXPANDTABS)
        option.setTabStopDistance(8.0 * metrics.averageCharWidth());

    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<LaidOutLine> lines;
    // Without wrapping the width is so large that no line breaks. With wrapping, a negative
    // rectangle width counts as 0.
    const qreal wrapWidth = wrap ? std::max(rect.width(), 0) : 1e9;
    for (QStringView part : splitParagraphs(text, singleLine)) {
        Paragraph paragraph = stripPrefixes(part, flags & DT_NOPREFIX);
        if (!(flags & DT_EXPANDTABS))
            paragraph.text.replace(u'\t', u' ');
        auto layout = std::make_unique<QTextLayout>(paragraph.text, font, canvas.device());
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        // Each recorded accelerator position becomes a one-character underline range.
        for (int pos : paragraph.underlined) {
            QTextLayout::FormatRange range;
            range.start = pos;
            range.length = 1;
            range.format.setFontUnderline(true);
            formats.append(range);
        }
        layout->setFormats(formats);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(wrapWidth);
            // The stored width is the natural text width, not the wrap width; centring, right
            // alignment and DT_CALCRECT use it.
            lines.push_back({layout.get(), line.lineNumber(), qCeil(line.naturalTextWidth())});
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }

    // Counting lines rather than using the layouts' own heights keeps taller fallback faces from
    // growing the height: 3 lines at 16 pixels give 48.
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const LaidOutLine& line : lines)
            widest = std::max(widest, line.width);
        rect.setSize(QSize(widest, textHeight));
        return textHeight;
    }

    int top = rect.top();
    // Only single-line text is moved vertically: with a 20-pixel rect and 16-pixel text, the top
    // moves down 2 for DT_VCENTER and 4 for DT_BOTTOM.
    if (singleLine && (flags & DT_VCENTER))
        top += (rect.height() - textHeight) / 2;
    else if (singleLine && (flags & DT_BOTTOM))
        top += rect.height() - textHeight;

    canvas.save();
    if (!(flags & DT_NOCLIP))
        canvas.setClipRect(rect, Qt::IntersectClip);
    const qreal baseline = QFontMetricsF(font, canvas.device()).ascent();
    int y = top;
    for (const LaidOutLine& line : lines) {
        int x = rect.left();
        // A 40-pixel line in a 100-pixel rect starts 30 in when centred and 60 in when
        // right-aligned.
        if (flags & DT_CENTER)
            x += (rect.width() - line.width) / 2;
        else if (flags & DT_RIGHT)
            x += rect.width() - line.width;
        const QTextLine textLine = line.layout->lineAt(line.index);
        // A taller fallback face moves no baseline down.
        textLine.draw(&canvas, QPointF(x - textLine.x(), y + baseline - textLine.ascent() - textLine.y()));
        y += lineHeight;
    }
    canvas.restore();
    // Equals the text height unless vertical placement moved the top.
    return top - rect.top() + textHeight;
}

int TextInkBottom(const QFont& font, const QString& text, QPaintDevice* device)
{
    const QFontMetricsF metrics(font, device);
    // Starting from the line height keeps the result from ever being less than that.
    qreal bottom = metrics.height();
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // When no line could be laid out, the line height alone is returned.
    if (!line.isValid())
        return qCeil(bottom);
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        for (qsizetype k = 0; k < glyphs.size(); ++k)
            bottom = std::max(bottom, metrics.ascent() + raw.boundingRect(glyphs[k]).bottom());
    }
    return qCeil(bottom);
}
