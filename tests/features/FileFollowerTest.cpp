// Following the shown file and its folder on disk: real files written as
// timing programs and editors write them, while the window runs.

#include "features/follow/FileFollower.h"

#include "controls/QelDirectoryListBox.h"
#include "platform/core/Exceptions.h"
#include "platform/core/RichEditDocument.h"
#include "platform/core/Unicode.h"
#include "results/ResultsDisplay.h"
#include "support/CaseNames.h"
#include "window/AppFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `count` records from `first` on, each naming its runner by number.
std::string Records(int first, int count)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += std::to_string(i) + "," + std::to_string(60000 + i) + ",C" + std::to_string(i) + ",Runner"
            + std::to_string(i) + "\r\n";
    return text;
}

// Writers as they are met: each call is one open, write and close.
void Append(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}
void WriteInPlace(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}
// As editors save: a new file beside it, renamed over it.
void ReplaceByRename(const std::string& path, const std::string& text)
{
    const std::string temporary = FileSystem::ParentOf(path) + "/." + FileSystem::NameOf(path) + ".new";
    WriteInPlace(temporary, text);
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}
// Dates a file back, so its stamp is older than the file system's clock step.
void AgeFile(const std::string& path)
{
    timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 10;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The view's text for a file, as a first choice of it shows it.
std::string Rendered(const std::string& path)
{
    RichEditDocument doc;
    try {
        WritelnResults(doc, path);
    } catch (const Exception&) {
    }
    return ToUtf8(doc.Text());
}

class FileFollowerTest : public AppFixture {
protected:
    // The window as start-up makes it, with the follower attached, showing
    // `shown` (a file of the current folder) when given.
    void StartFollowing(const std::string& shown = {})
    {
        Start();
        follower = new FileFollower(*Form1);
        QObject::connect(follower, &FileFollower::Looked, [this](bool read) {
            ++looks;
            reads += read ? 1 : 0;
        });
        ASSERT_TRUE(Input::Activate(Form1));
        QApplication::processEvents();
        if (!shown.empty())
            ChooseFile(shown);
        ASSERT_EQ(Label(), shown);
        // The view takes up its new text.
        QApplication::processEvents();
    }

    // Waits for the follower's next look at the disk.
    bool WaitForLook()
    {
        const int before = looks;
        return WaitFor([&] { return looks > before; });
    }
    // Lets the event loop run for a while, for what must not happen.
    static void Idle(int ms)
    {
        WaitFor([] { return false; }, ms);
    }

    // Shows a 200-record r.csv scrolled half-way down, with `selection`
    // selected; the path.
    std::string ShowHalfwayDown(std::pair<int, int> selection)
    {
        const std::string path = folder.MakeFile("r.csv", Records(1, 200));
        StartFollowing("r.csv");
        VerticalBar().setValue(VerticalBar().maximum() / 2);
        View().Document().SetSelection(selection.first, selection.second);
        QApplication::processEvents();
        EXPECT_GT(View().ScrollPosition().y(), 0);
        return path;
    }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }
    static QScrollBar& VerticalBar() { return *View().verticalScrollBar(); }
    static int Selected() { return Form1->QelFileListBox1->ItemIndex(); }
    static std::uint64_t Revision() { return View().Document().Revision(); }

    FileFollower* follower = nullptr;
    int looks = 0;
    int reads = 0;
};

// --- the shown file ---------------------------------------------------------------

struct WriteCase {
    const char* what;
    std::string before;
    void (*write)(const std::string& path);
};

class FollowedWrites : public FileFollowerTest, public testing::WithParamInterface<WriteCase> { };

