/*
 * Tests the shadowed label: its defaults, where the shadow and text copies land for each style and
 * position, which setter writes switch to the custom style or repaint, auto-size fitting, the
 * disabled look, accelerator ampersands and control characters in captions. Grabs are compared
 * with a mask made by a stock TLabel drawing the caption in black; compareCopies checks each grab
 * against a shadow copy and a text copy of that mask at given offsets over a background colour and
 * returns an empty string when they match. Labels are parented to m_form, which deletes any not
 * deleted by the test. TearDown resets the system colours that useVividButtonColours changes.
 */
#include "controls/QelLabel.h"

#include "platform/widgets/SystemPalette.h"
#include "widgets/LabelTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QtMath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Pure colours, so each copy in a grab can be recognised exactly.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

using enum TShadowPosition;
using enum TStyleKind;

class QelLabelTest : public testing::Test {
protected:
    // System colours are process-wide, so each test restores them for the next one.
    void TearDown() override { SystemColors::Reset(); }

    // The button colours as pure red (highlight) and green (shadow), so each
    // copy of the text can be told apart.
    static void useVividButtonColours()
    {
        // Shadow copies in the button highlight then grab as kRed and those in the button-shadow
        // colour as kGreen, as the cases below expect.
        SystemColors::Set(COLOR_BTNHIGHLIGHT, clRed);
        SystemColors::Set(COLOR_BTNSHADOW, clLime);
    }

    // Shared by TQelLabel and the stock TLabel. Font and auto-size are set before the caption so
    // that any fitting uses the test font; an auto-sized label gets no fixed geometry.
    template <class Label> Label* place(Label* label, const QString& caption, bool autoSize)
    {
        label->SetFont(pixelTestFont());
        label->SetAutoSize(autoSize);
        if (!autoSize)
            label->setGeometry(10, 10, 160, 40);
        label->SetCaption(caption);
        return label;
    }

    // A shadowed label in blue on white.
    TQelLabel* makeLabel(const QString& caption = "Hello", bool autoSize = false)
    {
        auto* label = place(new TQelLabel(&m_form), caption, autoSize);
        label->SetFontColor(clBlue);
        label->SetColor(clWhite);
        return label;
    }

    // The caption drawn once in black by the stock label: where the text's pixels are.
    QImage textMask(const QString& caption = "Hello", bool showAccelChar = true)
    {
        // With showAccelChar false an "&" is drawn as itself, which the accelerator tests compare
        // against.
        auto* reference = place(new TLabel(&m_form), caption, false);
        reference->SetShowAccelChar(showAccelChar);
        reference->SetFontColor(clBlack);
        reference->SetColor(clWhite);
        return grabImage(*reference);
    }

    // Rounds the fractional advance up to whole pixels, the width a fitted label takes.
    static int textWidth(const QString& text) { return qCeil(QFontMetricsF(pixelTestFont()).horizontalAdvance(text)); }
    static int lineHeight() { return QFontMetrics(pixelTestFont()).height(); }

    QWidget m_form;
};

TEST_F(QelLabelTest, NewLabelIsEngravedWithTheHighlightOnePixelRightAndBelow)
{
    TQelLabel label(&m_form);
    EXPECT_EQ(label.ShadowColor(), clBtnHighlight);
    EXPECT_EQ(label.ShadowPos(), spRightBottom);
    EXPECT_EQ(label.ShadowSize(), 1);
    EXPECT_EQ(label.StyleKind(), skLowered);

    place(&label, "Hello", false);
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const QColor face = ColorToQColor(clBtnFace);
    // If the highlight equalled the button face, the engraved copy would be invisible and the
    // check below would prove nothing.
    ASSERT_NE(highlight, face) << "the look needs a highlight that shows on the button face";
    EXPECT_EQ(compareCopies(grabImage(label), textMask(), Qt::black, {{1, 1}, highlight},
                  {{0, 0}, ColorToQColor(clWindowText)}, face),
        "");
}

