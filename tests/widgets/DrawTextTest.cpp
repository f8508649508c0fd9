/*
 * Tests DrawText, which draws or measures text in a rectangle under DT_ flags, against QPainter
 * and font metrics built from one pixel test font. The fixture keeps a white 240 by 80 image with
 * a painter and metrics on it for measuring. The draw helper renders each call in blue on a fresh
 * white image, so results can be compared pixel by pixel or by the bounds of their blue ink. The
 * measuring tests cover line breaks, prefix ampersands, word breaking and tabs. The drawing tests
 * cover the baseline, underline marks, alignment and clipping.
 */
#include "platform/widgets/DrawText.h"

#include "widgets/LabelTestSupport.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

class DrawTextTest : public testing::Test {
protected:
    DrawTextTest()
    {
        m_image.fill(Qt::white);
        m_canvas.setFont(pixelTestFont());
        m_canvas.setPen(Qt::blue);
    }

    // Measured widths are whole pixels rounded up, so the text always fits.
    int advance(const QString& text) const { return qCeil(m_metrics.horizontalAdvance(text)); }
    int lineHeight() const { return QFontMetrics(pixelTestFont(), &m_image).height(); }

    QImage draw(const QString& text, QRect rect, unsigned flags)
    {
        QImage image(m_image.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        canvas.setFont(pixelTestFont());
        canvas.setPen(Qt::blue);
        DrawText(canvas, text, rect, flags);
        return image;
    }

    // Declared before m_canvas and m_metrics, which both use it; member order is what makes it
    // ready first.
    QImage m_image {240, 80, QImage::Format_RGB32};
    QPainter m_canvas {&m_image};
    QFontMetricsF m_metrics {pixelTestFont(), &m_image};
};

TEST_F(DrawTextTest, MeasuresTheTextItDraws)
{
    struct Case {
        QString text;
        unsigned flags;
        int width;
        QString widestLine;
        int lines;
    };
    const QString twoWords = "one two";
    // \r\n counts as one break while a lone \n or \r each count as one, so the seventh case has
    // four lines: ab, cd, xyz, q. An empty line still takes a line's height, and a word wider than
    // the rectangle stays whole at its full width.
    const Case cases[] = {
        {"Hello", 0, 200, "Hello", 1},
        {"&Hello", 0, 200, "Hello", 1},
        {"A&&B", 0, 200, "A&B", 1},
        {"AB&", 0, 200, "AB", 1},
        {"&Hello", DT_NOPREFIX, 200, "&Hello", 1},
        {"", 0, 200, "", 0},
        {"ab\r\ncd\nxyz\rq", 0, 200, "xyz", 4},
        {"ab\n\nxyz", 0, 200, "xyz", 3},
        {"ab\nxyz", DT_SINGLELINE, 200, "ab\nxyz", 1},
        {"one two three", DT_WORDBREAK, advance(twoWords) + 2, "one two", 2},
        {"one two three", DT_WORDBREAK | DT_SINGLELINE, 20, "one two three", 1},
        {"unbreakable", DT_WORDBREAK, 10, "unbreakable", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A height of 3 is deliberately too small: with DT_CALCRECT the call replaces width and
        // height with the text's extent and keeps the top-left corner.
        QRect rect(7, 5, c.width, 3);
        const int height = DrawText(m_canvas, c.text, rect, c.flags | DT_CALCRECT);
        EXPECT_EQ(rect.topLeft(), QPoint(7, 5));
        EXPECT_EQ(rect.width(), c.widestLine.isEmpty() ? 0 : advance(c.widestLine));
        EXPECT_EQ(rect.height(), c.lines * lineHeight());
        EXPECT_EQ(height, rect.height());
    }
}

TEST_F(DrawTextTest, ExpandsTabsOnlyWhenAsked)
{
    QRect expanded(0, 0, 200, 10);
    DrawText(m_canvas, "a\tb", expanded, DT_EXPANDTABS | DT_CALCRECT);
    // With DT_EXPANDTABS, "a" and the tab together end at the first stop, eight average character
    // widths, so only "b" adds its own advance. Without the flag the tab measures as a space.
    EXPECT_EQ(expanded.width(),
        qCeil(8 * QFontMetrics(pixelTestFont(), &m_image).averageCharWidth() + m_metrics.horizontalAdvance("b")));

    QRect plain(0, 0, 200, 10);
    DrawText(m_canvas, "a\tb", plain, DT_CALCRECT);
    EXPECT_EQ(plain.width(), advance("a b"));
}

TEST_F(DrawTextTest, DrawsTheTextAtTheRectanglesOriginWithItsBaselineOneAscentDown)
{
    for (const QString& text : {QString("Hello"), QString("&Hello")}) {
        QImage expected(m_image.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter canvas(&expected);
            canvas.setFont(pixelTestFont());
            canvas.setPen(Qt::blue);
            // The reference uses QPainter's own drawText with the baseline one ascent below the
            // rectangle's top. DT_NOPREFIX keeps the ampersand as a visible character.
            canvas.drawText(QPointF(10, 6 + m_metrics.ascent()), text);
        }
        EXPECT_EQ(draw(text, QRect(10, 6, 200, 40), DT_NOPREFIX), expected) << text.toStdString();
    }
}

// A character of another script drawn from a taller face (Thai's) moves no
// baseline: the Latin text beside it is drawn where it is drawn alone.
TEST_F(DrawTextTest, ATallerFallbackFaceKeepsTheBaseline)
{
    const QRect rect(10, 6, 200, 40);
    const QImage alone = draw("Hello", rect, 0);
    const QImage mixed = draw("Hello \u0E01\u0E39", rect, 0);
    const int width = advance("Hello");
    // Only the columns of "Hello" are compared, over the whole height, so the Thai glyphs to their
    // right do not matter.
    EXPECT_EQ(mixed.copy(10, 0, width, 80), alone.copy(10, 0, width, 80));
}

TEST_F(DrawTextTest, AnAmpersandUnderlinesTheNextCharacterOnly)
{
    const QImage plain = draw("Hello", QRect(10, 6, 200, 40), 0);
    const QImage marked = draw("He&llo", QRect(10, 6, 200, 40), 0);
    // The marked letter is the l after "He", spanning from the floor of its left edge to the
    // ceiling of its right edge, with the text starting at x 10.
    const int left = qFloor(10 + m_metrics.horizontalAdvance("He"));
    const int right = qCeil(10 + m_metrics.horizontalAdvance("Hel"));
    int underline = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == marked.pixel(x, y))
                continue;
            ++underline;
            EXPECT_EQ(marked.pixelColor(x, y), QColor(Qt::blue));
            EXPECT_GE(x, left);
            EXPECT_LT(x, right);
            EXPECT_GE(y, 6 + m_metrics.ascent()) << "the mark lies below the baseline";
        }
    }
    // The mark must cover at least the letter's pixel width minus one, which allows for rounding
    // at the ends.
    EXPECT_GE(underline, right - left - 1);

    // A doubled ampersand draws one literal ampersand and no mark.
    EXPECT_EQ(draw("A&&B", QRect(10, 6, 200, 40), 0), draw("A&B", QRect(10, 6, 200, 40), DT_NOPREFIX));
}