TEST_P(FollowedWrites, TheViewShowsTheNewTextAndGoesOnFollowingAfterwards)
{
    const std::string path = folder.MakeFile("r.csv", GetParam().before);
    StartFollowing("r.csv");

    GetParam().write(path);
    ASSERT_TRUE(WaitFor([&] { return ViewText() == Rendered(path); })) << ViewText();
    EXPECT_EQ(Label(), "r.csv");
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(reports.empty());

    // The file written in place after that (a replaced file is a new one to watch).
    Append(path, Records(900, 1));
    EXPECT_TRUE(WaitFor([&] { return ViewText().find("Runner900") != std::string::npos; })) << ViewText();
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, FollowedWrites,
    testing::Values(WriteCase {"Appended", Records(1, 3), [](const std::string& p) { Append(p, Records(4, 2)); }},
        WriteCase {"RewrittenInPlace", Records(1, 3), [](const std::string& p) { WriteInPlace(p, Records(7, 5)); }},
        WriteCase {"TruncatedToFewer", Records(1, 30), [](const std::string& p) { WriteInPlace(p, Records(1, 2)); }},
        WriteCase {"TruncatedToNothing", Records(1, 3), [](const std::string& p) { WriteInPlace(p, ""); }},
        WriteCase {"ReplacedByRename", Records(1, 3), [](const std::string& p) { ReplaceByRename(p, Records(5, 4)); }}),
    ByWhat());

TEST_F(FileFollowerTest, TheViewKeepsItsFirstLineAndSelectionWhileRecordsAreAdded)
{
    const std::string path = ShowHalfwayDown({1000, 1040});
    const QPoint scroll = View().ScrollPosition();

    Append(path, Records(201, 5));
    ASSERT_TRUE(WaitFor([&] { return ViewText().find("Runner205") != std::string::npos; }));
    QApplication::processEvents();
    EXPECT_EQ(View().ScrollPosition(), scroll);
    EXPECT_EQ(View().Document().SelStart(), 1000);
    EXPECT_EQ(View().Document().SelEnd(), 1040);
    // Nothing the user didn't ask for: the focus stays where it was.
    EXPECT_TRUE(Form1->QelFileListBox1->hasFocus());
}

TEST_F(FileFollowerTest, AViewScrolledToItsLastLineStaysAtTheLastLine)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 200));
    StartFollowing("r.csv");
    VerticalBar().setValue(VerticalBar().maximum());
    QApplication::processEvents();
    const int oldEnd = VerticalBar().maximum();

    Append(path, Records(201, 10));
    ASSERT_TRUE(WaitFor([&] { return ViewText().find("Runner210") != std::string::npos; }));
    QApplication::processEvents();
    EXPECT_GT(VerticalBar().maximum(), oldEnd);
    EXPECT_EQ(VerticalBar().value(), VerticalBar().maximum());
}

TEST_F(FileFollowerTest, AViewAtItsTopWhoseTextFitsStaysAtItsTopAsTheTextGrows)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 2));
    StartFollowing("r.csv");
    ASSERT_EQ(VerticalBar().maximum(), 0);

    Append(path, Records(3, 200));
    ASSERT_TRUE(WaitFor([&] { return ViewText().find("Runner202") != std::string::npos; }));
    QApplication::processEvents();
    EXPECT_GT(VerticalBar().maximum(), 0);
    EXPECT_EQ(VerticalBar().value(), 0);
}

TEST_F(FileFollowerTest, AHalfWrittenRecordGoesToTheStatusBarAndTheViewFindsItsPlaceWhenTheFileIsWhole)
{
    const std::string path = ShowHalfwayDown({0, 0});
    const QPoint scroll = View().ScrollPosition();

    // Caught in the middle of a rewrite: 20 records and the start of the next.
    WriteInPlace(path, Records(1, 20) + "21,60");
    ASSERT_TRUE(WaitFor([&] { return Hint() != "Choose a file"; }));
    EXPECT_EQ(Hint(), "Reading r.csv again: '' is not a valid integer value.");
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(ViewText(), Rendered(path)); // the records before the cut one
    EXPECT_EQ(Label(), "r.csv");

    // The writer finishes: every record shows, the error goes, and the user's
    // place is found again although the short text could not hold it.
    WriteInPlace(path, Records(1, 200));
    ASSERT_TRUE(WaitFor([&] { return Hint() == "Choose a file"; })) << Hint();
    QApplication::processEvents();
    EXPECT_EQ(ViewText(), Rendered(path));
    EXPECT_EQ(View().ScrollPosition(), scroll);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileFollowerTest, WhatTheUserDoesInAShortTextIsTheirNewPlace)
{
    const std::string path = ShowHalfwayDown({1000, 1000});

    // A short text clamps the place to what it holds; the user then goes to
    // its end, which is where the clamping had put the caret already.
    WriteInPlace(path, Records(1, 3));
    ASSERT_TRUE(WaitFor([&] { return ViewText() == Rendered(path); }));
    QApplication::processEvents();
    Input::Key(&View(), Qt::Key_End, {}, Qt::ControlModifier);

    WriteInPlace(path, Records(1, 200));
    ASSERT_TRUE(WaitFor([&] { return ViewText() == Rendered(path); }));
    QApplication::processEvents();
    EXPECT_EQ(View().ScrollPosition().y(), 0);
    EXPECT_EQ(View().Document().SelStart(), View().Document().Length());
}

