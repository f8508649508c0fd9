/*
 * Tests the find bar over the main form's results view by driving it only with simulated
 * keystrokes, clicks and wheel turns, then checking the view's selection and highlights, the bar's
 * status text, the focus and the widgets' geometry. The fixture writes two CSV result files, opens
 * the first, builds the bar on the form and activates the window; each test then opens the bar
 * with Ctrl+F before it types. Expected positions are found in the view's own UTF-32 text instead
 * of being written as fixed offsets, so they follow however the file was loaded. settle() runs
 * after each input so its effects are visible before any check.
 */
#include "features/find/FindBar.h"

#include "controls/QelDriveComboBox.h"
#include "platform/core/CodePage.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/StatusBar.h"
#include "support/CaseNames.h"
#include "widgets/Keystroke.h"
#include "widgets/WindowMouse.h"
#include "window/AppFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>

namespace {

// Names in both alphabets and cases; "ann" stands three times, in three cases.
const QString kResults = QStringLiteral("1,60000,RDG,Ann Lee\r\n"
                                        "2,61000,NRT,\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432\r\n"
                                        "3,62000,RDG,Joanna ANNE\r\n"
                                        "4,63000,NRT,\u0401\u043B\u043A\u0438\u043D\r\n"
                                        "5,64000,RDG,Who? Nobody\r\n");

// Five passes of the event loop, so that events posted while earlier ones were being handled also
// get to run before the test reads anything.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class FindBarTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // r1.csv goes through ToCodePage before it is written, so its Cyrillic names reach the
        // view by the same route a real file's bytes would; r2.csv is plain ASCII and is only used
        // when the test switches files.
        folder.MakeFile("r1.csv", ToCodePage(kResults));
        folder.MakeFile("r2.csv", "1,60000,RDG,Hanna Annala\r\n");
        Start();
        ChooseFile("r1.csv");
        // The bar is built after r1.csv is chosen, so it starts over a view that already holds the
        // results.
        bar = new FindBar(*Form1);
        ASSERT_TRUE(Input::Activate(Form1));
        settle();
        // Guards every later At() call: if the file did not load, each expected position would
        // come from a failed find.
        ASSERT_NE(Text().find(U"Joanna"), std::u32string::npos);
    }

    static TRichEdit& View() { return *Form1->QelRichEdit1; }
    static const std::u32string& Text() { return View().Document().Text(); }
    // Where `exact` stands in the view's text.
    static int At(const QString& exact) { return static_cast<int>(Text().find(FromQString(exact))); }
    static int Selected() { return View().Document().SelStart(); }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Input::Keystroke(Form1, key, modifiers);
        settle();
    }
    // Types into whatever has the focus, one key a character.
    static void Type(const QString& text)
    {
        for (QChar c : text) {
            // Only ASCII letters get a key code: the upper-cased letter's offset from 'A' is added
            // to Key_A, so 'n' gives Key_A + 13, which is Key_N. Any other character, such as a
            // Cyrillic letter, is sent with key 0 and carries only its text.
            const int key = c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0;
            Input::Keystroke(Form1, key, Qt::NoModifier, QString(c));
        }
        settle();
    }

    // The bar's button whose tip starts with `tip`.
    QToolButton* Button(const char* tip) const
    {
        // Matching on a prefix lets a tip carry more text after the name; nullptr comes back when
        // no button matches, and callers assert against it.
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->toolTip().startsWith(QLatin1String(tip)))
                return button;
        return nullptr;
    }

    FindBar* bar = nullptr;
};

