/*
 * Checks what an accessibility client finds in the main window: each control's role and name, a
 * name for every child of the window, the results view's text, and name-change events for the
 * label and status bar. Each test starts the window through StartDescribed, which writes a
 * two-line results file, names the controls and activates the window, and then chooses that file
 * so that the label, view and status bar have something to report.
 */
#include "platform/widgets/Accessibility.h"

#include "platform/widgets/FilterComboBox.h"
#include "window/AppFixture.h"
#include "window/ControlNames.h"

#include <QAccessible>
#include <QAccessibleTextInterface>

namespace {

// What a screen reader finds in the window: every control named, with the
// role it expects, as start-up describes them.
class AccessibilityTest : public AppFixture {
protected:
    void StartDescribed()
    {
        folder.MakeFile("r1.csv", "1,61000,A,Ann Ash\r\n2,62000,B,$F00Bob Birch\r\n");
        Start();
        NameControls(*Form1);
        Input::Activate(Form1);
    }

    // Qt keeps ownership of the returned interface in its cache, so the tests never delete it.
    static QAccessibleInterface* Describe(QObject* control) { return QAccessible::queryAccessibleInterface(control); }
};

struct Described {
    const char* control;
    QAccessible::Role role;
    const char* name;
};

class ControlDescriptions : public AccessibilityTest, public testing::WithParamInterface<Described> { };

TEST_P(ControlDescriptions, HaveTheirRoleAndName)
{
    StartDescribed();
    ChooseFile("r1.csv");
    // The window is not one of its own children, so findChild cannot find "Form1" and the window
    // itself is taken instead.
    QObject* control
        = GetParam().control == std::string("Form1") ? Form1 : Form1->findChild<QObject*>(GetParam().control);
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* iface = Describe(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), GetParam().role);
    // The label's expected name is the chosen file, "r1.csv", and the status bar's is the file
    // list's hint, since activation gives the file list the focus.
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), GetParam().name);
}

// The generator names each case after its control, so a failure reads as, for example,
// HaveTheirRoleAndName/QelLabel1.
INSTANTIATE_TEST_SUITE_P(Window, ControlDescriptions,
    testing::Values(Described {"Form1", QAccessible::Window, "Race results (Brevanta. Quessel software developer)"},
        Described {"QelDriveComboBox1", QAccessible::ComboBox, "Drive"},
        Described {"QelDirectoryListBox1", QAccessible::List, "Folders"},
        Described {"QelFileListBox1", QAccessible::List, "Results files"},
        Described {"FilterComboBox1", QAccessible::ComboBox, "File type"},
        Described {"QelLabel1", QAccessible::StaticText, "r1.csv"},
        Described {"QelRichEdit1", QAccessible::EditableText, "Results"},
        Described {"StatusBar1", QAccessible::StatusBar, "Choose a file"}),
    [](const testing::TestParamInfo<Described>& info) { return std::string(info.param.control); });

TEST_F(AccessibilityTest, EveryControlOfTheWindowIsNamed)
{
    StartDescribed();
    ChooseFile("r1.csv");
    QAccessibleInterface* window = Describe(Form1);
    // Seven children: the eight described entries minus the window itself.
    ASSERT_EQ(window->childCount(), 7);
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty())
            << child->object()->objectName().toStdString() << " has no name";
    }
    // A selector's name says what it is for; its value is the entry it shows.
    EXPECT_EQ(
        Describe(Form1->FilterComboBox1)->text(QAccessible::Value).toStdString(), "File race results BRV (*.csv)");
}

TEST_F(AccessibilityTest, ResultsViewExposesTheShownFileAsReadOnlyText)
{
    StartDescribed();
    ChooseFile("r1.csv");
    QAccessibleInterface* view = Describe(Form1->QelRichEdit1);
    EXPECT_TRUE(view->state().readOnly);
    EXPECT_TRUE(view->state().multiLine);
    QAccessibleTextInterface* text = view->textInterface();
    ASSERT_NE(text, nullptr);
    QString expected = QString::fromStdString(ViewText());
    // The text interface is expected to give each line end as a single newline, so the CRLF ends
    // in ViewText are turned into "\n" before comparing.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(text->text(0, text->characterCount()), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("Bob Birch")));
}

// A screen reader hears the caption and the hint when they change.
TEST_F(AccessibilityTest, CaptionAndHintChangesAreAnnounced)
{
    StartDescribed();
    std::vector<QObject*> renamed;
    // The previous sink is kept and put back after the two actions, so events from later tests do
    // not reach a lambda whose captured vector is gone.
    const AccessibleEventSink previous = SetAccessibleEventSink([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::NameChanged)
            renamed.push_back(event.object());
    });
    ChooseFile("r1.csv");
    // Moving the focus to the view changes the status bar to the view's hint, which gives the
    // status bar's NameChanged event and the name checked below.
    Form1->QelRichEdit1->setFocus();
    SetAccessibleEventSink(previous);

    EXPECT_NE(std::find(renamed.begin(), renamed.end(), Form1->QelLabel1), renamed.end());
    EXPECT_NE(std::find(renamed.begin(), renamed.end(), Form1->StatusBar1), renamed.end());
    EXPECT_EQ(Describe(Form1->StatusBar1)->text(QAccessible::Name).toStdString(),
        "By rotation mouse's Scroll Wheel - choose color. Press down Scroll Wheel - reset color");
}

} // namespace