TEST_F(FileFollowerTest, AnUnchangedFileIsNotReadAgainAndABurstOfWritesIsReadOnce)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 3));
    AgeFile(path);
    StartFollowing("r.csv");
    const std::uint64_t revision = Revision();

    // Opened for writing and closed, its mode changed, a file beside it: no
    // content of it changed.
    ::close(::open(path.c_str(), O_WRONLY));
    ::chmod(path.c_str(), 0600);
    folder.MakeFile("s.csv");
    ASSERT_TRUE(WaitForLook());
    Idle(2 * FileFollower::kLongestWaitMs);
    EXPECT_EQ(Revision(), revision);
    EXPECT_EQ(reads, 0);

    // Twenty writes before the program gets a turn.
    for (int i = 4; i < 24; ++i)
        Append(path, Records(i, 1));
    ASSERT_TRUE(WaitFor([&] { return reads > 0; }));
    Idle(2 * FileFollower::kLongestWaitMs);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(ViewText(), Rendered(path));
}

TEST_F(FileFollowerTest, AFileLinkedIntoTheFolderIsFollowedWhereItIsWritten)
{
    TempFolder elsewhere;
    const std::string target = elsewhere.MakeFile("live.csv", Records(1, 2));
    ASSERT_EQ(::symlink(target.c_str(), folder.Path("r.csv").c_str()), 0);
    StartFollowing("r.csv");

    Append(target, Records(3, 1));
    EXPECT_TRUE(WaitFor([&] { return ViewText().find("Runner3") != std::string::npos; })) << ViewText();
}

TEST_F(FileFollowerTest, WithoutNotificationsASlowPollFindsTheChanges)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 2));
    StartFollowing("r.csv");
    follower->Watch().SetPollOnly(true, 100);
    ASSERT_TRUE(follower->Watch().Polls());

    Append(path, Records(3, 1));
    folder.MakeFile("s.csv");
    EXPECT_TRUE(WaitFor([&] { return ViewText().find("Runner3") != std::string::npos; })) << ViewText();
    EXPECT_TRUE(WaitFor([&] { return Files() == std::vector<std::string> {"r.csv", "s.csv"}; }));
    EXPECT_EQ(Selected(), 0);
}

// --- the folder ---------------------------------------------------------------------

TEST_F(FileFollowerTest, FilesComingAndGoingShowInTheListWhichKeepsItsSelectionAndReadsNothing)
{
    folder.MakeFile("b.csv", Records(1, 2));
    const std::string d = folder.MakeFile("d.csv", Records(3, 2));
    StartFollowing("b.csv");
    const std::uint64_t revision = Revision();

    folder.MakeFile("a.csv", Records(5, 1));
    folder.MakeFile("c.txt");
    folder.MakeFile(".e.csv");
    folder.MakeDir("f.csv");
    ASSERT_EQ(std::remove(d.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return Files() == std::vector<std::string> {"a.csv", "b.csv"}; }));
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Label(), "b.csv");
    EXPECT_EQ(Revision(), revision);

    // The entry the user now picks is read, though it stands where the
    // shown one stood at its choice.
    ChooseFile("a.csv");
    EXPECT_EQ(Label(), "a.csv");
    EXPECT_NE(ViewText().find("Runner5"), std::string::npos);
    EXPECT_TRUE(reports.empty());
}