TEST_F(QelLabelTest, ShadowLiesWhereStyleAndPositionSay)
{
    struct Case {
        const char* name;
        std::function<void(TQelLabel&)> setUp;
        QPoint shadowAt;
        QColor shadow;
        QPoint textAt;
    };
    // Raised puts the shadow at the origin and the text at (1,1), and lowered does the reverse.
    // The shadow style uses the button-shadow colour two pixels down and right. "none" keeps that
    // colour at size 0, so both copies sit at the origin. For the positions, the text moves away
    // from the shadow by the size, e.g. left bottom 3 puts the shadow at (0,3) and the text at
    // (3,0).
    const Case cases[] = {
        {"raised", [](TQelLabel& l) { l.SetStyleKind(skRaised); }, {0, 0}, kRed, {1, 1}},
        {"lowered", [](TQelLabel& l) { l.SetStyleKind(skLowered); }, {1, 1}, kRed, {0, 0}},
        {"shadow", [](TQelLabel& l) { l.SetStyleKind(skShadow); }, {2, 2}, kGreen, {0, 0}},
        {"none after shadow",
            [](TQelLabel& l) {
                l.SetStyleKind(skShadow);
                l.SetStyleKind(skNone);
            },
            {0, 0}, kGreen, {0, 0}},
        {"left top 2",
            [](TQelLabel& l) {
                l.SetShadowPos(spLeftTop);
                l.SetShadowSize(2);
            },
            {0, 0}, kRed, {2, 2}},
        {"left bottom 3",
            [](TQelLabel& l) {
                l.SetShadowPos(spLeftBottom);
                l.SetShadowSize(3);
            },
            {0, 3}, kRed, {3, 0}},
        {"right top 3",
            [](TQelLabel& l) {
                l.SetShadowPos(spRightTop);
                l.SetShadowSize(3);
            },
            {3, 0}, kRed, {0, 3}},
    };
    const QImage mask = textMask();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQelLabel* label = makeLabel();
        c.setUp(*label);
        // Set after setUp, so the label's system colour names resolve to the vivid values when it
        // is grabbed.
        useVividButtonColours();
        EXPECT_EQ(
            compareCopies(grabImage(*label), mask, Qt::black, {c.shadowAt, c.shadow}, {c.textAt, kBlue}, kWhite), "");
    }
}

TEST_F(QelLabelTest, ShadowOfSizeZeroHidesUnderTheText)
{
    const QImage mask = textMask();
    for (TShadowPosition pos : {spLeftTop, spLeftBottom, spRightBottom, spRightTop}) {
        SCOPED_TRACE(static_cast<int>(pos));
        TQelLabel* label = makeLabel();
        label->SetShadowColor(clRed);
        label->SetShadowPos(pos);
        label->SetShadowSize(0);
        // At size 0 the text is drawn over the shadow in every position, so no red pixel remains.
        EXPECT_EQ(inkBounds(grabImage(*label), kRed), QRect());
        EXPECT_EQ(compareCopies(grabImage(*label), mask, Qt::black, {{0, 0}, kRed}, {{0, 0}, kBlue}, kWhite), "");
    }
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint still reach the label.
        return false;
    }
};

