/*
 * Checks the file list. It reads its folder lazily, on first show or on the first selection query,
 * and after that on each change of mask or folder and on Update. It lists matching files sorted
 * ignoring case and notifies a selection only for user actions whose choice differs from the last
 * notification. Writing its file name moves the folder list. In the fixture's events list a read
 * shows as "file:-1", a user choice as "file:<index>" and a folder move as "dir:<path>". SetUp's
 * files make the "*.csv" mask list exactly A.CSV, b.csv and c.csv.
 */
#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "widgets/BrowsingFixture.h"

#include <QScrollBar>
#include <functional>
#include <unistd.h>

using Events = std::vector<std::string>;

class FileListBoxTest : public BrowsingFixture {
protected:
    void SetUp() override
    {
        BrowsingFixture::SetUp();
        for (const char* name : {"b.csv", "A.CSV", "c.csv", "notes.txt", ".hidden.csv"})
            tmp.MakeFile(name);
        tmp.MakeFile("sub/r1.csv");
        tmp.MakeFile("sub/R0.csv");
        fileList->SetMask("*.csv");
        // Only sets the folder: nothing is read until the list is shown or asked for its
        // selection.
        fileList->SetDirectory(tmp.Path());
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < fileList->Items().Count(); ++i)
            out.push_back(fileList->Items()[i]);
        return out;
    }
};

TEST_F(FileListBoxTest, ReadsOnFirstShowThenOnEveryChangeAndUpdate)
{
    EXPECT_TRUE(events.empty()) << "no read before the list is shown or asked";
    fileList->show();
    EXPECT_EQ(events, (Events {"file:-1"}));
    EXPECT_EQ(names(), (std::vector<std::string> {"A.CSV", "b.csv", "c.csv"}));
    EXPECT_EQ(fileList->Directory(), tmp.Path());

    events.clear();
    fileList->SetMask("*.csv");
    // A trailing separator names the same folder, so this and the unchanged mask cause no read.
    fileList->SetDirectory(tmp.Path() + "/");
    EXPECT_TRUE(events.empty()) << "same mask and folder: no read";
    // Semicolons separate masks and matching ignores case, so "*.CSV" picks up both R0.csv and
    // r1.csv in sub; with the list shown, the mask, the folder and Update each read once.
    fileList->SetMask("*.txt;*.CSV");
    fileList->SetDirectory(tmp.Path("sub"));
    fileList->Update();
    EXPECT_EQ(events, (Events {"file:-1", "file:-1", "file:-1"}));
    EXPECT_EQ(names(), (std::vector<std::string> {"R0.csv", "r1.csv"}));
}

TEST_F(FileListBoxTest, FirstSelectionQueryReads)
{
    // The query itself reads the folder, which notifies -1 since nothing is chosen.
    EXPECT_EQ(fileList->ItemIndex(), -1);
    EXPECT_EQ(events, (Events {"file:-1"}));
    fileList->show();
    EXPECT_EQ(events.size(), 1u) << "shown after the query: already read";
}

TEST_F(FileListBoxTest, NotifiesUserSelectionOnlyWhenItDiffersFromTheLastNotification)
{
    fileList->resize(200, 200);
    fileList->show();
    events.clear();

    fileList->SetItemIndex(1);
    EXPECT_TRUE(events.empty()) << "ItemIndex := n does not notify";
    // The click selects the row ItemIndex already chose, yet notifies because no choice was
    // notified before it.
    ClickRow(*fileList, 1);
    EXPECT_EQ(events, (Events {"file:1"})) << "differs from the last notification (nothing)";
    ClickRow(*fileList, 1);
    EXPECT_EQ(events.size(), 1u);
    Input::Key(fileList.get(), Qt::Key_Down);
    EXPECT_EQ(events, (Events {"file:1", "file:2"}));
    EXPECT_EQ(fileList->FileName(), tmp.Path("c.csv"));
}