// The subfolders the folder list shows below the shown folder.
std::vector<std::string> Subfolders()
{
    const TQelDirectoryListBox& list = *Form1->QelDirectoryListBox1;
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i) {
        if (list.ItemKind(i) == TDirItemKind::dkClosed)
            names.push_back(list.Items()[i]);
    }
    return names;
}

// The folder list's row of the subfolder `name`; -1 when it is not listed.
int subfolderRow(const std::string& name)
{
    const TQelDirectoryListBox& list = *Form1->QelDirectoryListBox1;
    for (int i = 0; i < list.count(); ++i) {
        if (list.ItemKind(i) == TDirItemKind::dkClosed && list.Items()[i] == name)
            return i;
    }
    return -1;
}

TEST_F(FileFollowerTest, SubfoldersComingAndGoingShowInTheFolderListWhichKeepsItsHighlightAndPlace)
{
    folder.MakeFile("r.csv", Records(1, 2));
    for (int i = 10; i < 50; ++i)
        folder.MakeDir("d" + std::to_string(i));
    // The highlighted subfolder shares its name with the first folder of the
    // path above, so the list must keep the highlight on the right one.
    const std::string top = folder.Path().substr(1, folder.Path().find('/', 1) - 1);
    folder.MakeDir(top);
    StartFollowing("r.csv");
    TQelDirectoryListBox& list = *Form1->QelDirectoryListBox1;
    const std::string shownFolder = list.Directory();
    const std::uint64_t revision = Revision();
    const int row = subfolderRow(top);
    ASSERT_GE(row, 0);
    list.scrollToItem(list.item(row));
    Input::Click(list.viewport(), list.visualItemRect(list.item(row)).center());
    QScrollBar& bar = *list.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the list scrolls";
    bar.setValue(bar.maximum() / 2);
    const int scroll = bar.value();

    // Made, removed and renamed, as a file manager or a shell does; a hidden one is never listed.
    folder.MakeDir("a0");
    folder.MakeDir(".a1");
    ASSERT_EQ(::rmdir((folder.Path() + "/d12").c_str()), 0);
    ASSERT_EQ(std::rename((folder.Path() + "/d15").c_str(), (folder.Path() + "/e15").c_str()), 0);
    std::vector<std::string> expected {"a0"};
    for (int i = 10; i < 50; ++i) {
        if (i != 12 && i != 15)
            expected.push_back("d" + std::to_string(i));
    }
    expected.push_back("e15");
    expected.push_back(top);
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    EXPECT_TRUE(WaitFor([&] { return Subfolders() == expected; }));
    EXPECT_EQ(list.currentRow(), subfolderRow(top)) << "the subfolder, not the folder of that name above";
    EXPECT_EQ(bar.value(), scroll);
    EXPECT_EQ(list.Directory(), shownFolder);
    EXPECT_EQ(Label(), "r.csv");
    EXPECT_EQ(Revision(), revision);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileFollowerTest, TheShownFileVanishingLeavesTheViewAndTheLabel)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 3));
    folder.MakeFile("s.csv", Records(4, 1));
    StartFollowing("r.csv");
    const std::string shown = ViewText();

    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return Files() == std::vector<std::string> {"s.csv"}; }));
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(Label(), "r.csv");
    EXPECT_EQ(ViewText(), shown);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Hint(), "Choose a file");

    // Written again under its name, it is the shown file again.
    WriteInPlace(path, Records(1, 4));
    ASSERT_TRUE(WaitFor([&] { return ViewText() == Rendered(path); }));
    EXPECT_EQ(Selected(), 0);
}

