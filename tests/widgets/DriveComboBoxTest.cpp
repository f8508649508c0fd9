/*
 * Checks the volume selector against a mount table the fixture writes. It lists one entry per
 * mounted volume and follows the folder list to another volume without notifying. On a user's
 * choice it moves the folder list to the folder that volume last showed. SetUp points Volumes at
 * the table, forgets remembered folders and opens volA/races, so every test starts with the
 * selector on volA; TearDown resets both global settings for later tests.
 */
#include "platform/widgets/DriveComboBox.h"

#include "platform/core/Volumes.h"
#include "widgets/BrowsingFixture.h"

#include <fstream>

using Events = std::vector<std::string>;

// Two volumes of our own, described by a mount table the test writes.
class DriveComboBoxTest : public BrowsingFixture {
protected:
    void SetUp() override
    {
        BrowsingFixture::SetUp();
        volA = tmp.MakeDir("volA");
        volB = tmp.MakeDir("volB");
        tmp.MakeDir("volA/races");
        tmp.MakeFile("volB/b.csv");
        // Lines in the kernel's mountinfo layout: the root volume plus the two temporary folders
        // as mount points, so the selector lists exactly three volumes in this order.
        std::ofstream(tmp.Path("mountinfo")) << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                                             << "40 28 8:1 / " << volA << " rw - ext4 /dev/sdy1 rw\n"
                                             << "41 28 8:2 / " << volB << " rw - vfat /dev/sdz1 rw\n";
        Volumes::SetMountTable(tmp.Path("mountinfo"));
        Volumes::ForgetCurrentFolders();
        drives = std::make_unique<TDriveComboBox>();
        drives->setObjectName("QelDriveComboBox1");
        drives->SetDirList(dirList.get());
        drives->OnChange = [this](TObject*) { events.push_back("drive:" + drives->Drive()); };
        OpenAt(volA + "/races");
    }
    void TearDown() override
    {
        Volumes::SetMountTable({});
        Volumes::ForgetCurrentFolders();
        BrowsingFixture::TearDown();
    }
    // What the user's choice in the list does.
    void Choose(const std::string& root)
    {
        // Setting the current index acts as the user's choice; a root not in the list leaves the
        // selection as it was.
        for (int i = 0; i < drives->count(); ++i) {
            if (drives->Volume(i).Root == root)
                drives->setCurrentIndex(i);
        }
    }

    std::string volA, volB;
    std::unique_ptr<TDriveComboBox> drives;
};

TEST_F(DriveComboBoxTest, ListsTheVolumesAndFollowsTheFolderList)
{
    ASSERT_EQ(drives->count(), 3);
    EXPECT_EQ(drives->Volume(0).Root, "/");
    EXPECT_EQ(drives->itemText(1), QString::fromStdString(volA));
    EXPECT_EQ(drives->Drive(), volA) << "switched first when the folder list moved to another volume";
}

TEST_F(DriveComboBoxTest, ChoosingAVolumeOpensItsCurrentFolder)
{
    // Order matters: the file list is emptied and rereads, the folder list moves, and only then
    // the selector notifies.
    Choose(volB);
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + volB, "drive:" + volB}));
    EXPECT_EQ(fileList->Items().Count(), 1);

    events.clear();
    Choose(volA);
    EXPECT_EQ(dirList->Directory(), volA + "/races") << "each volume remembers its folder";
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + volA + "/races", "drive:" + volA}));

    // Moving the folder list to another volume switches the selector silently.
    events.clear();
    dirList->SetDirectory(volB);
    EXPECT_EQ(drives->Drive(), volB);
    EXPECT_EQ(events, (Events {"file:-1", "dir:" + volB}));
}

TEST_F(DriveComboBoxTest, VolumeThatCannotBeEnteredLeavesTheSelectorOnIt)
{
    Choose(volB);
    // Makes volB remember a folder that is removed below, so entering volB fails.
    dirList->SetDirectory(tmp.MakeDir("volB/gone"));
    Choose(volA);
    QDir(QString::fromStdString(volB + "/gone")).removeRecursively();
    events.clear();

    Choose(volB);
    EXPECT_EQ(reports, (std::vector<std::string> {"Invalid filename."}));
    EXPECT_EQ(drives->Drive(), volB);
    // Index 2 is volB; the selector stays there although the folder list did not move.
    EXPECT_EQ(drives->currentIndex(), 2);
    EXPECT_EQ(dirList->Directory(), volA + "/races");
    EXPECT_TRUE(events.empty());
}
