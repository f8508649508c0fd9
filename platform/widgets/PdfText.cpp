#include "platform/widgets/PdfText.h"

#include "platform/widgets/LaidOutLine.h"

#include <QChar>
#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

namespace {

// The ideograph a radical stands for, or the code itself.
char16_t ideographOf(char16_t code)
{
    const bool radical = (code >= 0x2E80 && code <= 0x2EFF) || (code >= 0x2F00 && code <= 0x2FDF);
    if (!radical)
        return code;
    const QString normal = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
    return normal.size() == 1 ? normal.front().unicode() : code;
}

bool isHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Rewrites the destination codes of one map section: every hexadecimal code
// in angle brackets after the first on a line of a bfchar section, and every
// code in the [ ] arrays of a bfrange section (a range without an array keeps
// its start).
void mendSection(char* begin, char* end, bool ranges)
{
    bool inArray = false;
    int onLine = 0;
    for (char* p = begin; p < end; ++p) {
        if (*p == '\n') {
            onLine = 0;
            inArray = false;
        } else if (*p == '[') {
            inArray = true;
        } else if (*p == ']') {
            inArray = false;
        } else if (*p == '<') {
            ++onLine;
            const bool destination = ranges ? inArray : onLine == 2;
            if (destination && end - p >= 6 && isHex(p[1]) && isHex(p[2]) && isHex(p[3]) && isHex(p[4])
                && p[5] == '>') {
                const auto code = static_cast<char16_t>(QByteArray(p + 1, 4).toUInt(nullptr, 16));
                const char16_t mended = ideographOf(code);
                if (mended != code) {
                    const QByteArray hex = QByteArray::number(mended, 16).toUpper().rightJustified(4, '0');
                    std::copy(hex.begin(), hex.end(), p + 1);
                }
            }
        }
    }
}

// Glyphs of colour fonts (emoji) are pictures without an outline, which
// a PDF page cannot hold as text. They are drawn there as the pictures
// they are, as the screen shows them.
void drawPictures(QPainter& painter, QPointF origin, const QGlyphRun& run)
{
    const QRawFont font = run.rawFont();
    // The same face at the same size, as a picture takes it: the
    // page's own font draws no colour into a picture.
    QFont face(font.familyName());
    face.setStyleName(font.styleName());
    QRawFont pictureFont = QRawFont::fromFont(face);
    if (pictureFont.familyName() != font.familyName())
        return;
    pictureFont.setPixelSize(font.pixelSize());
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        const QRect cell = pictureFont.boundingRect(glyphs[k]).toAlignedRect();
        if (cell.isEmpty())
            continue; // a space
        QImage picture(cell.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QGlyphRun glyph;
        glyph.setRawFont(pictureFont);
        glyph.setGlyphIndexes({glyphs[k]});
        glyph.setPositions({-QPointF(cell.topLeft())});
        QPainter onPicture(&picture);
        onPicture.drawGlyphRun(QPointF(0, 0), glyph);
        onPicture.end();
        painter.drawImage(QRectF(origin + positions[k] + cell.topLeft(), cell.size()), picture);
    }
}

} // namespace

void MendPdfTextMaps(QByteArray& pdf)
{
    for (const auto& [open, close, ranges] :
        {std::tuple {"beginbfchar", "endbfchar", false}, std::tuple {"beginbfrange", "endbfrange", true}}) {
        for (qsizetype at = pdf.indexOf(open); at >= 0; at = pdf.indexOf(open, at)) {
            const qsizetype stop = pdf.indexOf(close, at);
            if (stop < 0)
                break;
            mendSection(pdf.data() + at, pdf.data() + stop, ranges);
            at = stop;
        }
    }
}

bool MendPdfTextMaps(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    const QByteArray before = pdf;
    MendPdfTextMaps(pdf);
    if (pdf == before)
        return true;
    // As long as before: written over in place.
    return file.seek(0) && file.write(pdf) == pdf.size() && file.flush();
}

