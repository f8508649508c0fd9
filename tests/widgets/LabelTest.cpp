/*
 * Tests of TLabel. Each test builds a label on the fixture's form through makeLabel, changes one
 * property, and checks the label's size, its geometry or the pixels grabbed from it. The test font
 * draws without antialiasing, so inkBounds can find the blue text by exact colour. compareCopies
 * checks the disabled rendering against a black reference mask. TearDown resets the system
 * colours, so a test that overrides them leaves later tests unaffected.
 */
#include "platform/widgets/Label.h"

#include "platform/core/CodePage.h"
#include "platform/widgets/DrawText.h"
#include "platform/widgets/Form.h"
#include "widgets/LabelTestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

class LabelTest : public testing::Test {
protected:
    // DisabledLabelIsEngravedInButtonColours overrides the button highlight and shadow colours,
    // and this reset undoes that after every test.
    void TearDown() override { SystemColors::Reset(); }

    // A label on a form, in the test font, blue on white.
    template <class Label = TLabel> Label* makeLabel(const QString& caption, bool autoSize = true)
    {
        // The label is parented to m_form, so the form owns it and deletes it with the fixture.
        auto* label = new Label(&m_form);
        label->SetFont(pixelTestFont());
        label->SetFontColor(clBlue);
        label->SetColor(clWhite);
        label->SetAutoSize(autoSize);
        // A fixed-size label sits at 10,10 with size 160x60. FixedSizeLabelKeepsItsSize expects
        // exactly this rectangle, and the alignment test relies on the spare room around the text.
        if (!autoSize)
            label->setGeometry(10, 10, 160, 60);
        // The caption comes after the font and the auto-size flag, so an auto-sized label is
        // fitted with the test font.
        label->SetCaption(caption);
        return label;
    }

    // Advances are fractional, and expected widths round them up: an advance of 36.4 gives 37.
    static int textWidth(const QString& text) { return qCeil(QFontMetricsF(pixelTestFont()).horizontalAdvance(text)); }
    static int lineHeight() { return QFontMetrics(pixelTestFont()).height(); }

    QWidget m_form;
};

TEST_F(LabelTest, AutoSizedLabelFitsItsTextAgainWhenCaptionFontOrWrappingChange)
{
    TLabel* label = makeLabel("Hello");
    EXPECT_TRUE(label->AutoSize()) << "the platform's labels fit their text unless told not to";
    EXPECT_EQ(label->size(), QSize(textWidth("Hello"), lineHeight()));

    label->SetCaption("");
    // An empty caption is expected to measure as one space wide and one line high.
    EXPECT_EQ(label->size(), QSize(textWidth(" "), lineHeight())) << "an empty caption is one line high";
    // A lone ampersand, with accelerators shown, is expected to measure the same as an empty
    // caption.
    label->SetCaption("&");
    EXPECT_EQ(label->size(), QSize(textWidth(" "), lineHeight()));

    label->SetCaption("one two three");
    QFont bigger = pixelTestFont();
    bigger.setPixelSize(24);
    label->SetFont(bigger);
    EXPECT_EQ(label->size(),
        QSize(qCeil(QFontMetricsF(bigger).horizontalAdvance("one two three")), QFontMetrics(bigger).height()));

    label->SetFont(pixelTestFont());
    // The width leaves 2 pixels beyond "one two", so wrapping puts "three" on a second line. The
    // label is then expected to shrink to the width of "one two" and grow to two lines, whatever
    // height it had before.
    label->resize(textWidth("one two") + 2, 5);
    label->SetWordWrap(true);
    EXPECT_EQ(label->size(), QSize(textWidth("one two"), 2 * lineHeight()));
}