TEST_F(FindBarTest, FindsAsYouTypeAndStepsBothWaysRoundTheEnds)
{
    // Ctrl+F must both show the bar and put the focus in its field, or Type() would type into the
    // view.
    Press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), bar->Field());
    Type(QStringLiteral("ann"));
    // "anna" is the lower-case run inside "Joanna" and "ANNE" is the capital one, so these are the
    // three matches the status counts, in text order, all found by a case-insensitive search for
    // "ann".
    const int ann = At(QStringLiteral("Ann")), joanna = At(QStringLiteral("anna")), anne = At(QStringLiteral("ANNE"));
    EXPECT_EQ(Selected(), ann);
    EXPECT_EQ(ToUtf8(View().SelText()), "Ann");
    EXPECT_EQ(bar->Status(), QStringLiteral("1 of 3"));

    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int selected;
        const char* status;
    };
    // Traced from match 1: Return and F3 step forward to 2 and 3; Enter from 3 wraps to 1 and says
    // so; Shift+Return from 1 wraps back to 3; Shift+F3 steps back to 2. Every step must select
    // exactly three characters.
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, joanna, "2 of 3"},
        {Qt::Key_F3, Qt::NoModifier, anne, "3 of 3"},
        {Qt::Key_Enter, Qt::NoModifier, ann, "1 of 3, wrapped to the start"},
        {Qt::Key_Return, Qt::ShiftModifier, anne, "3 of 3, wrapped to the end"},
        {Qt::Key_F3, Qt::ShiftModifier, joanna, "2 of 3"},
    };
    for (const Step& step : steps) {
        Press(step.key, step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << step.status;
        EXPECT_EQ(View().Document().SelLength(), 3) << step.status;
        EXPECT_EQ(bar->Status().toStdString(), step.status);
    }

    // Every match is highlighted; the current one stands out.
    std::map<int, QColor> highlighted;
    // Keyed by start so the order the view lists its highlights in does not matter; after the last
    // step the current match is the one in "Joanna".
    for (const TRichEdit::Highlight& h : View().Highlights()) {
        EXPECT_EQ(h.end - h.start, 3);
        highlighted[h.start] = h.color;
    }
    // Comparing whole maps also proves there is no fourth highlight.
    EXPECT_EQ(highlighted,
        (std::map<int, QColor> {
            {ann, FindBar::MatchColor}, {joanna, FindBar::CurrentMatchColor}, {anne, FindBar::MatchColor}}));
}

// `typed` goes into the field; `found` is the exact text the view must select, in the file's own
// case.
struct CyrillicCase {
    const char* what;
    QString typed;
    QString found;
};

class FindBarCyrillic : public FindBarTest, public testing::WithParamInterface<CyrillicCase> { };

// Each typed string occurs exactly once in r1.csv when case is ignored, hence "1 of 1".
TEST_P(FindBarCyrillic, MatchesEitherCase)
{
    Press(Qt::Key_F, Qt::ControlModifier);
    Type(GetParam().typed);
    EXPECT_EQ(ToQString(View().SelText()), GetParam().found);
    EXPECT_EQ(bar->Status(), QStringLiteral("1 of 1"));
}

// The last argument names each instance from `what` through CaseName.
INSTANTIATE_TEST_SUITE_P(Names, FindBarCyrillic,
    testing::Values(CyrillicCase {"lower_for_capital", QStringLiteral("\u0438\u0432\u0430\u043D"), // иван
                        QStringLiteral("\u0418\u0432\u0430\u043D")},
        CyrillicCase {"capitals_for_lower", QStringLiteral("\u041F\u0415\u0422\u0420\u041E\u0412"), // ПЕТРОВ
            QStringLiteral("\u041F\u0435\u0442\u0440\u043E\u0432")},
        CyrillicCase {"yo", QStringLiteral("\u0451\u043B\u043A"), QStringLiteral("\u0401\u043B\u043A")}), // ёлк
    [](const testing::TestParamInfo<CyrillicCase>& info) { return CaseName(info.param.what); });

TEST_F(FindBarTest, NoMatchIsSaidAndMovesNothing)
{
    Press(Qt::Key_F, Qt::ControlModifier);
    Type(QStringLiteral("ann"));
    const int ann = At(QStringLiteral("Ann"));
    ASSERT_EQ(Selected(), ann);

    // "ann" becomes "annx", which is nowhere in the text: the selection stays on the last match
    // and every highlight goes.
    Type(QStringLiteral("x"));
    EXPECT_EQ(bar->Status(), QStringLiteral("no match"));
    EXPECT_EQ(Selected(), ann);
    EXPECT_TRUE(View().Highlights().empty());
    // F3 with no match must neither move the selection nor change the status.
    Press(Qt::Key_F3);
    EXPECT_EQ(bar->Status(), QStringLiteral("no match"));
    EXPECT_EQ(Selected(), ann);

    // A character the code page lacks finds nothing, not the "?" it would become.
    bar->Field()->setText(QStringLiteral("o\u65E5"));
    EXPECT_EQ(bar->Status(), QStringLiteral("no match"));
    bar->Field()->clear();
    // An empty field gives an empty status and leaves no highlights.
    EXPECT_EQ(bar->Status(), QString());
    EXPECT_TRUE(View().Highlights().empty());
}

