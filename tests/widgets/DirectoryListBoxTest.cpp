/*
 * Drives a folder list linked to a file list over a temporary tree. In it, races/2024 holds beta,
 * Alpha, alpha and a hidden .cache, and races/old sits beside it. Each test starts with the file
 * list masked to *.csv, both lists opened at races/2024 and shown, and events and reports empty.
 * The tests check the list's layout and that highlighting alone opens nothing. They also check
 * that opening a folder makes the file list notify before the folder list, and that unreachable or
 * unchanged folders leave both lists as they were.
 */
#include "platform/core/Exceptions.h"
#include "widgets/BrowsingFixture.h"

using Events = std::vector<std::string>;

class DirectoryListBoxTest : public BrowsingFixture {
protected:
    void SetUp() override
    {
        BrowsingFixture::SetUp();
        for (const char* name : {"races/2024/beta", "races/2024/Alpha", "races/2024/.cache", "races/old"})
            tmp.MakeDir(name);
        tmp.MakeFile("races/2024/b.csv");
        // The lowercase alpha folder exists only because this file is made inside it, next to the
        // separate Alpha.
        tmp.MakeFile("races/2024/alpha/x.csv");
        tmp.MakeFile("races/2024/Alpha/z.csv");
        tmp.MakeFile("races/2024/Alpha/y.CSV");
        // The mask also matches y.CSV: Alpha's list later holds both of its files, with y.CSV
        // first.
        fileList->SetMask("*.csv");
        OpenAt(tmp.Path("races/2024"));
        dirList->resize(200, 300);
        dirList->show();
    }
    // Returns the first row whose text equals text exactly, or -1 when none does.
    int rowOf(const std::string& text)
    {
        for (int i = 0; i < dirList->Items().Count(); ++i) {
            if (dirList->Items()[i] == text)
                return i;
        }
        return -1;
    }
};

TEST_F(DirectoryListBoxTest, ShowsThePathFromTheRootThenSortedSubfolders)
{
    std::vector<std::string> expected {"/"};
    const std::string path = tmp.Path("races/2024");
    // Splits the absolute path after the root at each '/', clamping npos to the end for the last
    // part. For /tmp/t1/races/2024 this adds tmp, t1, races and 2024, so pathItems is 5, row 3 is
    // races and row 4 is the current folder.
    for (std::size_t start = 1; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        expected.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    const int pathItems = static_cast<int>(expected.size());
    // Subfolders follow the path in the order Alpha, alpha, beta, and the hidden .cache is not
    // listed.
    expected.insert(expected.end(), {"Alpha", "alpha", "beta"});

    std::vector<std::string> items;
    for (int i = 0; i < dirList->Items().Count(); ++i)
        items.push_back(dirList->Items()[i]);
    EXPECT_EQ(items, expected);
    EXPECT_EQ(dirList->ItemKind(0), TDirItemKind::dkOpenPath);
    EXPECT_EQ(dirList->ItemKind(pathItems - 1), TDirItemKind::dkCurrent);
    EXPECT_EQ(dirList->ItemKind(pathItems), TDirItemKind::dkClosed);
    EXPECT_EQ(dirList->ItemPath(0), "/");
    EXPECT_EQ(dirList->ItemPath(pathItems - 2), tmp.Path("races"));
    EXPECT_EQ(dirList->ItemPath(pathItems), tmp.Path("races/2024/Alpha"));
    EXPECT_EQ(dirList->currentRow(), pathItems - 1) << "the current folder is highlighted";
}

// Ctrl+click takes the highlight off the focused entry; the keyboard gives it
// back there (Down and Space) or moves it (Home), and opens nothing.
TEST_F(DirectoryListBoxTest, TheKeyboardGivesTheHighlightBack)
{
    ASSERT_TRUE(Input::Activate(dirList.get()));
    dirList->setFocus(Qt::TabFocusReason);
    const int current = dirList->currentRow();
    struct Case {
        const char* what;
        int key;
        QString text;
        int highlighted;
    };
    const Case cases[] = {
        {"Down", Qt::Key_Down, {}, current},
        {"Space", Qt::Key_Space, QStringLiteral(" "), current},
        {"Home", Qt::Key_Home, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case puts the highlight back on the current folder, so the Ctrl+click below always
        // starts from one selected row and clears it.
        dirList->setCurrentRow(current);
        Input::Click(dirList->viewport(), dirList->visualItemRect(dirList->item(current)).center(), Qt::LeftButton,
            Qt::ControlModifier);
        ASSERT_TRUE(dirList->selectedItems().isEmpty());

        Input::Key(dirList.get(), c.key, c.text);
        const QList<QListWidgetItem*> selected = dirList->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(dirList->row(selected.front()), c.highlighted);
        EXPECT_EQ(dirList->Directory(), tmp.Path("races/2024")) << "highlighting opens nothing";
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(DirectoryListBoxTest, EnterAndDoubleClickOpenAfterTheFileListHasRead)
{
    const int alpha = rowOf("Alpha");
    ClickRow(*dirList, alpha);
    EXPECT_EQ(dirList->Directory(), tmp.Path("races/2024")) << "a single click only moves the highlight";
    EXPECT_TRUE(events.empty());

    Input::Key(dirList.get(), Qt::Key_Return);
    // Opening a folder first empties the file list's selection, reported as item -1, and only then
    // does the folder list announce its new folder.
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + tmp.Path("races/2024/Alpha")}));
    EXPECT_EQ(fileList->Directory(), tmp.Path("races/2024/Alpha"));
    ASSERT_EQ(fileList->Items().Count(), 2);
    EXPECT_EQ(fileList->Items()[0], "y.CSV");

    events.clear();
    const int races = rowOf("races");
    const QRect rect = dirList->visualItemRect(dirList->item(races));
    Input::DoubleClick(dirList->viewport(), rect.center());
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + tmp.Path("races")}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(DirectoryListBoxTest, OpeningTheCurrentFolderChangesNothing)
{
    // With the trailing slash this still names the folder already open, so neither this call nor
    // Enter gives a notification.
    dirList->SetDirectory(tmp.Path("races/2024/"));
    Input::Key(dirList.get(), Qt::Key_Enter);
    EXPECT_TRUE(events.empty());
}

TEST_F(DirectoryListBoxTest, FolderThatCannotBeEnteredIsReportedAndNothingChanges)
{
    // Set from code, a missing folder throws rather than going to the reporter.
    EXPECT_THROW(dirList->SetDirectory(tmp.Path("races/missing")), EInOutError);

    const int old = rowOf("beta");
    dirList->setCurrentRow(old);
    // The highlighted folder vanishes from disk, so opening it by keyboard fails. That failure
    // goes to the reporter as text, and both lists stay on races/2024.
    QDir(QString::fromStdString(tmp.Path("races/2024/beta"))).removeRecursively();
    Input::Key(dirList.get(), Qt::Key_Return);
    EXPECT_EQ(reports, (std::vector<std::string> {"Invalid filename."}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dirList->Directory(), tmp.Path("races/2024"));
    EXPECT_EQ(fileList->Directory(), tmp.Path("races/2024"));
}

TEST_F(DirectoryListBoxTest, FileListAlreadyThereIsNotReadAgain)
{
    fileList->SetDirectory(tmp.Path("races"));
    events.clear();
    dirList->SetDirectory(tmp.Path("races"));
    // Only the folder list notifies, because the file list already shows races and is not read
    // again.
    EXPECT_EQ(events, (Events {"dir:" + tmp.Path("races")}));
}