// A label made while its form is built is fitted once the form's font is
// final: at the end of the building, whether it scaled the font or not, or
// when polished before.
TEST_F(LabelTest, LabelMadeInAFormBeingBuiltFitsTheFontItIsShownWith)
{
    const auto fitsOneSpace = [](const TLabel& label) {
        const QFont font = label.font();
        return label.size() == QSize(qCeil(QFontMetricsF(font).horizontalAdvance(" ")), QFontMetrics(font).height());
    };
    // The test checks two form font heights, so the fit is checked against whichever font the
    // label ends up with after AfterConstruction.
    for (const int height : {-11, -22}) {
        TFont font;
        font.Height = height;
        TForm form;
        form.SetFont(font);
        const auto* label = new TLabel(&form);
        form.AfterConstruction();
        EXPECT_TRUE(fitsOneSpace(*label)) << height;
    }
    TForm form;
    auto* polished = new TLabel(&form);
    // Polishing alone, with no AfterConstruction, must already fit the label to its font.
    polished->ensurePolished();
    EXPECT_TRUE(fitsOneSpace(*polished));
}

TEST_F(LabelTest, FixedSizeLabelKeepsItsSize)
{
    TLabel* label = makeLabel("Hello", false);
    label->SetCaption("A much longer caption");
    EXPECT_EQ(label->geometry(), QRect(10, 10, 160, 60));
}

TEST_F(LabelTest, RightJustifiedAutoSizedLabelKeepsItsRightEdge)
{
    TLabel* label = makeLabel("Hello");
    label->SetAlignment(TAlignment::taRightJustify);
    label->move(200, 20);
    const int right = label->x() + label->width();
    label->SetCaption("Hello, world");
    EXPECT_EQ(label->width(), textWidth("Hello, world"));
    EXPECT_EQ(label->x() + label->width(), right);
}

TEST_F(LabelTest, AlignmentAndLayoutPlaceTheText)
{
    TLabel* label = makeLabel("Wide", false);
    const QRect topLeft = inkBounds(grabImage(*label), kBlue);
    ASSERT_FALSE(topLeft.isNull());
    // The spare room is the label's size minus the text's. With a 160-wide label and a 40-wide
    // text, right-justify shifts the ink by 120 and centring by 60.
    const int spareX = label->width() - textWidth("Wide");
    const int spareY = label->height() - lineHeight();
    struct Case {
        TAlignment alignment;
        TTextLayout layout;
        QPoint shift;
    };
    const Case cases[] = {
        {TAlignment::taRightJustify, TTextLayout::tlTop, {spareX, 0}},
        {TAlignment::taCenter, TTextLayout::tlTop, {spareX / 2, 0}},
        {TAlignment::taLeftJustify, TTextLayout::tlCenter, {0, spareY / 2}},
        {TAlignment::taCenter, TTextLayout::tlBottom, {spareX / 2, spareY}},
    };
    for (const Case& c : cases) {
        // The trace value encodes the alignment times 10 plus the layout, so a failure names its
        // case.
        SCOPED_TRACE(static_cast<int>(c.alignment) * 10 + static_cast<int>(c.layout));
        label->SetAlignment(c.alignment);
        label->SetLayout(c.layout);
        EXPECT_EQ(inkBounds(grabImage(*label), kBlue), topLeft.translated(c.shift));
    }

    // Right-to-left reading mirrors the alignment.
    label->SetAlignment(TAlignment::taLeftJustify);
    label->SetLayout(TTextLayout::tlTop);
    // With left-justify and right-to-left direction, the ink is expected where right-justify puts
    // it.
    label->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(inkBounds(grabImage(*label), kBlue), topLeft.translated(spareX, 0));
}

// Records the calls of the text-drawing step and draws nothing.
class SilentLabel : public TLabel {
public:
    using TLabel::TLabel;
    struct Call {
        QRect rect;
        unsigned flags;
        Qt::BrushStyle brush;
    };
    std::vector<Call> calls;

protected:
    // Records each call. A measuring call (DT_CALCRECT) answers with a 30x10 size, which then
    // drives the placement of the drawing call.
    void DoDrawText(QPainter& canvas, QRect& rect, unsigned flags) override
    {
        calls.push_back({rect, flags, canvas.brush().style()});
        if (flags & DT_CALCRECT)
            rect.setSize(QSize(30, 10));
    }
};