TEST_F(FileFollowerTest, TheWatchMovesWithTheFolderTheUserOpens)
{
    folder.MakeFile("r.csv", Records(1, 1));
    const std::string sub = folder.MakeDir("sub");
    const std::string s = folder.MakeFile("sub/s.csv", Records(2, 1));
    StartFollowing("r.csv");

    OpenFolder(sub);
    ASSERT_EQ(Label(), "s.csv");
    folder.MakeFile("sub/a.csv", Records(3, 1));
    Append(s, Records(4, 1));
    EXPECT_TRUE(WaitFor([&] { return Files() == std::vector<std::string> {"a.csv", "s.csv"}; }));
    EXPECT_TRUE(WaitFor([&] { return ViewText() == Rendered(s); }));
    EXPECT_EQ(Label(), "s.csv");
}

// --- reloading and the setting ----------------------------------------------------------

TEST_F(FileFollowerTest, F5ReadsTheFolderAndTheShownFileAndReportsAsAUsersChoice)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 3));
    StartFollowing("r.csv");
    const std::string shown = ViewText();
    follower->FollowAction()->trigger();
    ASSERT_FALSE(follower->Following());

    WriteInPlace(path, Records(1, 5) + "6,x,A,B\r\n");
    folder.MakeFile("s.csv");
    folder.MakeDir("sub");
    Idle(2 * FileFollower::kLongestWaitMs);
    EXPECT_EQ(ViewText(), shown);
    EXPECT_EQ(Files(), std::vector<std::string> {"r.csv"});
    EXPECT_EQ(Subfolders(), std::vector<std::string> {});

    // Pressed where the focus is, as the window system delivers it.
    Input::Key(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(reports, std::vector<std::string> {"'x' is not a valid integer value."});
    EXPECT_EQ(ViewText(), Rendered(path));
    EXPECT_EQ(Files(), (std::vector<std::string> {"r.csv", "s.csv"}));
    EXPECT_EQ(Subfolders(), std::vector<std::string> {"sub"});
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(Hint(), "Choose a file");

    // A shown file that is gone: as choosing a listed file that was deleted.
    reports.clear();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    Input::Key(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(reports, std::vector<std::string> {"File not found."});
    EXPECT_EQ(ViewText(), "");
    EXPECT_EQ(Label(), "r.csv");
    EXPECT_EQ(Files(), std::vector<std::string> {"s.csv"});
}

TEST_F(FileFollowerTest, TurnedOffNothingIsFollowedAndTurnedOnAgainWhatChangedMeanwhileShows)
{
    const std::string path = folder.MakeFile("r.csv", Records(1, 3));
    StartFollowing("r.csv");
    const std::string shown = ViewText();
    follower->SetFollowing(false);

    Append(path, Records(4, 1));
    folder.MakeFile("s.csv");
    Idle(2 * FileFollower::kLongestWaitMs);
    EXPECT_EQ(ViewText(), shown);
    EXPECT_EQ(Files(), std::vector<std::string> {"r.csv"});

    follower->SetFollowing(true);
    EXPECT_TRUE(follower->FollowAction()->isChecked());
    EXPECT_TRUE(WaitFor([&] { return ViewText() == Rendered(path); }));
    EXPECT_TRUE(WaitFor([&] { return Files() == std::vector<std::string> {"r.csv", "s.csv"}; }));
}

TEST_F(FileFollowerTest, TheViewsContextMenuOffersReloadAndFollowChanges)
{
    folder.MakeFile("r.csv", Records(1, 3));
    StartFollowing("r.csv");

    QStringList offered;
    bool followChecked = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            offered << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QStringLiteral("Fo&llow changes"))
                followChecked = action->isCheckable() && action->isChecked();
        }
        // The last entry, with the keys.
        Input::Key(menu, Qt::Key_Up);
        Input::Key(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), View().viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(View().viewport(), &event);

    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(offered.mid(offered.size() - 2).join(QLatin1Char('|')).toStdString(), "&Reload|Fo&llow changes");
    EXPECT_TRUE(followChecked);
    EXPECT_FALSE(follower->Following());
    EXPECT_EQ(follower->ReloadAction()->shortcut(), QKeySequence(Qt::Key_F5));
}

} // namespace
