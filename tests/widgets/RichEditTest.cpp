#include "platform/widgets/RichEdit.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/SystemPalette.h"
#include "widgets/DarkDesktop.h"
#include "widgets/Input.h"
#include "widgets/WindowMouse.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Counts the paints of the view, so a test can see whether one happened.
class CountingRichEdit final : public TRichEdit {
public:
    int paints = 0;

protected:
    void WMPaint(QPaintEvent* event) override
    {
        TRichEdit::WMPaint(event);
        ++paints;
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

void sendKey(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&widget, &release);
}

// One key event for each character, one outside the BMP too, as the window
// system sends them.
void typeText(QWidget& widget, const QString& text)
{
    for (char32_t c : text.toStdU32String()) {
        const QString typed = QString::fromUcs4(&c, 1);
        const bool latin = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        const int key = latin ? Qt::Key_A + (typed.toUpper().front().unicode() - 'A') : static_cast<int>(c);
        sendKey(widget, key, {}, typed);
    }
}

void sendMouse(QWidget* viewport, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

void sendWheel(QWidget* viewport, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// Pixel darker than the background by a clear margin: ink of a glyph or line.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A steady caret: the blink would make pixel checks of it a matter of timing.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        m_previousReporter = SetErrorReporter([this](const std::string& text) { m_reports.push_back(text); });
        m_view.resize(400, 200);
        m_view.SetColor(clWhite);
        const QFontMetricsF metrics(m_view.font());
        m_cell = metrics.horizontalAdvance(QLatin1Char('0'));
        m_lineHeight = static_cast<int>(std::ceil(metrics.height()));
    }

    void TearDown() override { SetErrorReporter(m_previousReporter); }

    void showFocused()
    {
        m_view.show();
        ASSERT_TRUE(Input::Activate(&m_view));
        m_view.setFocus(Qt::OtherFocusReason);
        settle();
    }

    QImage shot()
    {
        settle();
        return m_view.viewport()->grab().toImage();
    }

    // The cells of `count` characters from `column` on `line`, in viewport coordinates.
    QRect cells(int line, int column, int count) const
    {
        return QRectF(2 + column * m_cell, line * m_lineHeight, count * m_cell, m_lineHeight).toAlignedRect();
    }

    QPointF pointAt(int line, int column) const
    {
        return QPointF(2 + column * m_cell + m_cell * 0.2, line * m_lineHeight + m_lineHeight / 2.0);
    }

    void write(TColor color, TFontStyles style, const std::string& text)
    {
        m_view.SelAttributes().SetColor(color);
        m_view.SelAttributes().SetStyle(style);
        m_view.SetSelText(text);
    }

    CountingRichEdit m_view;
    double m_cell = 0;
    int m_lineHeight = 0;
    std::vector<std::string> m_reports;
    ErrorReporter m_previousReporter;
};

int inkCount(const QImage& image, QRect rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += isInk(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// Rows of `rect` in which ink runs across at least 80% of the width: the
// lines that underline and strike-out draw.
std::vector<int> inkedRows(const QImage& image, QRect rect)
{
    std::vector<int> rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        int inked = 0;
        for (int x = rect.left(); x <= rect.right(); ++x)
            inked += isInk(image.pixel(x, y)) ? 1 : 0;
        if (inked * 5 >= rect.width() * 4)
            rows.push_back(y);
    }
    return rows;
}

// The pixel of `rect` nearest to `colour`: the full-coverage part of a glyph.
QColor nearestPixel(const QImage& image, QRect rect, QColor colour)
{
    QColor best;
    int bestDistance = INT_MAX;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                + std::abs(c.blue() - colour.blue());
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
    return best;
}

bool near(QColor a, QColor b, int tolerance = 60)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// With the fonts the program's package asks for, no character of these
// scripts is drawn as the font's empty box (glyph 0): the fixed-pitch face
// and the faces the system falls back on cover Latin, Cyrillic, Greek, CJK
// and emoji.
TEST_F(RichEditTest, EveryScriptIsDrawnWithRealGlyphs)
{
    const TRichEdit view;
    const QString text = QStringLiteral("Zo\u00EB \u0141\u00F3d\u017A \u00C7elik \u041F\u0435\u0442\u0440\u043E\u0432 "
                                        "\u0395\u03BB\u03AD\u03BD\u03B7 \u5C71\u7530\u592A\u90CE \uAE40\uBBFC\uC218 "
                                        "\u3072\u3089\u304C\u306A \U0001F600 \U0001F3C3 \U0001F3C1");
    QTextLayout layout(text, view.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes()) {
            EXPECT_NE(glyph, 0u) << "a box in " << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    }
    EXPECT_GE(glyphs, static_cast<int>(text.toStdU32String().size()));
}

TEST_F(RichEditTest, ViewFontIsElevenPixelFixedPitch)
{
    const TRichEdit view;
    const QFontInfo info(view.font());
    EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
    EXPECT_EQ(info.pixelSize(), 11);
    EXPECT_EQ(view.Color(), clWindow);
    EXPECT_FALSE(view.ReadOnly());
    EXPECT_FALSE(view.WordWrap());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(RichEditTest, FontKeepsAFixedPitchWhenOneIsAskedFor)
{
    m_view.SetFont(TFont {"DejaVu Sans", -11, clWindowText, {}, TFontPitch::fpFixed, RUSSIAN_CHARSET});
    EXPECT_TRUE(QFontInfo(m_view.font()).fixedPitch()) << QFontInfo(m_view.font()).family().toStdString();
    EXPECT_EQ(QFontInfo(m_view.font()).pixelSize(), 11);

    // A font colour other than clWindowText is what automatic text shows.
    m_view.SetFont(TFont {"Courier New", -11, clBlue, {}, TFontPitch::fpFixed, RUSSIAN_CHARSET});
    EXPECT_EQ(m_view.Font().Color, clBlue);
    write(clWindowText, {}, "HHHH");
    EXPECT_TRUE(near(nearestPixel(shot(), cells(0, 0, 4), Qt::blue), Qt::blue));
}

TEST_F(RichEditTest, DrawsEachCharacterInItsColour)
{
    write(clRed, {}, "HHHH");
    write(0x00FF0000, {}, "HHHH"); // blue: red is the low byte
    write(0x01008000, {}, "HHHH"); // above 24 bits: shown by the low 24 bits, green
    const QImage image = shot();
    EXPECT_TRUE(near(nearestPixel(image, cells(0, 0, 4), Qt::red), Qt::red));
    EXPECT_TRUE(near(nearestPixel(image, cells(0, 4, 4), Qt::blue), Qt::blue));
    EXPECT_TRUE(near(nearestPixel(image, cells(0, 8, 4), QColor(0, 128, 0)), QColor(0, 128, 0)));
    // No red ink outside the red run.
    EXPECT_FALSE(near(nearestPixel(image, cells(0, 4, 8), Qt::red), Qt::red));
}

// A file's colours are absolute, chosen for a light page: the view's system
// colours (its background, the automatic text colour, the selection, system
// colours written as attributes) are those of Qt's standard light palette,
// also on a dark desktop, whose dark background would swallow black text.
TEST_F(RichEditTest, SystemColoursComeFromTheStandardLightPaletteOnADarkDesktop)
{
    const DarkDesktop dark;
    const QPalette& light = StandardLightPalette();
    ASSERT_GT(qGray(light.color(QPalette::Active, QPalette::Base).rgb()), 200);
    ASSERT_LT(qGray(light.color(QPalette::Active, QPalette::Text).rgb()), 80);
    m_view.SetColor(clWindow);
    write(clWindowText, {}, "HHHH");
    write(clHighlight, {}, "HHHH");
    write(clBlack, {}, "HHHH");
    m_view.Document().SetSelection(8, 12);
    showFocused();
    const QImage image = shot();
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), light.color(QPalette::Active, QPalette::Base));
    const QColor text = light.color(QPalette::Active, QPalette::Text);
    EXPECT_TRUE(near(nearestPixel(image, cells(0, 0, 4), text), text)) << "automatic colour";
    const QColor highlight = light.color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(m_view.Document().AttributesAt(4).color, QColorToRGB(highlight));
    EXPECT_TRUE(near(nearestPixel(image, cells(0, 4, 4), highlight), highlight)) << "clHighlight written";
    EXPECT_EQ(image.pixelColor(cells(0, 8, 4).topLeft()), highlight) << "the selection";

    // A later change of the desktop's palette leaves the view as it was.
    QPalette other = QApplication::palette();
    other.setColor(QPalette::Base, QColor(90, 0, 0));
    other.setColor(QPalette::Text, QColor(200, 0, 200));
    m_view.setPalette(other);
    EXPECT_EQ(shot(), image);
}

TEST_F(RichEditTest, DrawsStyles)
{
    // Line 0: plain and bold; lines 1 and 2: the same text plain and italic
    // at the same place; line 3: blanks plain, underlined and struck out,
    // which only the style's line can ink.
    write(clBlack, {}, "MMMM");
    write(clBlack, {TFontStyle::fsBold}, "MMMM");
    m_view.Lines().Add("");
    write(clBlack, {}, "/l/l");
    m_view.Lines().Add("");
    write(clBlack, {TFontStyle::fsItalic}, "/l/l");
    m_view.Lines().Add("");
    write(clBlack, {}, "    ");
    write(clBlack, {TFontStyle::fsUnderline}, "    ");
    write(clBlack, {TFontStyle::fsStrikeOut}, "    ");
    const QImage image = shot();

    EXPECT_GT(inkCount(image, cells(0, 4, 4)), inkCount(image, cells(0, 0, 4)) + 4);

    auto inkMask = [&](int line) {
        std::vector<bool> mask;
        const QRect r = cells(line, 0, 4);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                mask.push_back(isInk(image.pixel(x, y)));
        return mask;
    };
    EXPECT_NE(inkMask(1), inkMask(2)) << "italic drawn upright";

    EXPECT_TRUE(inkedRows(image, cells(3, 0, 4)).empty());
    const std::vector<int> underline = inkedRows(image, cells(3, 4, 4));
    const std::vector<int> strike = inkedRows(image, cells(3, 8, 4));
    ASSERT_FALSE(underline.empty());
    ASSERT_FALSE(strike.empty());
    EXPECT_GT(underline.front(), strike.back()) << "underline below the strike-out line";
}

TEST_F(RichEditTest, BackgroundColourValues)
{
    const DarkDesktop dark;
    struct Case {
        TColor value;
        QColor shown;
    };
    const Case cases[] = {
        {clWhite, Qt::white},
        {0x00336699, QColor(0x99, 0x66, 0x33)},
        {clWindow, StandardLightPalette().color(QPalette::Active, QPalette::Base)},
        {clBtnFace, StandardLightPalette().color(QPalette::Active, QPalette::Window)},
        {clHighlight, StandardLightPalette().color(QPalette::Active, QPalette::Highlight)},
        {0x01000000, Qt::black}, // one notch up from white: low 24 bits
        {0x7F00FF00, QColor(0, 255, 0)},
    };
    write(clBlack, {}, "text");
    for (const Case& c : cases) {
        m_view.SetColor(c.value);
        EXPECT_EQ(m_view.Color(), c.value) << "the value is kept as written";
        const QImage image = shot();
        EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), c.shown) << std::hex << c.value;
        EXPECT_EQ(image.pixelColor(1, 1), c.shown) << std::hex << c.value;
    }
}

