/*
 * Checks the main window's keyboard, wheel and mouse input: the focus and hint after the first
 * activation, the Tab order with each control's hint, the wheel stepping the results view's
 * colour, the middle button's reset, modifier keys that must not read a file again, and choosing a
 * lone file by key. Hints are read from the status bar after each step, and colours are compared
 * as TColor numbers.
 */
#include "controls/QelDriveComboBox.h"
#include "platform/widgets/FilterComboBox.h"
#include "window/AppFixture.h"

#include <QScrollBar>

namespace {

using MainWindowInputTest = AppFixture;

using Input::Wheel;

// Each line has the form "i,60000+i,X,Runner i" followed by CRLF, for example "3,60003,X,Runner
// 3"; 200 such lines are more than the view shows at once.
std::string manyLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + "," + std::to_string(60000 + i) + ",X,Runner " + std::to_string(i) + "\r\n";
    return text;
}

const char* const viewHint = "By rotation mouse's Scroll Wheel - choose color. Press down Scroll Wheel - reset color";

} // namespace

TEST_F(MainWindowInputTest, TheFirstActivationFocusesTheFileListWithItsHint)
{
    folder.MakeFile("r1.csv");
    Start();
    // Before activation the status bar still shows the text it starts with.
    EXPECT_EQ(Hint(), "qww") << "no hint before the window is active";
    ASSERT_TRUE(Input::Activate(Form1));
    EXPECT_EQ(QApplication::focusWidget(), Form1->QelFileListBox1);
    EXPECT_EQ(Hint(), "Choose a file");
}

TEST_F(MainWindowInputTest, TabVisitsTheControlsInOrderAndEachSetsItsHint)
{
    Start();
    ASSERT_TRUE(Input::Activate(Form1));
    // Starting from the file list, which has the focus after activation, five Tabs go through the
    // filter, view, drive and folder controls and back to the file list.
    const std::vector<std::pair<QWidget*, std::string>> steps {
        {Form1->FilterComboBox1, "Choose a file type"},
        {Form1->QelRichEdit1, viewHint},
        {Form1->QelDriveComboBox1, "Choose a drive"},
        {Form1->QelDirectoryListBox1, "Choose a folder"},
        {Form1->QelFileListBox1, "Choose a file"},
    };
    for (const auto& [control, hint] : steps) {
        // Each Tab is sent to whichever control has the focus at that moment, as a real key press
        // would be.
        Input::Key(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control) << "expected " << hint;
        EXPECT_EQ(Hint(), hint);
    }
}

TEST_F(MainWindowInputTest, TheWheelStepsTheViewColourFromWhiteAndScrollsTheText)
{
    folder.MakeFile("long.csv", manyLines(200));
    Start();
    ASSERT_TRUE(Input::Activate(Form1));
    ChooseFile("long.csv");
    TQelRichEdit* view = Form1->QelRichEdit1;
    // A click focuses only through the window system; give the focus as it would.
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(Hint(), viewHint);
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the view has scroll bars for its 200 lines";

    view->SetColor(clWhite);
    Wheel(view->viewport(), -120);
    // One notch down lowers the colour by one: 0x00FFFFFF becomes 0x00FFFFFE.
    EXPECT_EQ(view->Color(), 0x00FFFFFE);
    EXPECT_GT(bar->value(), 0) << "the text scrolls as well";

    view->SetColor(clWhite);
    const int scrolled = bar->value();
    Wheel(view->viewport(), 120);
    // One notch up adds one: 0x00FFFFFF + 1 = 0x01000000.
    EXPECT_EQ(view->Color(), 0x01000000) << "the value steps as a whole, past 24 bits";
    EXPECT_LT(bar->value(), scrolled);
}

// A notch the view cannot scroll with is left unused and travels on to its
// parents, as a real one does; the window does nothing with it, so the colour
// still moves by one step per notch.
TEST_F(MainWindowInputTest, OneNotchIsOneColourStepAlsoWhereTheViewCannotScroll)
{
    folder.MakeFile("two.csv", manyLines(2));
    folder.MakeFile("long.csv", manyLines(200));
    Start();
    ASSERT_TRUE(Input::Activate(Form1));
    TQelRichEdit* view = Form1->QelRichEdit1;
    QScrollBar* bar = view->verticalScrollBar();
    struct Case {
        const char* what;
        const char* file; // none: the empty view of a first start
        bool atEnd;
        int delta;
        TColor expected;
    };
    // In every case a notch down gives 0x00FFFFFE and a notch up gives 0x01000000, whether or not
    // the view can scroll in that direction.
    const Case cases[] = {
        {"an empty view, down", nullptr, false, -120, 0x00FFFFFE},
        {"an empty view, up", nullptr, false, 120, 0x01000000},
        {"a two-line file, down", "two.csv", false, -120, 0x00FFFFFE},
        {"a long file at its end, down", "long.csv", true, -120, 0x00FFFFFE},
        {"a long file at its top, up", "long.csv", false, 120, 0x01000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file)
            ChooseFile(c.file);
        view->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), view);
        QApplication::processEvents();
        // Putting the bar at 0 or at its maximum makes the case's direction one the view cannot
        // scroll in, where the case needs that.
        bar->setValue(c.atEnd ? bar->maximum() : 0);
        view->SetColor(clWhite);
        Wheel(view->viewport(), c.delta);
        EXPECT_EQ(view->Color(), c.expected) << std::hex << view->Color();
        // With the pointer over another control the wheel still reaches the view once.
        view->SetColor(clWhite);
        // The view keeps the focus, so the notch still changes its colour by exactly one step
        // although the pointer is over the file list.
        Wheel(Form1->QelFileListBox1->viewport(), c.delta);
        EXPECT_EQ(view->Color(), c.expected) << "pointer over the file list, " << std::hex << view->Color();
    }
}