bool NeedsTextLayer(std::u32string_view line)
{
    // The scripts whose glyphs shaping joins, reorders or replaces.
    return std::any_of(line.begin(), line.end(), [](char32_t c) {
        switch (QChar::script(c)) {
        case QChar::Script_Arabic:
        case QChar::Script_Syriac:
        case QChar::Script_Thaana:
        case QChar::Script_Nko:
        case QChar::Script_Devanagari:
        case QChar::Script_Bengali:
        case QChar::Script_Gurmukhi:
        case QChar::Script_Gujarati:
        case QChar::Script_Oriya:
        case QChar::Script_Tamil:
        case QChar::Script_Telugu:
        case QChar::Script_Kannada:
        case QChar::Script_Malayalam:
        case QChar::Script_Sinhala:
        case QChar::Script_Thai:
        case QChar::Script_Lao:
        case QChar::Script_Tibetan:
        case QChar::Script_Myanmar:
        case QChar::Script_Khmer:
        case QChar::Script_Mongolian:
            return true;
        default:
            return false;
        }
    });
}

bool IsPictureFont(const QRawFont& font)
{
    static std::map<QString, bool> known;
    const auto [it, added] = known.try_emplace(font.familyName() + QLatin1Char('|') + font.styleName());
    if (added)
        it->second = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    return it->second;
}

void DrawTextLayer(QPainter& painter, const QTextLine& line, QPointF at, const QString& text)
{
    const int first = line.textStart();
    const int end = first + line.textLength();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(first);
    painter.save();
    // Invisible, yet text a reader takes.
    painter.setPen(QColor(0, 0, 0, 0));
    for (int from = first, to = clusters.toNextBoundary(); to > from && from < end;
         from = to, to = clusters.toNextBoundary()) {
        const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
        if (runs.isEmpty() || runs.front().positions().isEmpty())
            continue;
        // Where the character is drawn, whatever its glyphs are.
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
        for (const QGlyphRun& run : runs) {
            left = std::min(left, run.boundingRect().left());
            right = std::max(right, run.boundingRect().right());
        }
        const QRawFont font = runs.front().rawFont();
        QList<quint32> glyphs = font.glyphIndexesForString(text.mid(from, to - from));
        glyphs.removeAll(0u); // joiners and the like the face lacks
        if (glyphs.isEmpty() || IsPictureFont(font))
            continue; // a picture (colour emoji): no text the writer can keep
        // Side by side, so a reader takes them as one word in their order:
        // squeezed into the character's place where their own advances
        // take more.
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        double x = 0;
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            positions.append(QPointF(x, runs.front().positions().front().y()));
            x += k < advances.size() ? std::max(0.0, advances[k].x()) : 0.0;
        }
        const double width = std::max(0.0, right - left);
        QGlyphRun layer;
        layer.setRawFont(font);
        layer.setGlyphIndexes(glyphs);
        layer.setPositions(positions);
        painter.save();
        painter.translate(at + QPointF(left, 0));
        if (x > width && width > 0)
            painter.scale(width / x, 1);
        painter.drawGlyphRun(QPointF(0, 0), layer);
        painter.restore();
    }
    painter.restore();
}

void DrawPageRow(QPainter& painter, const LaidOutLine& line, int row, QPointF origin, double ascent, bool textLayer)
{
    line.DrawRow(
        painter, row, origin, ascent, 0, 0, {},
        [&](const QTextLine& textLine, QPointF at, const QString& characters) {
            if (textLayer)
                DrawTextLayer(painter, textLine, at, characters);
        },
        [&](QPainter& on, QPointF at, const QGlyphRun& glyphs) {
            // A colour font's glyphs never reach the writer, which has no
            // place for them on a page and, asked to, leaves the face
            // measuring the screen's text otherwise: the view's emoji would
            // narrow.
            if (IsPictureFont(glyphs.rawFont()))
                drawPictures(on, at, glyphs);
            else
                LaidOutLine::DrawGlyphs(on, at, glyphs, textLayer);
        });
}

void PaintPageHeader(QPainter& painter, QPaintDevice& device, const QFont& font, double width, const QString& title,
    int page, int pages, double ruleGap)
{
    const QFontMetricsF metrics(font, &device);
    const QRectF band(0, 0, width, metrics.height());
    const QString number = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double numberWidth = metrics.horizontalAdvance(number) + metrics.averageCharWidth() * 2;
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(title, Qt::ElideMiddle, std::max(0.0, width - numberWidth)));
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, number);
    const double rule = band.bottom() + ruleGap;
    painter.setPen(QPen(Qt::gray, std::max(1.0, device.logicalDpiY() / 144.0)));
    painter.drawLine(QPointF(0, rule), QPointF(width, rule));
    painter.restore();
}