TEST_F(RichEditTest, WritingTheCurrentColourDoesNotRepaint)
{
    m_view.show();
    settle();
    const int before = m_view.paints;
    m_view.SetColor(clWhite);
    settle();
    EXPECT_EQ(m_view.paints, before);

    m_view.SetColor(clRed);
    settle();
    EXPECT_GT(m_view.paints, before);
    const QImage image = m_view.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
}

TEST_F(RichEditTest, WheelRaisesOneEventPerFullNotchAndStillScrolls)
{
    for (int i = 0; i < 200; ++i)
        m_view.Lines().Add("line");
    // The window's colour wheel: one step per notch.
    int downs = 0;
    int ups = 0;
    std::vector<bool> handledIn;
    m_view.OnMouseWheelDown = [&](TObject* sender, TShiftState, TPoint, bool& handled) {
        EXPECT_EQ(sender, &m_view);
        handledIn.push_back(handled);
        ++downs;
        m_view.SetColor(m_view.Color() - 1);
    };
    m_view.OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& handled) {
        handledIn.push_back(handled);
        ++ups;
        m_view.SetColor(m_view.Color() + 1);
    };
    m_view.show();
    settle();
    QScrollBar* bar = m_view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    sendWheel(m_view.viewport(), -240);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(m_view.Color(), 0x00FFFFFD);
    EXPECT_GT(bar->value(), 0) << "the text scrolls as well";
    EXPECT_EQ(handledIn, std::vector<bool>({false, false}));
    const QImage image = shot();
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(0xFD, 0xFF, 0xFF));

    // Half notches are carried: the second makes the first event.
    const int scrolled = bar->value();
    sendWheel(m_view.viewport(), 60);
    EXPECT_EQ(ups, 0);
    sendWheel(m_view.viewport(), 60);
    EXPECT_EQ(ups, 1);
    EXPECT_LT(bar->value(), scrolled);

    // A remainder in one direction is spent by the other.
    sendWheel(m_view.viewport(), 100);
    sendWheel(m_view.viewport(), -100);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 2);
    sendWheel(m_view.viewport(), -360);
    EXPECT_EQ(downs, 5);
}