// The wheel goes to the focused control wherever the pointer is, so the view's
// colour changes only while the view has the focus.
TEST_F(MainWindowInputTest, WithTheFileListFocusedTheWheelScrollsTheListAndKeepsTheColour)
{
    // Sixty files make the file list scroll, so a notch can be seen to move it.
    for (int i = 0; i < 60; ++i)
        folder.MakeFile("r" + std::to_string(100 + i) + ".csv");
    Start();
    ASSERT_TRUE(Input::Activate(Form1));
    TQelFileListBox* files = Form1->QelFileListBox1;
    ASSERT_EQ(QApplication::focusWidget(), files);
    QApplication::processEvents();
    QScrollBar* bar = files->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    TQelRichEdit* view = Form1->QelRichEdit1;
    view->SetColor(clWhite);

    // Both pointer positions scroll the focused file list and leave the view's colour at white.
    for (QWidget* under : {files->viewport(), view->viewport()}) {
        const int before = bar->value();
        Wheel(under, -120);
        EXPECT_GT(bar->value(), before) << "pointer over " << under->parentWidget()->objectName().toStdString();
        EXPECT_EQ(view->Color(), clWhite);
    }
}

TEST_F(MainWindowInputTest, TheMiddleButtonResetsTheViewToWhiteLeftAndRightChangeNothing)
{
    Start();
    TQelRichEdit* view = Form1->QelRichEdit1;
    // The start values include one above 24 bits and -1; left and right clicks must leave each one
    // as it is, and a middle click must set each to white.
    for (const TColor start : {clWindow, TColor(0x00123456), TColor(0x01000000), clBlack, TColor(-1)}) {
        view->SetColor(start);
        Input::Click(view->viewport(), QPoint(5, 5), Qt::LeftButton);
        Input::Click(view->viewport(), QPoint(5, 5), Qt::RightButton);
        EXPECT_EQ(view->Color(), start) << std::hex << start;
        Input::Click(view->viewport(), QPoint(5, 5), Qt::MiddleButton);
        EXPECT_EQ(view->Color(), clWhite) << std::hex << start;
    }
}

// Modifier keys select nothing, so they read nothing: after a folder whose
// first file is bad was opened, its error is not shown again, and the Alt of
// Alt+F4 leaves the close to go ahead.
TEST_F(MainWindowInputTest, ModifierKeysAloneReadNothing)
{
    // The second line of a.csv has "bad" in the time field, so opening the folder gives one report
    // when a.csv is shown as the first file.
    folder.MakeFile("races/a.csv", "1,61000,A,Abe\r\n2,bad,B,Bob\r\n");
    folder.MakeFile("races/b.csv", "1,61000,B,Bea\r\n");
    Start();
    ASSERT_TRUE(Input::Activate(Form1));
    OpenFolder(folder.Path("races"));
    ASSERT_EQ(reports.size(), 1u) << "the first file's invalid time";
    TQelFileListBox* files = Form1->QelFileListBox1;
    ASSERT_EQ(files->ItemIndex(), 0);

    for (QWidget* control : std::initializer_list<QWidget*> {
             files, Form1->QelDirectoryListBox1, Form1->QelDriveComboBox1, Form1->FilterComboBox1}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::TabFocusReason);
        // Each modifier key is pressed alone on the control; a fresh read would add a second
        // report or change the selection.
        for (const auto& [key, flag] : Input::ModifierKeys())
            Input::ModifierAlone(control, key, flag);
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(files->Directory(), folder.Path("races"));
        EXPECT_EQ(files->ItemIndex(), 0);
    }

    files->setFocus(Qt::TabFocusReason);
    // A bare Alt press comes first, as a real Alt+F4 starts, then the F4 press that carries the
    // modifier.
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(files, &alt);
    Input::Key(files, Qt::Key_F4, {}, Qt::AltModifier);
    EXPECT_TRUE(Form1->close()) << "the window manager's close after Alt+F4";
    EXPECT_EQ(reports.size(), 1u);
}

// A folder holding a single file: the keyboard alone can choose it.
TEST_F(MainWindowInputTest, TheOnlyFileOfAFolderCanBeChosenWithTheKeyboard)
{
    folder.MakeFile("only.csv", "1,61000,O,Ona\r\n");
    // Space carries its text " ", since the list may act on the key's text as well as on its code.
    const std::pair<int, QString> keys[]
        = {{Qt::Key_Down, {}}, {Qt::Key_Space, QStringLiteral(" ")}, {Qt::Key_Home, {}}};
    for (const auto& [key, text] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Each key gets a newly started window; Form1 is deleted and set to null at the end of the
        // loop, so TearDown's delete acts on a null pointer.
        Start();
        ASSERT_TRUE(Input::Activate(Form1));
        TQelFileListBox* files = Form1->QelFileListBox1;
        ASSERT_EQ(QApplication::focusWidget(), files);
        // No file is selected at the start, so the single key press alone must select the only
        // entry and show it.
        ASSERT_EQ(files->ItemIndex(), -1);
        Input::Key(files, key, text);
        EXPECT_EQ(files->ItemIndex(), 0);
        EXPECT_EQ(Label(), "only.csv");
        EXPECT_NE(ViewText().find("Ona"), std::string::npos) << ViewText();
        delete Form1;
        Form1 = nullptr;
    }
    EXPECT_TRUE(reports.empty());
}