TEST_F(QelLabelTest, IndividualSettingsTurnToCustomOnlyWhenTheyChangeAndPresetsAlwaysApply)
{
    struct State {
        TColor color;
        TShadowPosition pos;
        int size;
        TStyleKind kind;
        bool operator==(const State&) const = default;
    };
    struct Case {
        const char* name;
        std::function<void(TQelLabel&)> prepare;
        std::function<void(TQelLabel&)> write;
        State after;
        bool repaints;
    };
    const auto none = [](TQelLabel&) {};
    // Writing a shadow setting's current value changes nothing and causes no repaint, while a new
    // value turns the style to custom. Writing any style kind repaints, even the current one.
    // "none after shadow" keeps the shadow colour but sets the size to 0; skCustom keeps the red
    // set just before.
    const Case cases[] = {
        {"same colour", none, [](TQelLabel& l) { l.SetShadowColor(clBtnHighlight); },
            {clBtnHighlight, spRightBottom, 1, skLowered}, false},
        {"same position", none, [](TQelLabel& l) { l.SetShadowPos(spRightBottom); },
            {clBtnHighlight, spRightBottom, 1, skLowered}, false},
        {"same size", none, [](TQelLabel& l) { l.SetShadowSize(1); }, {clBtnHighlight, spRightBottom, 1, skLowered},
            false},
        {"new colour", none, [](TQelLabel& l) { l.SetShadowColor(clRed); }, {clRed, spRightBottom, 1, skCustom}, true},
        {"new position", none, [](TQelLabel& l) { l.SetShadowPos(spRightTop); },
            {clBtnHighlight, spRightTop, 1, skCustom}, true},
        {"new size after shadow", [](TQelLabel& l) { l.SetStyleKind(skShadow); },
            [](TQelLabel& l) { l.SetShadowSize(3); }, {clBtnShadow, spRightBottom, 3, skCustom}, true},
        {"none after shadow", [](TQelLabel& l) { l.SetStyleKind(skShadow); },
            [](TQelLabel& l) { l.SetStyleKind(skNone); }, {clBtnShadow, spRightBottom, 0, skNone}, true},
        {"lowered after none",
            [](TQelLabel& l) {
                l.SetStyleKind(skShadow);
                l.SetStyleKind(skNone);
            },
            [](TQelLabel& l) { l.SetStyleKind(skLowered); }, {clBtnHighlight, spRightBottom, 1, skLowered}, true},
        {"raised", none, [](TQelLabel& l) { l.SetStyleKind(skRaised); }, {clBtnHighlight, spLeftTop, 1, skRaised},
            true},
        {"current preset again", [](TQelLabel& l) { l.SetShadowColor(clRed); },
            [](TQelLabel& l) { l.SetStyleKind(skCustom); }, {clRed, spRightBottom, 1, skCustom}, true},
        {"lowered when lowered", none, [](TQelLabel& l) { l.SetStyleKind(skLowered); },
            {clBtnHighlight, spRightBottom, 1, skLowered}, true},
    };
    // The form is shown so labels are visible and receive paint events.
    m_form.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQelLabel* label = makeLabel();
        label->show();
        c.prepare(*label);
        // Flushes the paints caused by creation and prepare before the counter is installed, so
        // only paints caused by write are counted.
        QApplication::processEvents();
        PaintCounter counter;
        label->installEventFilter(&counter);
        c.write(*label);
        QApplication::processEvents();
        const State state {label->ShadowColor(), label->ShadowPos(), label->ShadowSize(), label->StyleKind()};
        EXPECT_TRUE(state == c.after);
        EXPECT_EQ(counter.paints > 0, c.repaints);
        delete label;
    }
}

TEST_F(QelLabelTest, FittedSizeIncludesTheTextsOffset)
{
    const int w = textWidth("Hello");
    const int h = lineHeight();
    struct Case {
        TShadowPosition pos;
        QSize fitted;
    };
    // With a size-3 shadow the fitted box is the text plus the text's offset from the origin: left
    // top puts the text at (3,3), giving w+3 by h+3, and right bottom at (0,0), giving w by h.
    const Case cases[] = {
        {spLeftTop, {w + 3, h + 3}},
        {spLeftBottom, {w + 3, h}},
        {spRightBottom, {w, h}},
        {spRightTop, {w, h + 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pos));
        // Starts empty and auto-sized, and sets position and size before the caption, so the
        // fitting that follows uses the new offset.
        TQelLabel* label = makeLabel("", true);
        label->SetShadowSize(3);
        label->SetShadowPos(c.pos);
        label->SetCaption("Hello");
        EXPECT_EQ(label->size(), c.fitted);
        label->SetCaption("");
        EXPECT_EQ(label->height(), c.fitted.height()) << "an empty caption is one line high";
    }
}

TEST_F(QelLabelTest, WritingAutoSizeTrueMakesRoomForTheShadowEachTime)
{
    TQelLabel* label = makeLabel("Hello", false);
    const QSize text(textWidth("Hello"), lineHeight());
    label->SetAutoSize(true);
    // Each write of true adds the shadow size (1) in both directions: once gives text + (1,1),
    // twice text + (2,2). A new caption refits to the text alone, since the default right-bottom
    // position leaves the text at the origin.
    EXPECT_EQ(label->size(), text + QSize(1, 1));
    label->SetAutoSize(true);
    EXPECT_EQ(label->size(), text + QSize(2, 2)) << "grows again without a new fitting";
    label->SetCaption("Hello!");
    EXPECT_EQ(label->size(), QSize(textWidth("Hello!"), lineHeight())) << "a new fitting drops the extra room";

    // Turning auto-size off keeps the current size.
    label->SetAutoSize(false);
    EXPECT_EQ(label->size(), QSize(textWidth("Hello!"), lineHeight()));
}