TEST_F(RichEditTest, WheelHandledByAHandlerDoesNotScroll)
{
    for (int i = 0; i < 200; ++i)
        m_view.Lines().Add("line");
    m_view.OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& handled) { handled = true; };
    m_view.show();
    settle();
    sendWheel(m_view.viewport(), -120);
    EXPECT_EQ(m_view.verticalScrollBar()->value(), 0);
}

TEST_F(RichEditTest, ReadOnlyKeepsTheUserOutButNotTheSink)
{
    m_view.SetReadOnly(true);
    m_view.Lines().Add("abc");
    showFocused();
    m_view.Document().SetSelection(1, 1);
    typeText(m_view, QStringLiteral("xy"));
    sendKey(m_view, Qt::Key_Return, {}, QStringLiteral("\r"));
    sendKey(m_view, Qt::Key_Backspace, {}, QStringLiteral("\b"));
    sendKey(m_view, Qt::Key_Delete);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    sendKey(m_view, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abc\r\n");

    // The sink's writes go on.
    m_view.Lines().Add("def");
    m_view.SelAttributes().SetColor(clRed);
    m_view.SetSelText("g");
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abc\r\ndef\r\ng");
    EXPECT_EQ(m_view.Lines().Count(), 3);
}

TEST_F(RichEditTest, SelectAndCopyWithKeysAndMouse)
{
    m_view.SetReadOnly(true);
    m_view.Lines().Add("first");
    m_view.Lines().Add("\u0411\u0435\u043B second"); // Cyrillic
    showFocused();

    sendKey(m_view, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(m_view.SelText(), m_view.Document().Text());
    sendKey(m_view, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first\n\u0411\u0435\u043B second\n"));

    // Drag from column 2 of line 0 to column 3 of line 1.
    QWidget* viewport = m_view.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, pointAt(0, 2), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, pointAt(1, 3), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, pointAt(1, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ToUtf8(m_view.SelText()), "rst\r\n\u0411\u0435\u043B");
    // Shift+Right extends from the active end, Ctrl+Insert copies.
    sendKey(m_view, Qt::Key_Right, Qt::ShiftModifier);
    sendKey(m_view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("rst\n\u0411\u0435\u043B "));

    // Right past the end of a line steps over the whole line break.
    m_view.Document().SetSelection(5, 5);
    sendKey(m_view, Qt::Key_Right);
    EXPECT_EQ(m_view.Document().SelStart(), 7);
    sendKey(m_view, Qt::Key_Left);
    EXPECT_EQ(m_view.Document().SelStart(), 5);
    sendKey(m_view, Qt::Key_Down);
    EXPECT_EQ(m_view.Document().SelStart(), 12);
    sendKey(m_view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(m_view.Document().SelStart(), m_view.Document().Length());
    // Word steps cross line breaks: back to "second", back to the Cyrillic word, on to "second".
    sendKey(m_view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m_view.Document().SelStart(), 11);
    sendKey(m_view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(m_view.Document().SelStart(), 7);
    sendKey(m_view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(m_view.Document().SelStart(), 11);

    // Characters of any size go to the clipboard as they are.
    m_view.Lines().Add("\u5C71\u7530 \U0001F3C3 \u00EB");
    sendKey(m_view, Qt::Key_End, Qt::ControlModifier);
    sendKey(m_view, Qt::Key_Home, Qt::ShiftModifier);
    sendKey(m_view, Qt::Key_Up, Qt::ShiftModifier);
    sendKey(m_view, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u5C71\u7530 \U0001F3C3 \u00EB\n"));
}

TEST_F(RichEditTest, EditingWhenNotReadOnly)
{
    showFocused();
    typeText(m_view, QStringLiteral("abd"));
    sendKey(m_view, Qt::Key_Left);
    typeText(m_view, QStringLiteral("c"));
    sendKey(m_view, Qt::Key_End);
    sendKey(m_view, Qt::Key_Return, {}, QStringLiteral("\r"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abcd\r\n");
    // Backspace and Delete take a line break whole.
    sendKey(m_view, Qt::Key_Backspace, {}, QStringLiteral("\b"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abcd");
    sendKey(m_view, Qt::Key_Home);
    sendKey(m_view, Qt::Key_Delete);
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "bcd");
    // Pasted line ends become CR LF; the typed text takes the insertion attributes.
    QApplication::clipboard()->setText(QStringLiteral("x\ny"));
    sendKey(m_view, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "x\r\nybcd");
    // Any character is typed as itself, one outside the BMP too.
    typeText(m_view, QStringLiteral("\u4E00\U0001F600"));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "x\r\ny\u4E00\U0001F600bcd");
    EXPECT_EQ(m_view.Document().SelStart(), 6);
}

TEST_F(RichEditTest, KeyEventsSeeVirtualKeysAndCanSwallowThem)
{
    m_view.Lines().Add("abc");
    showFocused();
    std::vector<std::uint16_t> keys;
    m_view.OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
        keys.push_back(key);
        if (key == VK_DELETE || (key == 'A' && shift.Contains(TShiftFlag::ssCtrl)))
            key = 0;
    };
    m_view.OnKeyPress = [&](TObject*, char32_t& key) {
        if (key == 'q')
            key = 0;
        else if (key == 'z')
            key = 'Z';
    };
    sendKey(m_view, Qt::Key_Insert);
    sendKey(m_view, Qt::Key_Home, Qt::ControlModifier);
    sendKey(m_view, Qt::Key_Delete);
    sendKey(m_view, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    typeText(m_view, QStringLiteral("qz"));
    EXPECT_EQ(keys, std::vector<std::uint16_t>({VK_INSERT, 36, VK_DELETE, 'A', 'Q', 'Z'}));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "Zabc\r\n");
    EXPECT_EQ(ToUtf8(m_view.SelText()), "");
}

TEST_F(RichEditTest, MouseDownComesAfterTheControlsOwnHandling)
{
    m_view.Lines().Add("abcdef");
    showFocused();
    int positionSeen = -1;
    std::vector<TMouseButton> buttons;
    m_view.OnMouseDown = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        buttons.push_back(button);
        positionSeen = m_view.Document().SelStart();
        EXPECT_EQ(y, pointAt(0, 4).toPoint().y());
        EXPECT_EQ(x, pointAt(0, 4).toPoint().x());
        EXPECT_EQ(shift.Contains(TShiftFlag::ssMiddle), button == TMouseButton::mbMiddle);
    };
    QWidget* viewport = m_view.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, pointAt(0, 4), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, pointAt(0, 4), Qt::LeftButton, Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonPress, pointAt(0, 4), Qt::MiddleButton, Qt::MiddleButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, pointAt(0, 4), Qt::MiddleButton, Qt::NoButton);
    EXPECT_EQ(positionSeen, 4);
    EXPECT_EQ(buttons, std::vector<TMouseButton>({TMouseButton::mbLeft, TMouseButton::mbMiddle}));
}

TEST_F(RichEditTest, HandlerErrorsAreReportedAndEndOnlyTheirMessage)
{
    m_view.OnEnter = [](TObject*) { throw Exception("Enter failed"); };
    m_view.OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw EOutOfResources("Press failed"); };
    m_view.OnKeyDown = [](TObject*, std::uint16_t&, TShiftState) { throw Exception("Key failed"); };
    showFocused();
    sendMouse(m_view.viewport(), QEvent::MouseButtonPress, pointAt(0, 0), Qt::LeftButton, Qt::LeftButton);
    // The character of the key is a message of its own and still typed.
    typeText(m_view, QStringLiteral("k"));
    EXPECT_EQ(m_reports, std::vector<std::string>({"Enter failed.", "Press failed.", "Key failed."}));
    EXPECT_EQ(ToUtf8(m_view.Document().Text()), "k");
}

TEST_F(RichEditTest, EnterRaisedOnFocusFromAnotherControl)
{
    QWidget window;
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    m_view.setParent(&window);
    other.setFocus();
    int enters = 0;
    m_view.OnEnter = [&](TObject* sender) {
        EXPECT_EQ(sender, &m_view);
        ++enters;
    };
    window.show();
    ASSERT_TRUE(Input::Activate(&window));
    other.setFocus(Qt::OtherFocusReason);
    m_view.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(enters, 1);
    other.setFocus(Qt::TabFocusReason);
    m_view.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(enters, 2);

    // The window losing and regaining the activation, or a popup menu coming
    // and going, leaves the same control focused: no new entry.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(&m_view, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(&m_view, &in);
    }
    EXPECT_EQ(enters, 2);
    m_view.setParent(nullptr);
}

TEST_F(RichEditTest, HiddenCaretComesBackWithTheNextCaretMove)
{
    m_view.Lines().Add("abc");
    showFocused();
    m_view.Document().SetSelection(2, 2);
    settle();
    auto caretInked = [&] {
        const QImage image = shot();
        const QRect caret = m_view.CaretRect();
        return isInk(image.pixel(caret.left(), caret.center().y()));
    };
    sendKey(m_view, Qt::Key_End);
    ASSERT_TRUE(m_view.CaretShown());
    EXPECT_TRUE(caretInked());

    m_view.HideCaret();
    EXPECT_FALSE(m_view.CaretShown());
    EXPECT_FALSE(caretInked());

    sendKey(m_view, Qt::Key_Home);
    EXPECT_TRUE(m_view.CaretShown());
    EXPECT_TRUE(caretInked());
}

TEST_F(RichEditTest, NewTextShowsFromItsStartWhileWritesKeepThePlace)
{
    RichEditDocument& doc = m_view.Document();
    auto writeFile = [&](int lines) {
        doc.Clear();
        for (int i = 0; i < lines; ++i)
            doc.Lines().Add(std::string(100, 'x'));
    };
    writeFile(200);
    m_view.show();
    settle();
    QScrollBar* v = m_view.verticalScrollBar();
    QScrollBar* h = m_view.horizontalScrollBar();
    v->setValue(v->maximum());
    h->setValue(h->maximum());
    ASSERT_GT(v->value(), 0);
    ASSERT_GT(h->value(), 0);

    // Writes that add to the text leave the view where the user put it.
    const int place = v->value();
    doc.Lines().Add("more");
    settle();
    EXPECT_EQ(v->value(), place);

    writeFile(150);
    settle();
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(h->value(), 0);
}

TEST_F(RichEditTest, ClaimsItsOwnKeysBeforeTheWindowsShortcuts)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool claimed;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), true},
        {Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), true},
        {Qt::Key_Insert, Qt::ControlModifier, {}, true},
        {Qt::Key_X, Qt::NoModifier, QStringLiteral("x"), true},
        {Qt::Key_Left, Qt::ShiftModifier, {}, true},
        {Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), false},
        {Qt::Key_F5, Qt::NoModifier, {}, false},
        {Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"), false},
        {Qt::Key_F4, Qt::AltModifier, {}, false},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
        event.ignore();
        QApplication::sendEvent(&m_view, &event);
        EXPECT_EQ(event.isAccepted(), c.claimed) << QKeySequence(c.key | c.modifiers).toString().toStdString();
    }
}