// Only a selecting action notifies: a key that moves the selection, Space or
// type-ahead. A key that selects nothing (a modifier alone, a function key)
// leaves the entry that ItemIndex chose without a notification, as it was.
TEST_F(FileListBoxTest, OnlyKeysThatSelectNotify)
{
    fileList->resize(200, 200);
    fileList->show();
    ASSERT_TRUE(Input::Activate(fileList.get()));
    struct Case {
        const char* what;
        std::function<void()> press;
        Events expected;
    };
    auto key = [this](int k, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [=, this] { Input::Key(fileList.get(), k, text, modifiers); };
    };
    std::vector<Case> cases;
    for (const auto& [k, flag] : Input::ModifierKeys())
        cases.push_back({"a modifier alone", [=, this] { Input::ModifierAlone(fileList.get(), k, flag); }, {}});
    // Starting from index 1 of A.CSV, b.csv, c.csv: Down and End reach 2, Up reaches 0, type-ahead
    // "c" jumps to c.csv at 2, and Space chooses the current row 1.
    cases.insert(cases.end(),
        {
            {"F1", key(Qt::Key_F1), {}},
            {"Escape", key(Qt::Key_Escape, QStringLiteral("\x1b")), {}},
            {"Insert", key(Qt::Key_Insert), {}},
            {"F4 with Alt held", key(Qt::Key_F4, {}, Qt::AltModifier), {}},
            {"Ctrl+C", key(Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier), {}},
            {"type-ahead", key(Qt::Key_C, QStringLiteral("c")), {"file:2"}},
            {"Down", key(Qt::Key_Down), {"file:2"}},
            {"Up", key(Qt::Key_Up), {"file:0"}},
            {"End", key(Qt::Key_End), {"file:2"}},
            {"Space", key(Qt::Key_Space, QStringLiteral(" ")), {"file:1"}},
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rereading makes the read's -1 the last notification, so Space on the row ItemIndex chose
        // still notifies 1.
        fileList->Update();
        fileList->SetItemIndex(1);
        events.clear();
        c.press();
        EXPECT_EQ(events, c.expected);
    }
}

// After a read nothing is selected and the focus frame stands on the first
// entry (when the focus came from the keyboard) or nowhere (from the mouse).
// Each selecting key then chooses an entry, starting from the focused one.
TEST_F(FileListBoxTest, WithNothingSelectedTheKeysChooseStartingFromTheFocusedEntry)
{
    fileList->resize(200, 200);
    fileList->show();
    ASSERT_TRUE(Input::Activate(fileList.get()));
    struct Case {
        const char* what;
        int key;
        QString text;
        int chosen;
    };
    // With nothing chosen, Down, Space, Home and Up all choose the first entry and End the last,
    // whether the focus frame stands on entry 0 or nowhere.
    const Case cases[] = {
        {"Down", Qt::Key_Down, {}, 0},
        {"Space", Qt::Key_Space, QStringLiteral(" "), 0},
        {"Home", Qt::Key_Home, {}, 0},
        {"Up", Qt::Key_Up, {}, 0},
        {"End", Qt::Key_End, {}, 2},
    };
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (reason == Qt::TabFocusReason ? " after Tab" : " after a click"));
            // Clearing first makes setFocus a real focus change carrying the given reason.
            fileList->clearFocus();
            // Update rereads and leaves nothing selected, as the next assertion requires.
            fileList->Update();
            fileList->setFocus(reason);
            ASSERT_EQ(fileList->ItemIndex(), -1);
            events.clear();
            Input::Key(fileList.get(), c.key, c.text);
            EXPECT_EQ(fileList->ItemIndex(), c.chosen);
            EXPECT_EQ(events, (Events {"file:" + std::to_string(c.chosen)}));
        }
}

TEST_F(FileListBoxTest, FileNameWriteMovesTheFolderListAndSelects)
{
    OpenAt(tmp.Path());
    fileList->SetFileName(tmp.Path("sub/r1.csv"));
    // The new folder's read notifies -1, the folder list then notifies its move, and r1.csv is
    // chosen at index 1 after R0.csv.
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + tmp.Path("sub"), "file:1"}));
    EXPECT_EQ(dirList->Directory(), tmp.Path("sub"));
    EXPECT_EQ(fileList->FileName(), tmp.Path("sub/r1.csv"));

    events.clear();
    // Path comparison ignores case, so R1.CSV counts as the file already chosen.
    fileList->SetFileName(tmp.Path("sub/R1.CSV"));
    fileList->SetFileName("");
    EXPECT_TRUE(events.empty()) << "same path ignoring case, or empty: nothing";

    // A folder: the lists move there and nothing is selected.
    fileList->SetFileName(tmp.Path());
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + tmp.Path()}));
    EXPECT_EQ(fileList->ItemIndex(), -1);
}

