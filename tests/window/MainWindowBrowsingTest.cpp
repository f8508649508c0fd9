/*
 * Drives the main window's file browser with clicks and double-clicks as a user would. Choosing a
 * file puts its name in the label and its text in the view. Opening a folder lists its matching
 * files and shows the first one. A file that cannot be read is reported, but its name is still
 * shown. Each test makes its files in the fixture's temporary folder before Start and checks the
 * recorded error reports afterwards.
 */
#include "window/AppFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <fstream>

namespace {

using MainWindowBrowsingTest = AppFixture;

using Strings = std::vector<std::string>;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(MainWindowBrowsingTest, ChoosingAFileNamesItAndShowsIt)
{
    folder.MakeFile("r1.csv", "1,61000,A,Ann Ash\r\n");
    folder.MakeFile("r2.csv", "1,62000,B,Bob Birch\r\n2,63000,B,Cy Cole\r\n");
    Start();

    ChooseFile("r2.csv");
    // Index 1 because the list holds r1.csv before r2.csv.
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), 1);
    EXPECT_EQ(Label(), "r2.csv") << "the name only, without its folder";
    EXPECT_TRUE(contains(ViewText(), "Bob Birch"));
    EXPECT_TRUE(contains(ViewText(), "Cy Cole"));

    ChooseFile("r1.csv");
    EXPECT_EQ(Label(), "r1.csv");
    EXPECT_TRUE(contains(ViewText(), "Ann Ash"));
    EXPECT_FALSE(contains(ViewText(), "Bob Birch")) << "the view shows one file at a time";
    EXPECT_TRUE(reports.empty());
}

// The root is the one folder whose path already ends with the separator, so
// the name must not lose its first character there.
TEST_F(MainWindowBrowsingTest, AFileInTheRootFolderIsNamedInFull)
{
    // The process id in the name keeps test runs that happen at the same time from writing the
    // same file in the root.
    const std::string name = "ranqor-window-test-" + std::to_string(getpid()) + ".csv";
    const std::string path = "/" + name;
    {
        std::ofstream out(path, std::ios::binary);
        if (!out)
            GTEST_SKIP() << "the root folder is not writable here";
        out << "1,61000,R,Root Runner\r\n";
    }
    // The destructor removes the file on every way out of the test, including a failed ASSERT,
    // which returns from the test body.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } removeAfterwards {path};
    Start();

    OpenFolder("/");
    // An ASSERT here stops the test before ChooseFile looks for the name in a list that was never
    // moved to the root.
    ASSERT_EQ(Form1->QelFileListBox1->Directory(), "/");
    ChooseFile(name);
    EXPECT_EQ(Label(), name);
    EXPECT_TRUE(contains(ViewText(), "Root Runner"));
}

TEST_F(MainWindowBrowsingTest, OpeningAFolderShowsItsFirstFileIgnoringCase)
{
    folder.MakeFile("races/b.csv", "1,61000,B,Bea\r\n");
    folder.MakeFile("races/A.CSV", "1,61000,A,Abe\r\n");
    folder.MakeFile("races/c.csv", "1,61000,C,Cal\r\n");
    // The .txt file does not match the file type filter, so it must not be listed.
    folder.MakeFile("races/a.txt", "not a results file\r\n");
    Start();

    OpenFolder(folder.Path("races"));
    EXPECT_EQ(Files(), (Strings {"A.CSV", "b.csv", "c.csv"}));
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), 0);
    EXPECT_EQ(Label(), "A.CSV");
    EXPECT_TRUE(contains(ViewText(), "Abe"));
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindowBrowsingTest, AFolderWithoutMatchingFilesEmptiesListLabelAndView)
{
    folder.MakeFile("r1.csv");
    folder.MakeFile("none/notes.txt");
    Start();
    ChooseFile("r1.csv");
    ASSERT_FALSE(ViewText().empty());

    OpenFolder(folder.Path("none"));
    EXPECT_TRUE(Files().empty());
    // -1 means that no entry is selected.
    EXPECT_EQ(Form1->QelFileListBox1->ItemIndex(), -1);
    EXPECT_EQ(Label(), "");
    EXPECT_EQ(ViewText(), "");
    EXPECT_TRUE(reports.empty());
}