// The menu a right click brings up: a read-only view lists only the
// commands that can work in it, then the ones attached to the view.
TEST_F(RichEditTest, ContextMenuOffersWhatWorksAndTheCommandsAttachedToTheView)
{
    QAction* reload = new QAction(QStringLiteral("Reload"), &m_view);
    int triggered = 0;
    QObject::connect(reload, &QAction::triggered, [&] { ++triggered; });
    m_view.addAction(reload);
    m_view.SetSelText("abc");
    m_view.Select(0, 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    showFocused();

    struct Case {
        bool readOnly;
        const char* offered;
    };
    const Case cases[] = {
        {true, "&Copy|-|Select &All|-|Reload"},
        {false, "Cu&t|&Copy|&Paste|&Delete|-|Select &All|-|Reload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readOnly ? "read-only" : "editable");
        m_view.SetReadOnly(c.readOnly);
        QStringList offered;
        bool allEnabled = true;
        // The menu runs its own loop: look at it once it is up, then choose
        // the last entry with the keys, as a user would.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                offered << (action->isSeparator() ? QStringLiteral("-") : action->text());
                allEnabled = allEnabled && action->isEnabled();
            }
            sendKey(*menu, Qt::Key_Up);
            sendKey(*menu, Qt::Key_Return);
        });
        const int before = triggered;
        Input::WindowClick(m_view.viewport(), QPoint(40, 5), Qt::RightButton);
        settle();
        EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(), c.offered);
        EXPECT_TRUE(allEnabled) << "with a selection and a clipboard, every entry works";
        EXPECT_EQ(triggered, before + 1);
        EXPECT_EQ(ToUtf8(m_view.Document().Text()), "abc");
    }
}

