#include "platform/core/Exceptions.h"
#include "platform/core/FileSystem.h"
#include "widgets/BrowsingFixture.h"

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
    fileList->SetDirectory(tmp.Path() + "/");
    EXPECT_TRUE(events.empty()) << "same mask and folder: no read";
    fileList->SetMask("*.txt;*.CSV");
    fileList->SetDirectory(tmp.Path("sub"));
    fileList->Update();
    EXPECT_EQ(events, (Events {"file:-1", "file:-1", "file:-1"}));
    EXPECT_EQ(names(), (std::vector<std::string> {"R0.csv", "r1.csv"}));
}

TEST_F(FileListBoxTest, FirstSelectionQueryReads)
{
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
    ClickRow(*fileList, 1);
    EXPECT_EQ(events, (Events {"file:1"})) << "differs from the last notification (nothing)";
    ClickRow(*fileList, 1);
    EXPECT_EQ(events.size(), 1u);
    Input::Key(fileList.get(), Qt::Key_Down);
    EXPECT_EQ(events, (Events {"file:1", "file:2"}));
    EXPECT_EQ(fileList->FileName(), tmp.Path("c.csv"));
}

TEST_F(FileListBoxTest, FileNameWriteMovesTheFolderListAndSelects)
{
    OpenAt(tmp.Path());
    fileList->SetFileName(tmp.Path("sub/r1.csv"));
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + tmp.Path("sub"), "file:1"}));
    EXPECT_EQ(dirList->Directory(), tmp.Path("sub"));
    EXPECT_EQ(fileList->FileName(), tmp.Path("sub/r1.csv"));

    events.clear();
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
    EXPECT_EQ(fileList->FileName(), "/" + name) << "one separator after the root";
}
