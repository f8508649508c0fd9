/*
 * Tests Volumes in two ways. Parse turns a mount table in mountinfo form into a list of volumes,
 * using a size check passed in by the caller. The static state remembers a current folder per
 * volume, based on the table file given to SetMountTable. That state outlives a test, so the
 * stateful test resets the table and the remembered folders at its start and at its end.
 */
#include "platform/core/Volumes.h"

#include "platform/core/FileSystem.h"
#include "widgets/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {
// Size check given to Parse: every root counts as having a size except /media/empty, so that row
// is the one dropped for size.
bool sizedExceptZero(const std::string& root)
{
    return root != "/media/empty";
}
} // namespace

TEST(Volumes, KeepsRealFileSystemsWithASize)
{
    // Only three rows become volumes: "/", the USB mount whose \040 is decoded to a space, and the
    // nfs4 share. The pseudo file systems, the bind of a subfolder, the second mount of device
    // 8:17, the zero-size disk, the squashfs image and the line that does not parse all yield
    // nothing.
    const std::string table = "22 28 0:21 / /proc rw - proc proc rw\n"
                              "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                              "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                              "29 28 0:26 / /mnt/sandbox ro - tmpfs sandbox ro\n"
                              "30 28 254:0 /home/ann/box /jail rw - ext4 /dev/vda rw\n"
                              "31 28 8:17 / /media/my\\040usb rw - vfat /dev/sdb1 rw\n"
                              "32 28 8:17 / /mnt/again rw - vfat /dev/sdb1 rw\n"
                              "33 28 8:33 / /media/empty rw - ext4 /dev/sdc1 rw\n"
                              "34 28 0:40 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
                              "35 28 0:41 / /net/share rw shared:5 - nfs4 server:/share rw\n"
                              "garbage line\n";
    const std::vector<TVolume> volumes = Volumes::Parse(table, &sizedExceptZero);
    std::vector<std::string> roots;
    for (const TVolume& v : volumes)
        roots.push_back(v.Root);
    // The expected order is the table's order.
    EXPECT_EQ(roots, (std::vector<std::string> {"/", "/media/my usb", "/net/share"}));
}

TEST(Volumes, RootIsAlwaysPresent)
{
    const std::vector<TVolume> volumes
        = Volumes::Parse("1 0 0:50 / / rw - overlay overlay rw\n", [](const std::string&) { return true; });
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].Root, "/");
}

TEST(Volumes, CurrentFolderPerVolumeIsRememberedForTheRun)
{
    TempFolder tmp;
    const std::string volume = tmp.MakeDir("vol");
    const std::string table = tmp.Path("mountinfo");
    std::ofstream(table) << "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                         << "40 28 8:1 / " << volume << " rw - ext4 /dev/sdz1 rw\n";
    Volumes::SetMountTable(table);
    // Clears folders remembered by earlier tests, so CurrentFolder starts from its defaults.
    Volumes::ForgetCurrentFolders();

    EXPECT_EQ(Volumes::VolumeOf(volume + "/races/2024"), volume);
    // A path that only shares the mount point's text as a prefix is not under it, so it belongs to
    // "/".
    EXPECT_EQ(Volumes::VolumeOf(volume + "x"), "/");
    // The process's current folder is not on the new volume: it starts at its root.
    EXPECT_EQ(Volumes::CurrentFolder(volume), volume);
    Volumes::SetCurrentFolder(volume + "/races");
    EXPECT_EQ(Volumes::CurrentFolder(volume), volume + "/races");
    // The root volume starts at the process's current folder.
    EXPECT_EQ(Volumes::CurrentFolder("/"), FileSystem::CurrentDirectory());

    // Restores the default table and forgets the folders, because this state would otherwise carry
    // into later tests.
    Volumes::SetMountTable({});
    Volumes::ForgetCurrentFolders();
}
