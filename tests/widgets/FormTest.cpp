/*
 * Checks TForm: Width and Height are the outer size around the client area, and anchored controls
 * move and stretch with it. Once AfterConstruction runs, a stored layout scales by the design
 * font's text height over 13; sizes given after that are taken unscaled but kept within the
 * screen's available area. It also checks screen centring, and how OnClose and its failures decide
 * whether a window closes. Tab order follows the numbers given to Place, and wheel events go to
 * the focused control.
 */
#include "platform/widgets/Form.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/StatusBar.h"
#include "widgets/Input.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using enum TAnchorKind;

// A form built like a stored layout: outer 806 x 320, controls anchored as
// the main window's are.
struct LayoutForm final : TForm {
    QWidget label, drive, list, view;
    TStatusBar status;
    // Each Place gives position, size, anchors and, where present, a tab-order number.
    explicit LayoutForm(const TFont& font = {})
    {
        SetFont(font);
        SetWidth(806);
        SetHeight(320);
        Place(&label, 376, 8, 417, 13, {akLeft, akTop, akRight});
        Place(&drive, 4, 4, 145, 22, {akLeft, akTop}, 0);
        Place(&list, 4, 28, 145, 237, {akLeft, akTop, akBottom}, 1);
        Place(&view, 373, 28, 421, 237, {akLeft, akTop, akRight, akBottom}, 2);
        // The status bar fills the bottom of the client area at height 19 and follows its width.
        AlignBottom(&status, 19);
        for (QWidget* w : {&drive, &list, &view})
            w->setFocusPolicy(Qt::StrongFocus);
    }
};

struct WheelRecorder final : QWidget {
    int wheels = 0;
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        event->accept();
    }
};

} // namespace

TEST(Form, WidthAndHeightAreTheOuterSize)
{
    LayoutForm form;
    form.AfterConstruction();
    // At a text height of 13 the scale is 1, so the design numbers apply unchanged.
    if (form.Scaled(13) != 13)
        GTEST_SKIP() << "window font's text height is not 13 here";
    EXPECT_EQ(form.Width(), 806);
    EXPECT_EQ(form.Height(), 320);
    // 806 - 798 and 320 - 286 are the frame: 8 across and 34 down.
    EXPECT_EQ(form.ClientWidth(), 798);
    EXPECT_EQ(form.ClientHeight(), 286);
    // 286 - 19 = 267: the status bar sits on the client area's bottom edge.
    EXPECT_EQ(form.status.geometry(), QRect(0, 267, 798, 19));
}

TEST(Form, AnchorsMoveAndStretchOnResize)
{
    LayoutForm form;
    form.AfterConstruction();
    const QRect label = form.label.geometry(), drive = form.drive.geometry(), list = form.list.geometry(),
                view = form.view.geometry(), status = form.status.geometry();
    // Smaller, so the new size fits any screen the tests run on.
    form.SetWidth(form.Width() - 100);
    form.SetHeight(form.Height() - 50);
    // Anchored left and right, the label keeps its left edge and loses the 100 pixels in width;
    // drive, anchored only left and top, stays put.
    EXPECT_EQ(form.label.geometry(), label.adjusted(0, 0, -100, 0)) << "width only";
    EXPECT_EQ(form.drive.geometry(), drive) << "keeps place and size";
    EXPECT_EQ(form.list.geometry(), list.adjusted(0, 0, 0, -50)) << "height only";
    EXPECT_EQ(form.view.geometry(), view.adjusted(0, 0, -100, -50)) << "both";
    EXPECT_EQ(form.status.geometry(), QRect(0, status.y() - 50, status.width() - 100, status.height()));
}

TEST(Form, LayoutScalesByTheTextHeightRatioToThirteen)
{
    TFont large;
    large.Height = -22;
    const int textHeight = large.TextHeight();
    ASSERT_NE(textHeight, 13);
    LayoutForm form(large);
    QFont own("Liberation Mono");
    own.setPixelSize(11);
    form.view.setFont(own);
    form.AfterConstruction();
    // Design lengths times textHeight / 13, rounded to nearest; at a text height of 26, for
    // example, 145 becomes 290.
    auto scaled = [&](int v) { return static_cast<int>(std::lround(v * textHeight / 13.0)); };
    EXPECT_EQ(form.drive.geometry(), QRect(scaled(4), scaled(4), scaled(145), scaled(22)));
    EXPECT_EQ(form.ClientWidth(), scaled(798));
    EXPECT_EQ(form.ClientHeight(), scaled(286));
    // A negative Height is a pixel size, scaled like any length.
    EXPECT_EQ(form.Font().Height, -scaled(22));
    EXPECT_EQ(form.view.font().pixelSize(), scaled(11)) << "own fonts scale too";
    // After construction lengths are taken as they are.
    form.SetWidth(500);
    EXPECT_EQ(form.Width(), 500);
}

// The form reads its design font's height from the face of the scaled font:
// it must be what loading the font at the design size measures.
TEST(Form, TextHeightReadFromAnotherSizesFaceIsTheMeasuredOne)
{
    for (const char* name : {"MS Sans Serif", "Courier New", "DejaVu Sans"}) {
        for (const int size : {8, 11, 13, 22}) {
            const TFont font {name, -size};
            for (const int other : {11, 13, 17}) {
                const TFont loaded {name, -other};
                // The height read from the face of a font loaded at another size must equal the
                // height measured by loading the font at its own size, for every face, size and
                // other size.
                EXPECT_EQ(font.TextHeightFromFaceOf(loaded.ToQFont()), font.TextHeight())
                    << name << " at " << size << " from " << other;
            }
        }
    }
}