TEST_F(FileListBoxTest, FileNameWriteWithAMissingFolderChangesNothing)
{
    OpenAt(tmp.Path("sub"));
    fileList->SetItemIndex(0);
    // The throw comes before any change: no events, and both the folder and the chosen R0.csv
    // stay.
    EXPECT_THROW(fileList->SetFileName(tmp.Path("gone/r1.csv")), EInOutError);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dirList->Directory(), tmp.Path("sub"));
    EXPECT_EQ(fileList->FileName(), tmp.Path("sub/R0.csv"));
}

TEST_F(FileListBoxTest, FileNameOfAFileInTheRootFolder)
{
    // Needs a regular file directly in "/"; containers and hosts differ.
    std::string name;
    for (const std::string& n : FileSystem::ListFiles("/", "*"))
        name = n;
    if (name.empty())
        GTEST_SKIP() << "no regular file in /";
    OpenAt(tmp.Path());
    fileList->SetMask("*");
    fileList->SetFileName("/" + name);
    EXPECT_EQ(dirList->Directory(), "/");
    EXPECT_EQ(fileList->Directory(), "/");
    // The path joins "/" and the name without doubling the separator, giving "/name", not
    // "//name".
    EXPECT_EQ(fileList->FileName(), "/" + name) << "one separator after the root";
}

// Following a folder on disk: the entries change in place, the chosen entry
// stays chosen and its place in the list too, and nothing is notified.
TEST_F(FileListBoxTest, RereadKeepingSelectionFollowsTheFolderWithoutANotification)
{
    EXPECT_FALSE(fileList->RereadKeepingSelection()) << "not read yet";
    EXPECT_TRUE(events.empty());
    // Forty more files, m10 to m49, make the 100-pixel-high list scroll.
    for (int i = 0; i < 40; ++i)
        tmp.MakeFile("m" + std::to_string(i + 10) + ".csv");
    fileList->resize(200, 100);
    fileList->show();
    ClickRow(*fileList, 2); // c.csv
    fileList->scrollToItem(fileList->item(30));
    const int scrolled = fileList->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    events.clear();

    EXPECT_FALSE(fileList->RereadKeepingSelection()) << "nothing changed";
    tmp.MakeFile("a0.csv");
    ASSERT_EQ(::unlink(tmp.Path("m10.csv").c_str()), 0);
    EXPECT_TRUE(fileList->RereadKeepingSelection());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fileList->FileName(), tmp.Path("c.csv"));
    // 3 + 40 + a0.csv - m10.csv = 43; sorted ignoring case the list runs A.CSV, a0.csv, b.csv,
    // c.csv, m11.csv, so c.csv moved from row 2 to row 3 and stays chosen.
    EXPECT_EQ(names().size(), 43u);
    EXPECT_EQ(names()[1], "a0.csv");
    EXPECT_EQ(names()[4], "m11.csv");
    EXPECT_EQ(fileList->verticalScrollBar()->value(), scrolled);

    // The entry now standing where the notified one stood is a new choice.
    fileList->scrollToTop();
    // Row 2 now holds b.csv; the last notification was 2 for c.csv, but a different entry at the
    // same index is a new choice and notifies.
    ClickRow(*fileList, 2);
    EXPECT_EQ(events, (Events {"file:2"}));
    EXPECT_EQ(fileList->FileName(), tmp.Path("b.csv"));

    // The chosen file gone: nothing chosen, and nothing notified.
    events.clear();
    ASSERT_EQ(::unlink(tmp.Path("b.csv").c_str()), 0);
    // The chosen file vanished: selection drops to -1 without a notification.
    EXPECT_TRUE(fileList->RereadKeepingSelection());
    EXPECT_EQ(fileList->ItemIndex(), -1);
    EXPECT_TRUE(events.empty());
}