TEST_F(QelLabelTest, DisabledLabelShowsThePlatformsDisabledLookWhateverItsShadow)
{
    const QImage mask = textMask();
    struct Case {
        const char* name;
        std::function<void(TQelLabel&)> setUp;
    };
    const Case cases[] = {
        {"raised", [](TQelLabel& l) { l.SetStyleKind(skRaised); }},
        {"lowered", [](TQelLabel& l) { l.SetStyleKind(skLowered); }},
        {"shadow", [](TQelLabel& l) { l.SetStyleKind(skShadow); }},
        {"none over a hand-set shadow",
            [](TQelLabel& l) {
                l.SetShadowPos(spLeftTop);
                l.SetShadowColor(clBlue);
                l.SetStyleKind(skNone);
            }},
        {"custom",
            [](TQelLabel& l) {
                l.SetShadowPos(spLeftTop);
                l.SetShadowSize(4);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQelLabel* label = makeLabel();
        c.setUp(*label);
        label->SetEnabled(false);
        useVividButtonColours();
        // Disabled, every case draws the button highlight (red) at (1,1) under the button shadow
        // (green) at (0,0), whatever the shadow settings.
        EXPECT_EQ(compareCopies(grabImage(*label), mask, Qt::black, {{1, 1}, kRed}, {{0, 0}, kGreen}, kWhite), "");
    }

    TQelLabel* fitted = makeLabel("Hello", true);
    fitted->SetShadowPos(spLeftTop);
    fitted->SetShadowSize(4);
    fitted->SetEnabled(false);
    fitted->SetCaption("Hello!");
    // Disabled, the fit leaves no room for the four-pixel left-top shadow.
    EXPECT_EQ(fitted->size(), QSize(textWidth("Hello!"), lineHeight())) << "fits the text as drawn";
}

TEST_F(QelLabelTest, AmpersandMarksTheAcceleratorUnlessAcceleratorsAreOff)
{
    // Shadow hidden, so the text can be compared with the stock label's.
    TQelLabel* marked = makeLabel("A&B");
    marked->SetShadowSize(0);
    const QImage plain = textMask("AB");
    const QImage image = grabImage(*marked);
    const QFontMetricsF metrics(pixelTestFont());
    // The underline should lie under "B": from the advance of "A" to that of "AB", at or below the
    // ascent.
    const int left = qFloor(metrics.horizontalAdvance("A"));
    const int right = qCeil(metrics.horizontalAdvance("AB"));
    int underline = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inPlain = plain.pixelColor(x, y) == Qt::black;
            // Skips pixels where the marked grab and the plain "AB" mask agree; every other pixel
            // must be underline that the plain text lacks.
            if (inPlain == (image.pixelColor(x, y) == kBlue))
                continue;
            ++underline;
            EXPECT_FALSE(inPlain) << "AB drawn in full";
            EXPECT_TRUE(x >= left && x < right && y >= qRound(metrics.ascent())) << x << "," << y;
        }
    }
    // The underline covers nearly the full width of "B".
    EXPECT_GE(underline, right - left - 1) << "B underlined";

    // "&&" shows one literal ampersand; the default shadow stays at (1,1) in the button highlight.
    TQelLabel* doubled = makeLabel("A&&B");
    EXPECT_EQ(compareCopies(grabImage(*doubled), textMask("A&B", false), Qt::black,
                  {{1, 1}, ColorToQColor(clBtnHighlight)}, {{0, 0}, kBlue}, kWhite),
        "")
        << "shows A&B";

    // With accelerators off the "&" is drawn; the shadow is still size 0, so both copies are blue
    // at the origin.
    marked->SetShowAccelChar(false);
    EXPECT_EQ(
        compareCopies(grabImage(*marked), textMask("A&B", false), Qt::black, {{0, 0}, kBlue}, {{0, 0}, kBlue}, kWhite),
        "")
        << "shows A&B";
}

// The caption names files: a direction control in a name is shown as the
// escape a terminal shows, not obeyed, and a control character as its
// picture; the label draws exactly what a caption of those characters draws.
TEST_F(QelLabelTest, ControlsInTheCaptionAreShownNotObeyed)
{
    const struct {
        QString caption;
        QString shown;
    } cases[] = {
        {QStringLiteral("bad\u202Eeman.csv"), QStringLiteral("bad\u27E8U+202E\u27E9eman.csv")},
        {QStringLiteral("\u2067r1.csv"), QStringLiteral("\u27E8U+2067\u27E9r1.csv")},
        {QStringLiteral("r1\nTies.csv"), QStringLiteral("r1\u240ATies.csv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Both are auto-sized so that their sizes can be compared as well as their pixels.
        const QImage drawn = grabImage(*makeLabel(c.caption, true));
        const QImage expected = grabImage(*makeLabel(c.shown, true));
        EXPECT_EQ(drawn.size(), expected.size());
        EXPECT_TRUE(drawn == expected);
    }
}

} // namespace