TEST_F(RichEditTest, HighlightsLieUnderTheTextUntilTheTextChanges)
{
    const QColor yellow(255, 238, 112);
    m_view.SetSelText("abc def\r\nghi");
    // One range across the line break: "ef", then "g" on the next line.
    m_view.SetHighlights({{1, 2, yellow}, {5, 10, yellow}});
    auto coverage = [](const QImage& image, QRect rect, QColor colour) {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += image.pixelColor(x, y) == colour ? 1 : 0;
        return double(count) / (rect.width() * rect.height());
    };
    QImage image = shot();
    EXPECT_GT(coverage(image, cells(0, 1, 1).adjusted(1, 1, -1, -1), yellow), 0.25);
    EXPECT_GT(coverage(image, cells(0, 5, 2).adjusted(1, 1, -1, -1), yellow), 0.25);
    EXPECT_GT(coverage(image, cells(1, 0, 1).adjusted(1, 1, -1, -1), yellow), 0.25);
    EXPECT_EQ(coverage(image, cells(0, 2, 3).adjusted(1, 1, -1, -1), yellow), 0.0);
    EXPECT_EQ(coverage(image, cells(1, 1, 2).adjusted(1, 1, -1, -1), yellow), 0.0);
    // The text is drawn over them: the letters keep their ink.
    EXPECT_GT(inkCount(image, cells(0, 1, 1)), 0);

    // A new selection keeps them; they go with the text they were found in.
    m_view.Select(0, 3);
    EXPECT_EQ(m_view.Highlights().size(), 2u);
    m_view.Document().SetSelection(12, 12);
    m_view.SetSelText("!");
    EXPECT_TRUE(m_view.Highlights().empty());
    EXPECT_EQ(coverage(shot(), cells(0, 1, 1), yellow), 0.0);
}