TEST_F(LabelTest, EverythingTheLabelDrawsGoesThroughTheTextDrawingStep)
{
    auto* label = makeLabel<SilentLabel>("Hello", false);
    label->SetLayout(TTextLayout::tlBottom);
    label->SetWordWrap(true);
    label->SetAlignment(TAlignment::taCenter);
    // Calls made while building the label are dropped, so only the calls made by the grab below
    // are counted.
    label->calls.clear();

    const QImage image = grabImage(*label);
    EXPECT_EQ(inkBounds(image, kWhite), image.rect()) << "nothing but the background";
    ASSERT_EQ(label->calls.size(), 2u);
    const unsigned flags = DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER;
    EXPECT_EQ(label->calls[0].flags, flags | DT_CALCRECT);
    EXPECT_EQ(label->calls[0].rect, label->rect());
    EXPECT_EQ(label->calls[1].flags, flags);
    // With bottom layout, the measured height of 10 moves the drawing rectangle down by height
    // minus 10. A 60-high label gives a shift of 50.
    EXPECT_EQ(label->calls[1].rect, label->rect().translated(0, label->height() - 10));
    // No brush is set in either call, so the background is not filled through the text step.
    for (const auto& call : label->calls)
        EXPECT_EQ(call.brush, Qt::NoBrush);
}

TEST_F(LabelTest, BackgroundIsTheLabelsColourUnlessTransparent)
{
    // The form paints green, so a transparent label shows the form's colour through it.
    m_form.setAutoFillBackground(true);
    QPalette palette = m_form.palette();
    palette.setColor(QPalette::Window, kGreen);
    m_form.setPalette(palette);
    TLabel* label = makeLabel("", false);
    label->SetColor(clRed);
    // Pixel 12,12 lies inside the label placed at 10,10.
    EXPECT_EQ(grabImage(m_form).pixelColor(12, 12), kRed);

    label->SetTransparent(true);
    EXPECT_EQ(grabImage(m_form).pixelColor(12, 12), kGreen);
}

TEST_F(LabelTest, DisabledLabelIsEngravedInButtonColours)
{
    TLabel* reference = makeLabel("Hello", false);
    reference->SetFontColor(clBlack);
    // The reference draws the caption in black on white, and its black pixels serve as the text
    // mask.
    const QImage mask = grabImage(*reference);

    TLabel* label = makeLabel("Hello", false);
    SystemColors::Set(COLOR_BTNHIGHLIGHT, clRed);
    SystemColors::Set(COLOR_BTNSHADOW, clLime);
    label->SetEnabled(false);
    // The expected picture is a red copy of the mask offset by 1,1, under a lime copy at 0,0, on
    // the label's white.
    EXPECT_EQ(compareCopies(grabImage(*label), mask, Qt::black, {{1, 1}, kRed}, {{0, 0}, kGreen}, kWhite), "");
}

TEST_F(LabelTest, WithoutAcceleratorsAnAmpersandIsShown)
{
    TLabel* doubled = makeLabel("A&&B", false);
    TLabel* plain = makeLabel("A&B", false);
    // With accelerators on, a single ampersand renders differently from a doubled one.
    ASSERT_NE(grabImage(*plain), grabImage(*doubled));
    plain->SetShowAccelChar(false);
    EXPECT_EQ(grabImage(*plain), grabImage(*doubled));
}

TEST_F(LabelTest, CaptionFromProgramTextIsUtf8FromQtIsKept)
{
    TLabel label;
    // A narrow literal is expected to be read as UTF-8, and a QString is expected to be kept as
    // given.
    label.SetCaption("\u0418\u0442\u043E\u0433 \u65E5\u672C");
    EXPECT_EQ(label.Caption(), QString::fromUtf8("Итог 日本"));
    label.SetCaption(QString::fromUtf8("Ärger é.csv"));
    EXPECT_EQ(label.Caption(), QString::fromUtf8("Ärger é.csv"));
}

} // namespace