// Opening a folder: the folder list moves the file list (a read that empties
// label and view), then the window reads it again and shows the first file.
TEST_F(MainWindowBrowsingTest, AFolderChangeReadsClearsReadsAgainThenShowsTheFirstFile)
{
    folder.MakeFile("old.csv", "1,61000,O,Old Oak\r\n");
    folder.MakeFile("new/z.csv", "1,61000,Z,Zed\r\n");
    folder.MakeFile("new/y.csv", "1,61000,Y,Yan\r\n");
    Start();
    ChooseFile("old.csv");

    Strings calls;
    // Sums up the label and the first 20 characters of the view, so that the expected sequence can
    // record what was shown at each step.
    auto state
        = [] { return "label '" + Label() + "' view " + (ViewText().empty() ? "empty" : ViewText().substr(0, 20)); };
    TQelFileListBox* files = Form1->QelFileListBox1;
    TQelDirectoryListBox* folders = Form1->QelDirectoryListBox1;
    // The handlers that start-up installed are saved, and each wrapper calls through to its saved
    // handler, so the window behaves as before while the wrappers log around each call.
    const TNotifyEvent fileChange = files->OnChange;
    files->OnChange = [&](TObject* sender) {
        calls.push_back("file list read " + std::to_string(files->Items().Count()) + ", selected "
            + std::to_string(files->ItemIndex()));
        fileChange(sender);
        calls.push_back(state());
    };
    const TNotifyEvent folderChange = folders->OnChange;
    folders->OnChange = [&](TObject* sender) {
        calls.push_back("folder change in " + files->Directory());
        folderChange(sender);
        calls.push_back("folder change done: " + state());
    };

    OpenFolder(folder.Path("new"));
    // The same 20 characters the state lambda recorded, taken after the change so they can be
    // spliced into the expected list.
    const std::string shown = ViewText().substr(0, 20);
    EXPECT_TRUE(contains(ViewText(), "Yan"));
    // Expected trace: moving the file list reads the two files with nothing selected and clears
    // the label and view; the folder list's handler then runs, reads again with the same result,
    // and finally selects y.csv, which sorts before z.csv.
    EXPECT_EQ(calls,
        (Strings {
            "file list read 2, selected -1",
            "label '' view empty",
            "folder change in " + folder.Path("new"),
            "file list read 2, selected -1",
            "label '' view empty",
            "folder change done: label 'y.csv' view " + shown,
        }));
    EXPECT_TRUE(reports.empty());
}

TEST_F(MainWindowBrowsingTest, AFileDeletedBeforeItIsChosenIsReportedAndStillNamed)
{
    folder.MakeFile("a.csv", "1,61000,A,Ann\r\n");
    const std::string gone = folder.MakeFile("b.csv");
    Start();
    ChooseFile("a.csv");
    ASSERT_FALSE(ViewText().empty());

    // The file is removed after Start has listed it, so its entry stays in the list while the file
    // is gone.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    ChooseFile("b.csv");
    EXPECT_EQ(reports, (Strings {"File not found."}));
    EXPECT_EQ(Label(), "b.csv");
    EXPECT_EQ(ViewText(), "");
}

TEST_F(MainWindowBrowsingTest, AnInvalidTimeIsReportedAndTheEarlierLinesStay)
{
    // Read in binary so the example's bytes, line ends included, reach the copy unchanged.
    std::ifstream example(RANQOR_EXAMPLES "/broken-time.csv", std::ios::binary);
    folder.MakeFile("broken.csv", std::string(std::istreambuf_iterator<char>(example), {}));
    Start();

    ChooseFile("broken.csv");
    // The message ends in a letter, which sorts after the full stop: one is added.
    EXPECT_EQ(reports, (Strings {"'46:29.1' is not a valid integer value."}));
    EXPECT_EQ(Label(), "broken.csv");
    for (const char* earlier : {"Ryn Corvale", "Maeve Tollan", "Dashiel Pruitt"})
        EXPECT_TRUE(contains(ViewText(), earlier)) << earlier;
    for (const char* later : {"Senna Fairweather", "Never Shown"})
        EXPECT_FALSE(contains(ViewText(), later)) << later;
}

// Without a recorder the report is a real message box; it must not take the
// window down with it.
TEST_F(MainWindowBrowsingTest, TheErrorBoxHasTheTitleTheTextAnErrorIconAndOk)
{
    const std::string gone = folder.MakeFile("gone.csv");
    folder.MakeFile("other.csv");
    Start();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(gone)));
    // An empty reporter makes the report a real message box; the recorder is saved and put back at
    // the next step but one.
    const ErrorReporter recorder = SetErrorReporter({});

    struct Seen {
        bool box = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    } seen;
    // The box blocks ChooseFile in its own event loop, so this zero-delay timer runs inside that
    // loop, records what the box shows and clicks Ok to end it. If no modal message box is active,
    // seen.box stays false.
    QTimer::singleShot(0, Form1, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
    ChooseFile("gone.csv");
    SetErrorReporter(recorder);

    ASSERT_TRUE(seen.box);
    EXPECT_EQ(seen.title, "Ranqor");
    EXPECT_EQ(seen.text, "File not found.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(Label(), "gone.csv");

    ChooseFile("other.csv");
    EXPECT_EQ(Label(), "other.csv") << "the program goes on after the report";
}