TEST_F(RichEditTest, SelectPutsTheCaretAtTheEndAndScrollsItIntoView)
{
    RichEditDocument& doc = m_view.Document();
    for (int i = 0; i < 200; ++i)
        doc.Lines().Add("line " + std::to_string(i));
    m_view.show();
    settle();
    const int start = doc.LineStarts()[150] + 5;
    m_view.Select(start, start + 3);
    EXPECT_EQ(ToUtf8(m_view.SelText()), "150");
    EXPECT_EQ(m_view.CaretPosition(), start + 3);
    EXPECT_TRUE(m_view.viewport()->rect().contains(m_view.CaretRect()));
    // Shift+Left takes one character off the selection's caret end.
    showFocused();
    sendKey(m_view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(ToUtf8(m_view.SelText()), "15");
}

TEST_F(RichEditTest, BottomInsetKeepsEveryLineReachableAboveIt)
{
    RichEditDocument& doc = m_view.Document();
    for (int i = 0; i < 200; ++i)
        doc.Lines().Add(std::string(100, 'x'));
    m_view.show();
    settle();
    const QRect text = m_view.viewport()->geometry();
    const QRect hBar = m_view.horizontalScrollBar()->geometry();
    const QRect vBar = m_view.verticalScrollBar()->geometry();
    const int range = m_view.verticalScrollBar()->maximum();
    EXPECT_TRUE(m_view.BottomInsetRect().isEmpty());

    m_view.SetBottomInset(30);
    settle();
    EXPECT_EQ(m_view.viewport()->geometry(), text.adjusted(0, 0, 0, -30));
    EXPECT_EQ(m_view.BottomInsetRect(), QRect(text.left(), text.bottom() - 29, text.width(), 30));
    EXPECT_EQ(m_view.horizontalScrollBar()->geometry(), hBar);
    EXPECT_EQ(m_view.verticalScrollBar()->geometry(), vBar);
    EXPECT_EQ(m_view.verticalScrollBar()->maximum(), range + 30);
    // The last line scrolls into sight above the strip.
    m_view.Select(doc.Length(), doc.Length());
    EXPECT_LE(m_view.CaretRect().bottom(), m_view.viewport()->height());

    m_view.SetBottomInset(0);
    settle();
    EXPECT_EQ(m_view.viewport()->geometry(), text);
    EXPECT_EQ(m_view.verticalScrollBar()->maximum(), range);
}

namespace {

// A results line as the results display writes it: the fields apart by
// three spaces, each marked where it starts; the time's gap, after spaces of
// its own, a field too.
void addResultsLine(TRichEdit& view, const std::string& place, const std::string& time, const std::string& name,
    const std::string& bracket)
{
    RichEditDocument& doc = view.Document();
    doc.SetSelection(doc.Length(), doc.Length());
    auto field = [&](const std::string& text) {
        doc.BreakField(doc.Length());
        doc.SetSelText(text);
    };
    const std::size_t gap = time.find(' ');
    field(place);
    field("   " + time.substr(0, gap));
    if (gap != std::string::npos)
        field(time.substr(gap));
    field("   " + name);
    field("   (" + bracket + ")");
    view.Lines().Add(std::string());
}

int positionOf(const RichEditDocument& doc, int line, const std::u32string& text)
{
    const std::u32string_view all = doc.Text();
    const auto start = static_cast<std::size_t>(doc.LineStarts()[static_cast<std::size_t>(line)]);
    return static_cast<int>(all.find(text, start));
}

} // namespace

// Each field of a results line is laid out apart from the others, left to
// right: a right-to-left name reads right to left in its own place, and
// neither its direction nor the font its script needs moves or changes the
// place, the time, the gap's sign or the bracket field.
TEST_F(RichEditTest, FieldsKeepTheirPlacesWhateverScriptTheNameIsIn)
{
    struct Name {
        const char* what;
        std::string text;
    };
    const std::vector<Name> names {
        {"latin", "Runner"},
        {"arabic", "\u0645\u062D\u0645\u062F \u0639\u0644\u064A"},
        {"hebrew", "\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF"},
        {"hebrew then latin", "\u05D3\u05D5\u05D3 Cohen"},
        {"devanagari", "\u0928\u092E\u0938\u094D\u0924\u0947"},
        {"thai", "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
        {"chinese", "\u5B50\u5B50"},
        {"decomposed accent", "E\u0301mile"},
        {"arabic ending in digits", "\u0645\u062D\u0645\u062F 2"},
        {"arabic with wide spaces", "\u0645\u062D\u0645\u062F   \u0627\u0644\u0639\u0644\u064A"},
    };
    m_view.resize(900, 400);
    for (const Name& name : names)
        addResultsLine(m_view, " 5", "01:03:20.000", name.text, "123");
    addResultsLine(m_view, " 5", "01:03:20.000      +0.545", names[1].text, "EGY");
    const RichEditDocument& doc = m_view.Document();
    const QImage image = shot();
    const int timeColumn = 5;
    const QRect referenceTime = m_view.CharacterRect(timeColumn).united(m_view.CharacterRect(timeColumn + 11));

    for (int line = 0; line <= static_cast<int>(names.size()); ++line) {
        const std::string what = line < static_cast<int>(names.size()) ? names[line].what : "gap";
        const int start = doc.LineStarts()[static_cast<std::size_t>(line)];
        const int nameStart = start + (line < static_cast<int>(names.size()) ? 20 : 29);
        const int bracket = positionOf(doc, line, U"   (") + 3;
        // The place and the time stand where they stand on every line, in
        // the view's own face: the same pixels as on the first line.
        EXPECT_EQ(m_view.CharacterRect(start + 1).x(), m_view.CharacterRect(1).x()) << what;
        const QRect time
            = m_view.CharacterRect(start + timeColumn).united(m_view.CharacterRect(start + timeColumn + 11));
        EXPECT_EQ(time.x(), referenceTime.x()) << what;
        EXPECT_EQ(image.copy(time), image.copy(referenceTime.translated(0, time.y() - referenceTime.y()))) << what;
        // The bracket field comes after the whole name.
        for (int pos = nameStart; pos < bracket - 3; ++pos)
            EXPECT_LT(m_view.CharacterRect(pos).x(), m_view.CharacterRect(bracket).x()) << what << " at " << pos;
        EXPECT_GT(m_view.CharacterRect(bracket).x(), time.right()) << what;
    }

    // Right to left inside its own field: the first letter is the rightmost.
    for (int line : {1, 2}) {
        const int first = doc.LineStarts()[static_cast<std::size_t>(line)] + 20;
        EXPECT_GT(m_view.CharacterRect(first).x(), m_view.CharacterRect(first + 5).x()) << names[line].what;
    }
    // Spaces inside a name, however many, leave it one field: its second word stands left of its first.
    EXPECT_LT(m_view.CharacterRect(positionOf(doc, 9, U"\u0627\u0644")).x(),
        m_view.CharacterRect(positionOf(doc, 9, U"\u0645\u062D")).x());
    // A name that starts in Hebrew reads right to left as a whole: the Latin word stands left of it.
    EXPECT_LT(m_view.CharacterRect(positionOf(doc, 3, U"Cohen")).x(),
        m_view.CharacterRect(positionOf(doc, 3, U"\u05D3")).x());
    // The gap keeps its sign on its left.
    const int sign = positionOf(doc, static_cast<int>(names.size()), U"+0.545");
    EXPECT_LT(m_view.CharacterRect(sign).x(), m_view.CharacterRect(sign + 1).x());
}

// Keys and clicks step over whole user-perceived characters (a letter and
// its accent, emoji sequences, flags), so a copy never holds part of one.
TEST_F(RichEditTest, CaretAndSelectionStepOverWholeCharacters)
{
    struct Step {
        const char* what;
        std::string text;
        int caret;
        int key;
        std::string selected; // after Shift+key from the caret
    };
    const std::vector<Step> steps {
        {"accent after its letter", "xe\u0301y", 1, Qt::Key_Right, "e\u0301"},
        {"accent, backwards", "xe\u0301y", 3, Qt::Key_Left, "e\u0301"},
        {"family of three", "a\U0001F469\u200D\U0001F469\u200D\U0001F467", 6, Qt::Key_Left,
            "\U0001F469\u200D\U0001F469\u200D\U0001F467"},
        {"flag", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 0, Qt::Key_Right, "\U0001F1EB\U0001F1F7"},
        {"skin tone", "\U0001F44D\U0001F3FDok", 0, Qt::Key_Right, "\U0001F44D\U0001F3FD"},
        {"line break", "a\r\nb", 1, Qt::Key_Right, "\r\n"},
    };
    m_view.SetReadOnly(true);
    showFocused();
    for (const Step& step : steps) {
        m_view.Clear();
        m_view.SetSelText(step.text);
        m_view.Select(step.caret, step.caret);
        sendKey(m_view, step.key, Qt::ShiftModifier);
        EXPECT_EQ(ToUtf8(m_view.SelText()), step.selected) << step.what;
        // Without Shift the caret goes as far.
        m_view.Select(step.caret, step.caret);
        sendKey(m_view, step.key);
        EXPECT_EQ(std::abs(m_view.CaretPosition() - step.caret), static_cast<int>(FromUtf8(step.selected).size()))
            << step.what;
    }

    // A selection asked for inside a character takes it whole; a copy holds it whole.
    m_view.Clear();
    m_view.SetSelText("a\U0001F469\u200D\U0001F469\u200D\U0001F467b");
    m_view.Select(3, 4);
    EXPECT_EQ(m_view.Document().SelStart(), 1);
    EXPECT_EQ(m_view.Document().SelEnd(), 6);
    sendKey(m_view, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467"));

    // A double click takes a word with its combining accents.
    m_view.Clear();
    m_view.SetSelText("ab E\u0301mile cd");
    sendMouse(m_view.viewport(), QEvent::MouseButtonDblClick, pointAt(0, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(ToUtf8(m_view.SelText()), "E\u0301mile");
    // Outside a word, the character under the pointer: an emoji, either half of it.
    for (const std::string emoji : {"\U0001F600", "\U0001F44D\U0001F3FD", "\U0001F1EB\U0001F1F7"}) {
        for (double half : {0.5, 1.5}) {
            m_view.Clear();
            m_view.SetSelText("ab " + emoji + " cd");
            const QPointF at(2 + (3 + half) * m_cell, m_lineHeight / 2.0);
            sendMouse(m_view.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
            EXPECT_EQ(ToUtf8(m_view.SelText()), emoji) << "half " << half;
        }
    }
    // A space is no character to take.
    m_view.Clear();
    m_view.SetSelText("x   y");
    m_view.Select(0, 0);
    sendMouse(m_view.viewport(), QEvent::MouseButtonDblClick, pointAt(0, 2), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(m_view.Document().SelLength(), 0);
}

// Every line has one height whatever fallback font it needs: a selected
// line of Chinese leaves the line above untouched.
TEST_F(RichEditTest, SelectionCoversExactlyItsOwnLine)
{
    m_view.Lines().Add("abcd");
    m_view.Lines().Add("\u5B50\u5B50\u5B50\u5B50");
    m_view.Lines().Add("efgh");
    showFocused();
    m_view.Select(6, 10);
    const QImage image = shot();
    const QColor highlight = StandardLightPalette().color(QPalette::Active, QPalette::Highlight);
    const QRect line1 = m_view.CharacterRect(6).united(m_view.CharacterRect(9));
    auto highlighted = [&](int y) {
        int count = 0;
        for (int x = line1.left(); x < line1.right(); ++x)
            count += image.pixelColor(x, y) == highlight ? 1 : 0;
        return count;
    };
    EXPECT_GT(highlighted(line1.top()), 0);
    EXPECT_GT(highlighted(line1.bottom()), 0);
    EXPECT_EQ(highlighted(line1.top() - 1), 0);
    EXPECT_EQ(highlighted(line1.bottom() + 1), 0);
}

// A name that mixes directions: the selection and the places find marks lie
// under the characters they hold, wherever the direction put them. The
// Hebrew name reads right to left, so "Levi 3" stands at the field's left
// end, "Levi" in its first four cells.
TEST_F(RichEditTest, SelectionAndHighlightsLieUnderTheirCharactersAcrossDirections)
{
    m_view.SetReadOnly(true);
    m_view.Document().BreakField(0);
    m_view.SetSelText("\u05D3\u05E0\u05D4 Levi 3");
    showFocused();
    const QColor highlight = StandardLightPalette().color(QPalette::Active, QPalette::Highlight);
    const QColor found(255, 200, 0);
    // The bottom row of a cell, below the glyphs: the background's colour.
    auto backgroundOf = [&](const QImage& image, int cell) {
        return image.pixelColor(static_cast<int>(2 + (cell + 0.5) * m_cell), m_lineHeight - 1);
    };

    m_view.Select(4, 4);
    for (int i = 0; i < 4; ++i)
        sendKey(m_view, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(ToUtf8(m_view.SelText()), "Levi");
    QImage image = shot();
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_EQ(backgroundOf(image, cell) == highlight, cell < 4) << "selection, cell " << cell;

    m_view.Select(0, 0);
    m_view.SetHighlights({{4, 8, found}});
    image = shot();
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_EQ(backgroundOf(image, cell) == found, cell < 4) << "highlight, cell " << cell;
}

// A colour that changes inside an Arabic word leaves its letters joined: the
// word has the shape it has in one colour, its first two letters (on the
// right) red, the last two blue.
TEST_F(RichEditTest, AColourChangeInsideAWordKeepsItsLettersJoined)
{
    write(clBlack, {}, "\u0645\u062D\u0645\u062F");
    m_view.Lines().Add(std::string());
    write(clRed, {}, "\u0645\u062D");
    write(clBlue, {}, "\u0645\u062F");
    const QImage image = shot();
    const QRect one(0, 0, m_view.viewport()->width(), m_lineHeight);
    const QRect two = one.translated(0, m_lineHeight);
    auto inked = [&](QColor c) { return qGray(c.rgb()) < 200 || c.saturation() > 100; };
    int ink = 0, differ = 0;
    double redX = 0, blueX = 0;
    int reds = 0, blues = 0;
    for (int y = 0; y < m_lineHeight; ++y)
        for (int x = one.left(); x <= one.right(); ++x) {
            const QColor a = image.pixelColor(x, y + one.top());
            const QColor b = image.pixelColor(x, y + two.top());
            ink += inked(a) ? 1 : 0;
            differ += inked(a) != inked(b) ? 1 : 0;
            if (near(b, Qt::red, 120)) {
                redX += x;
                ++reds;
            } else if (near(b, Qt::blue, 120)) {
                blueX += x;
                ++blues;
            }
        }
    ASSERT_GT(ink, 20);
    EXPECT_LT(differ * 10, ink) << "the coloured word is shaped otherwise";
    ASSERT_GT(reds, 5);
    ASSERT_GT(blues, 5);
    EXPECT_GT(redX / reds, blueX / blues);
}

// An emoji with a skin tone is one picture from the emoji face, as wide as
// any emoji: not an outline hand beside a brown square.
TEST_F(RichEditTest, AnEmojiSequenceIsOnePicture)
{
    m_view.Lines().Add("\U0001F600x");
    m_view.Lines().Add("\U0001F44D\U0001F3FDx");
    m_view.Lines().Add("\U0001F469\u200D\U0001F469\u200D\U0001F467x");
    const QImage image = shot();
    const RichEditDocument& doc = m_view.Document();
    const int x = m_view.CharacterRect(1).x();
    for (int line = 1; line < 3; ++line) {
        const int start = doc.LineStarts()[static_cast<std::size_t>(line)];
        const int after = start + static_cast<int>(doc.Text().find(U'x', start)) - start;
        EXPECT_EQ(m_view.CharacterRect(after).x(), x) << "line " << line;
        if (line != 1)
            continue;
        // No pen-coloured outline of a hand: the picture's own colours.
        const QRect cluster(2, line * m_lineHeight, x - 2, m_lineHeight);
        int black = 0;
        for (int py = cluster.top(); py <= cluster.bottom(); ++py)
            for (int px = cluster.left(); px <= cluster.right(); ++px)
                black += qGray(image.pixel(px, py)) < 60 && image.pixelColor(px, py).saturation() < 40 ? 1 : 0;
        EXPECT_LT(black, 4);
    }
}
