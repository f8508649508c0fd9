/*
 * Tests that the find, export and print shortcuts reach their commands from any of the window's
 * five controls, and that the controls' own keys never start them. SetUp makes a results file,
 * starts the window, chooses the file and attaches FindBar, ResultsExport and ResultsPrint, with
 * their dialogs replaced by counters that decline. Each of the five command actions bumps one
 * shared counter when triggered. Press sends a keystroke to the window and lets pending events run
 * before the next check.
 */
#include "controls/QelDriveComboBox.h"
#include "features/export/ResultsExport.h"
#include "features/export/ResultsPrint.h"
#include "features/find/FindBar.h"
#include "platform/widgets/FilterComboBox.h"
#include "widgets/Keystroke.h"
#include "window/AppFixture.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>

namespace {

void settle()
{
    // Several rounds of processEvents let events posted by earlier events, such as focus changes
    // and queued signals, also run before the test looks.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Find (Ctrl+F, F3, Shift+F3), export (Ctrl+E) and print (Ctrl+P) attached
// to the window as start-up attaches them, with the dialogs answered by the test.
class ResultsCommandsKeysTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        folder.MakeFile("r1.csv", "1,60000,RDG,Ann Lee\r\n2,61000,NRT,Bob Ann\r\n");
        folder.MakeDir("sub");
        Start();
        ChooseFile("r1.csv");
        find = new FindBar(*Form1);
        auto* exporter = new ResultsExport(*Form1);
        auto* printer = new ResultsPrint(*Form1);
        // Returning no target acts as a cancelled save dialog, so the export writes nothing;
        // returning false from AskPrinter likewise declines printing.
        exporter->ChooseTarget = [this](const ResultsExport::Target&) {
            ++exports;
            return std::nullopt;
        };
        printer->AskPrinter = [this](QPrinter&) {
            ++prints;
            return false;
        };
        for (QAction* action :
            {find->FindAction(), find->NextAction(), find->PreviousAction(), exporter->Action(), printer->Action()})
            QObject::connect(action, &QAction::triggered, [this] { ++commands; });
        // Keystrokes are delivered only to an active window, so nothing below means anything if
        // activation fails.
        ASSERT_TRUE(Input::Activate(Form1));
        settle();
    }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        Input::Keystroke(Form1, key, modifiers, text);
        settle();
    }

    static std::vector<QWidget*> Controls()
    {
        return {Form1->QelDriveComboBox1, Form1->QelDirectoryListBox1, Form1->QelFileListBox1, Form1->FilterComboBox1,
            Form1->QelRichEdit1};
    }

    FindBar* find = nullptr;
    int exports = 0;
    int prints = 0;
    int commands = 0;
};

TEST_F(ResultsCommandsKeysTest, CommandKeysWorkWhereverTheFocusIs)
{
    for (QWidget* control : Controls()) {
        const std::string name = control->objectName().toStdString();
        control->setFocus();
        Press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), find->Field()) << name;
        Press(Qt::Key_Escape);
        EXPECT_TRUE(find->isHidden()) << name;

        control->setFocus();
        // F3 and Shift+F3 must open the bar even while it is closed, so each is tried after Close.
        Press(Qt::Key_F3);
        EXPECT_TRUE(find->isVisible()) << name;
        find->Close();
        control->setFocus();
        Press(Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_TRUE(find->isVisible()) << name;
        find->Close();

        control->setFocus();
        Press(Qt::Key_E, Qt::ControlModifier);
        Press(Qt::Key_P, Qt::ControlModifier);
    }
    // Worked count: five controls with one Ctrl+E and one Ctrl+P each give 5 exports and 5 prints,
    // and five commands per control (Ctrl+F, F3, Shift+F3, Ctrl+E, Ctrl+P) give 25 triggers.
    EXPECT_EQ(exports, 5);
    EXPECT_EQ(prints, 5);
    EXPECT_EQ(commands, 5 * 5);
}

// The keys the window and its controls have of their own still reach them
// and start none of the commands, also while the find bar is open.
TEST_F(ResultsCommandsKeysTest, TheControlsKeysStayTheirs)
{
    TQelRichEdit* view = Form1->QelRichEdit1;
    find->Open();
    ASSERT_TRUE(find->isVisible());

    // Tab goes round the five controls in their order; the field is reached with Ctrl+F only.
    Form1->QelDriveComboBox1->setFocus();
    std::vector<QWidget*> visited;
    // Five Tabs from the drive box pass the other four controls and wrap back to it, skipping the
    // find field even though the bar is open.
    for (int i = 0; i < 5; ++i) {
        Press(Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> order {Form1->QelDirectoryListBox1, Form1->QelFileListBox1, Form1->FilterComboBox1,
        Form1->QelRichEdit1, Form1->QelDriveComboBox1};
    EXPECT_EQ(visited, order);

    // The view's own keys: Insert in every combination, selection and copying.
    view->setFocus();
    const bool insertMode = view->InsertMode();
    Press(Qt::Key_Insert);
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_NE(view->InsertMode(), insertMode);
    Press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->Document().SelLength(), view->Document().Length());
    QGuiApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    Press(Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home then Ctrl+Shift+End selects from the start to the end, so the selection must again
    // cover the whole document.
    Press(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->Document().SelLength(), view->Document().Length());

    // Enter opens the folder list's highlighted folder.
    TQelDirectoryListBox* folders = Form1->QelDirectoryListBox1;
    folders->setFocus();
    // If no row's path matches the sub folder, the current row stays as it was and the Directory
    // check below fails.
    for (int i = 0; i < folders->count(); ++i)
        if (folders->ItemPath(i) == folder.Path("sub"))
            folders->setCurrentRow(i);
    Press(Qt::Key_Return);
    EXPECT_EQ(Form1->QelFileListBox1->Directory(), folder.Path("sub"));

    // Zero triggers shows that none of the keys above, Tab, Insert, Ctrl+A, Ctrl+C or Return,
    // reached a command action.
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(exports + prints, 0);
}

} // namespace