TEST_F(FindBarTest, EscapeClosesTheBarAndTheViewHasTheMatchToCopy)
{
    // Cleared first so the check below can only pass through this test's own copy.
    QGuiApplication::clipboard()->clear();
    Press(Qt::Key_F, Qt::ControlModifier);
    Type(QStringLiteral("ann"));
    // In the field, Ctrl+C with nothing selected there copies the match.
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));
    // Cleared again so the next check proves that the view's own Ctrl+C copies the match it kept.
    QGuiApplication::clipboard()->clear();

    Press(Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), &View());
    EXPECT_EQ(ToUtf8(View().SelText()), "Ann");
    EXPECT_TRUE(View().Highlights().empty());
    // Closing gives back the strip at the bottom of the view that the bar lay over.
    EXPECT_EQ(View().BottomInset(), 0);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ann"));

    // Opened again: the last search is there, selected to be typed over; F3
    // goes on from the selected match. Escape in the view closes it too.
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(bar->Field()->selectedText(), QStringLiteral("ann"));
    EXPECT_EQ(View().Highlights().size(), 3u);
    // The focus moves to the view to show F3 also works there, stepping from the kept "Ann" to
    // "anna".
    View().setFocus();
    Press(Qt::Key_F3);
    EXPECT_EQ(Selected(), At(QStringLiteral("anna")));
    Press(Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), &View());
}

TEST_F(FindBarTest, LeavesTheLayoutTheTextAndTheColourAlone)
{
    // Every control whose place must stay unchanged while the bar is shown and after it is closed.
    const std::vector<QWidget*> controls {Form1->QelLabel1, Form1->QelDriveComboBox1, Form1->QelDirectoryListBox1,
        Form1->QelFileListBox1, Form1->FilterComboBox1, Form1->QelRichEdit1, Form1->StatusBar1};
    auto geometries = [&] {
        std::vector<QRect> all {Form1->geometry()};
        for (QWidget* control : controls)
            all.push_back(control->geometry());
        return all;
    };
    const std::vector<QRect> before = geometries();
    const std::u32string text = Text();
    // The revision proves nothing edited the document, even if an edit had left the same text
    // behind.
    const auto revision = View().Document().ContentRevision();
    const TColor colour = View().Color();
    // Taken before the bar opens; the bar's height must equal how much this area then shrinks.
    const QRect textArea = View().viewport()->geometry();

    Press(Qt::Key_F, Qt::ControlModifier);
    Type(QStringLiteral("ann"));
    Press(Qt::Key_Return);
    EXPECT_EQ(geometries(), before);
    // The bar lies over the bottom edge of the view's text area.
    auto barPlace = [] {
        return QRect(View().mapTo(Form1, View().BottomInsetRect().topLeft()), View().BottomInsetRect().size());
    };
    EXPECT_EQ(bar->geometry(), barPlace());
    EXPECT_EQ(bar->height(), textArea.height() - View().viewport()->height());
    // The bar lies wholly inside the view, not over its neighbours.
    EXPECT_TRUE(QRect(View().mapTo(Form1, QPoint()), View().size()).contains(bar->geometry()));

    // The wheel goes to the focused field, not to the view's colour.
    Input::Wheel(View().viewport(), -120);
    EXPECT_EQ(View().Color(), colour);
    EXPECT_EQ(Text(), text);
    EXPECT_EQ(View().Document().ContentRevision(), revision);
    EXPECT_TRUE(View().ReadOnly());
    EXPECT_TRUE(Form1->QelRichEdit1->InsertMode());

    // The bar follows the view when the window grows.
    Form1->resize(Form1->width() + 120, Form1->height() + 90);
    settle();
    EXPECT_EQ(bar->geometry(), barPlace());
    // The old size is put back so the last geometry check compares against `before`.
    Form1->resize(before.front().size());
    settle();

    Press(Qt::Key_Escape);
    EXPECT_EQ(geometries(), before);
    EXPECT_EQ(View().viewport()->geometry(), textArea);
}

TEST_F(FindBarTest, AnotherFileShowsItsOwnMatches)
{
    Press(Qt::Key_F, Qt::ControlModifier);
    Type(QStringLiteral("ann"));
    // Switching to r2.csv with the bar open searches the new text: "Hanna Annala" holds "anna" in
    // Hanna and "Ann" in Annala.
    ChooseFile("r2.csv");
    settle();
    // grab() paints the viewport once before the highlights are read.
    View().viewport()->grab();
    std::vector<int> starts;
    for (const TRichEdit::Highlight& h : View().Highlights())
        starts.push_back(h.start);
    EXPECT_EQ(starts, (std::vector<int> {At(QStringLiteral("anna")), At(QStringLiteral("Ann"))}));
    // No match is current yet, so the status gives only the count.
    EXPECT_EQ(bar->Status(), QStringLiteral("2 matches"));
    // Ctrl+F again focuses the field, and Return then selects the first match in text order.
    Press(Qt::Key_F, Qt::ControlModifier);
    Press(Qt::Key_Return);
    EXPECT_EQ(Selected(), At(QStringLiteral("anna")));
}