TEST(Form, ScreenCenterPlacesTheOuterSizeTruncatedAndNotBelowZero)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const QSize outer : {QSize(301, 201), QSize(screen.width() + 40, screen.height() + 10)}) {
        TForm form;
        form.SetWidth(outer.width());
        form.SetHeight(outer.height());
        form.SetPosition(TPosition::poScreenCenter);
        form.show();
        // Integer division truncates: a 301-wide window on a 1920-wide screen gets (1920 - 301) /
        // 2 = 809. A window wider than the screen gets an offset of 0 rather than a negative one.
        EXPECT_EQ(form.Left(), screen.x() + std::max(0, (screen.width() - outer.width()) / 2));
        EXPECT_EQ(form.Top(), screen.y() + std::max(0, (screen.height() - outer.height()) / 2));
    }
}

TEST(Form, CloseRunsOnCloseAndCaNoneKeepsTheWindow)
{
    std::vector<std::string> reports;
    // The reporter is swapped to collect messages and the previous one restored at the end, so
    // other tests keep theirs.
    const ErrorReporter previous = SetErrorReporter([&](const std::string& t) { reports.push_back(t); });
    TForm form;
    int closed = 0;
    QObject::connect(&form, &TForm::Closed, [&] { ++closed; });
    TCloseAction next = TCloseAction::caNone;
    form.OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        // Every call starts with caHide; setting caNone keeps the window.
        EXPECT_EQ(action, TCloseAction::caHide);
        if (next == TCloseAction::caFree)
            throw std::runtime_error("Failed to set data for 'Width'");
        action = next;
    };
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    next = TCloseAction::caFree; // the handler fails: reported, the window stays
    // A throwing handler is reported through the error reporter and the window stays open.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(reports, (std::vector<std::string> {"Failed to set data for 'Width'"})) << "' sorts before .";
    next = TCloseAction::caHide;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // Closed fires only for the close that hid the window.
    EXPECT_EQ(closed, 1);
    SetErrorReporter(previous);
}

TEST(Form, ACloseHandlerThatFailsAgainNoLongerKeepsTheWindowOpen)
{
    std::vector<std::string> reports;
    const ErrorReporter previous = SetErrorReporter([&](const std::string& t) { reports.push_back(t); });
    TForm form;
    int calls = 0;
    form.OnClose = [&](TObject*, TCloseAction&) {
        ++calls;
        throw ERegistryException("Failed to set data for 'File'");
    };
    form.show();
    EXPECT_FALSE(form.close()); // the first failure keeps the window open
    EXPECT_TRUE(form.isVisible());
    // The second failure in a row is still reported but no longer blocks, so a handler that always
    // throws cannot hold the window open.
    EXPECT_TRUE(form.close()); // the handler runs again, fails again, and the user still gets out
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reports.size(), 2u);
    SetErrorReporter(previous);
}

// A stored size may be any 32-bit value. Less the frame, the smallest ones
// once wrapped around to a huge window that froze the desktop.
TEST(Form, AnyOuterSizeGivesAWindowWithinTheAvailableArea)
{
    LayoutForm form;
    form.AfterConstruction();
    const QSize area = form.screen()->availableGeometry().size();
    for (const std::uint32_t bits : {0x80000000u, 0x80000001u, 0x80000007u, 0x80000008u, 0x80000021u, 0x80000022u,
             0xFFFF8000u, 0xFFFFFFFFu, 0u, 1u, 8u, 100000u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(bits);
        // Values with the top bit set turn negative: 0x80000000 becomes the smallest int and
        // 0xFFFFFFFF becomes -1.
        const auto value = static_cast<int>(bits);
        form.SetWidth(value);
        form.SetHeight(value);
        EXPECT_LE(form.Width(), area.width());
        EXPECT_LE(form.Height(), area.height());
        // Zero or less keeps a small window that can still be seen and grabbed.
        EXPECT_GE(form.ClientWidth(), 100);
        EXPECT_GE(form.ClientHeight(), 50);
    }
    // While the stored layout is built, sizes are taken as given.
    TForm loading;
    // Without AfterConstruction the form counts as loading, so 5000 is kept even beyond any
    // screen.
    loading.SetWidth(5000);
    EXPECT_EQ(loading.Width(), 5000);
}

TEST(Form, TabOrderActiveControlAndWheelGoToTheFocusedControl)
{
    LayoutForm form;
    WheelRecorder focused, pointed;
    form.Place(&focused, 10, 100, 50, 50, {akLeft, akTop}, 5);
    form.Place(&pointed, 70, 100, 50, 50, {akLeft, akTop}, 4);
    focused.setFocusPolicy(Qt::StrongFocus);
    pointed.setFocusPolicy(Qt::StrongFocus);
    // Set before AfterConstruction, the active control takes the focus when the form is activated.
    form.SetActiveControl(&form.list);
    form.AfterConstruction();
    form.show();
    ASSERT_TRUE(Input::Activate(&form));
    EXPECT_EQ(QApplication::focusWidget(), &form.list);

    // Tab visits the focusable controls by tab order, not by creation order.
    std::vector<QWidget*> sequence;
    // Walks the focus chain once round, keeping only controls that Tab can reach.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            sequence.push_back(w);
    }
    // Tab numbers 0, 1, 2, 4, 5 decide the order: pointed (4) comes before focused (5) though
    // placed after it.
    EXPECT_EQ(sequence, (std::vector<QWidget*> {&form.drive, &form.list, &form.view, &pointed, &focused}));

    focused.setFocus();
    // One notch down (angle delta -120) aimed at pointed's own position.
    QWheelEvent wheel(QPointF(5, 5), pointed.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pointed, &wheel);
    // The form routes the wheel to the focused control, not the one under the pointer.
    EXPECT_EQ(focused.wheels, 1);
    EXPECT_EQ(pointed.wheels, 0);
}