TEST_F(DrawTextTest, PlacesTheTextInTheRectangle)
{
    const QRect rect(20, 10, 150, 50);
    const QRect topLeft = inkBounds(draw("Wide", rect, DT_SINGLELINE), Qt::blue);
    const int spareX = rect.width() - advance("Wide");
    const int spareY = rect.height() - lineHeight();
    struct Case {
        unsigned flags;
        QPoint shift;
    };
    const Case cases[] = {
        {DT_RIGHT, {spareX, 0}},
        {DT_CENTER, {spareX / 2, 0}},
        {DT_VCENTER, {0, spareY / 2}},
        {DT_BOTTOM | DT_RIGHT, {spareX, spareY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(inkBounds(draw("Wide", rect, c.flags | DT_SINGLELINE), Qt::blue), topLeft.translated(c.shift));
        // Vertical placement needs a single line.
        EXPECT_EQ(inkBounds(draw("Wide", rect, c.flags), Qt::blue), topLeft.translated(c.shift.x(), 0));
    }

    QRect measured = rect;
    // The returned height includes the vertical offset: with the numbers above, 17 + 16 = 33.
    EXPECT_EQ(DrawText(m_canvas, "Wide", measured, DT_SINGLELINE | DT_VCENTER), spareY / 2 + lineHeight());
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessToldNotTo)
{
    // Only "Wi" fits across, and the height stops four pixels short of the ascent, so unclipped
    // glyphs cross both the right and bottom edges.
    const QRect rect(10, 6, advance("Wi"), qRound(m_metrics.ascent()) - 4);
    const QRect clipped = inkBounds(draw("Wide", rect, 0), Qt::blue);
    EXPECT_TRUE(rect.contains(clipped)) << "ink outside the rectangle";

    const QRect spilled = inkBounds(draw("Wide", rect, DT_NOCLIP), Qt::blue);
    EXPECT_GT(spilled.right(), rect.right());
    EXPECT_GT(spilled.bottom(), rect.bottom());
}

} // namespace