// A screen reader names every button of the bar, and the status bar says
// what the field is for while it has the focus, as for every control.
TEST_F(FindBarTest, ButtonsAreNamedAndTheFieldHasAHint)
{
    // The file list's known hint gives a baseline, which also shows that Hint() follows the focus.
    Form1->QelFileListBox1->setFocus();
    settle();
    ASSERT_EQ(Hint(), "Choose a file");
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Hint(), "Find a name in the results");
    Type(QStringLiteral("ann"));

    std::vector<std::string> buttons;
    // Collects the names of buttons at any depth of the bar's accessibility tree; std::function
    // lets the lambda call itself.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child->role() == QAccessible::Button)
                buttons.push_back(child->text(QAccessible::Name).toStdString());
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(bar));
    // Sorted so the order the buttons appear in the tree does not matter.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string> {"Clear", "Close", "Next match", "Previous match"}));

    Press(Qt::Key_Escape);
    // After Escape the focus is back in the view, so the view's wheel hint shows again.
    EXPECT_EQ(Hint(), "By rotation mouse's Scroll Wheel - choose color. Press down Scroll Wheel - reset color");
}

// The arrows are drawn as an enabled button's text is, and a click on them
// steps through the matches.
TEST_F(FindBarTest, ArrowButtonsLookEnabledAndStep)
{
    Press(Qt::Key_F, Qt::ControlModifier);
    Type(QStringLiteral("ann"));
    ASSERT_EQ(bar->Status(), QStringLiteral("1 of 3"));
    // The Active ButtonText colour is the reference that a greyed, disabled-looking arrow would
    // miss.
    const QColor text = bar->palette().color(QPalette::Active, QPalette::ButtonText);
    for (const char* name : {"Previous match", "Next match"}) {
        SCOPED_TRACE(name);
        QToolButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        ASSERT_TRUE(button->text().isEmpty()) << "drawn as text, not as the theme's picture";
        // The arrow's ink: every pixel far from the button's face. Its
        // darkest pixels are the text colour, not a greyed one.
        const QImage image = button->grab().toImage();
        // The pixel at (1, 1) is taken as the button's face.
        const QColor face = image.pixelColor(1, 1);
        int ink = 0;
        int closest = INT_MAX;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int fromFace = std::abs(c.red() - face.red()) + std::abs(c.green() - face.green())
                    + std::abs(c.blue() - face.blue());
                // Distance is the sum of the channel differences: a pixel 20 away in each channel
                // totals 60 and counts as ink, while 59 or less counts as face.
                if (fromFace < 60)
                    continue;
                ++ink;
                closest = std::min(closest,
                    std::abs(c.red() - text.red()) + std::abs(c.green() - text.green())
                        + std::abs(c.blue() - text.blue()));
            }
        EXPECT_GT(ink, 10) << "no arrow drawn";
        // At least one ink pixel must lie within a total distance of 30 from the text colour.
        EXPECT_LT(closest, 30) << "the arrow is paler than the button's text";
    }

    const int ann = At(QStringLiteral("Ann")), joanna = At(QStringLiteral("anna")), anne = At(QStringLiteral("ANNE"));
    QToolButton* next = Button("Next match");
    QToolButton* previous = Button("Previous match");
    ASSERT_EQ(Selected(), ann);
    // One click on Next goes from match 1 to 2; two clicks on Previous go 2 to 1, then wrap to 3,
    // which gives the wrapped-to-the-end status.
    Input::WindowClick(next, next->rect().center());
    settle();
    EXPECT_EQ(Selected(), joanna);
    Input::WindowClick(previous, previous->rect().center());
    Input::WindowClick(previous, previous->rect().center());
    settle();
    EXPECT_EQ(Selected(), anne);
    EXPECT_EQ(bar->Status(), QStringLiteral("3 of 3, wrapped to the end"));
    // The clicks must leave the focus in the field, so typing can go on.
    EXPECT_EQ(QApplication::focusWidget(), bar->Field());
}

} // namespace
