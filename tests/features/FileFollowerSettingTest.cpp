// The "Follow changes" choice, saved with the window's settings.

#include "features/follow/FileFollower.h"
#include "platform/core/Registry.h"
#include "support/CaseNames.h"
#include "window/SettingsFixture.h"

#include <QAction>
#include <QApplication>

namespace {

// Runs the window against a prepared settings store, so the follower's "Follow" value can be
// seeded before start and read back after Close.
class FileFollowerSettingTest : public SettingsFixture {
protected:
    // A run of the program with the follower attached, as start-up attaches it.
    FileFollower& StartFollowing()
    {
        TForm1& form = Start();
        auto* follower = new FileFollower(form);
        // Lets queued events run after attaching the follower, before the tests read its state.
        QApplication::processEvents();
        return *follower;
    }
};

struct StoredCase {
    const char* what;
    // Registry-file lines added under the window's key, after the Color line that every case
    // writes.
    std::string values; // under the window's key, besides a colour
    bool following;
};

class StoredFollowSetting : public FileFollowerSettingTest, public testing::WithParamInterface<StoredCase> { };

TEST_P(StoredFollowSetting, IsReadAtStart)
{
    // The colour line is the same in every case, so only the Follow value differs between rows.
    WriteStore(Dword("Color", 0xFFFFFF) + GetParam().values);
    FileFollower& follower = StartFollowing();
    EXPECT_EQ(follower.Following(), GetParam().following);
    EXPECT_EQ(follower.FollowAction()->isChecked(), GetParam().following);
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoredFollowSetting,
    testing::Values(StoredCase {"From before the setting existed", "", true},
        StoredCase {"Off", "\"Follow\"=dword:0\n", false}, StoredCase {"On", "\"Follow\"=dword:1\n", true},
        StoredCase {"Stored as text", "\"Follow\"=\"0\"\n", true}),
    ByWhat());

TEST_F(FileFollowerSettingTest, IsSavedWithTheOtherSettingsAndReadBack)
{
    tmp.MakeDir("cwd");
    MakeResults("cwd/a.csv", "Ann");
    // Following starts on, so a single trigger turns it off before Close saves the settings.
    StartFollowing().FollowAction()->trigger();
    ASSERT_TRUE(Close());
    const SettingsValue* follow = Stored("Follow");
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->type, static_cast<std::uint32_t>(REG_DWORD));
    // Four zero bytes: the value 0 stored as a REG_DWORD.
    EXPECT_EQ(follow->data, std::string(4, '\0'));
    // Height is saved alongside Follow, which shows that Follow is written with the other window
    // settings.
    EXPECT_NE(Stored("Height"), nullptr);

    FileFollower& again = StartFollowing();
    EXPECT_FALSE(again.Following());
    again.SetFollowing(true);
    ASSERT_TRUE(Close());
    // Four bytes, 1 then three zeros: the dword value 1 stored low byte first.
    EXPECT_EQ(Stored("Follow")->data, std::string("\1\0\0\0", 4));
}

} // namespace
