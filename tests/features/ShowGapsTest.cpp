// The gap column: "Show gaps" in the results view's menu, saved with the
// window's settings.

#include "features/gaps/ShowGaps.h"

#include "controls/QelRichEdit.h"
#include "features/follow/FileFollower.h"
#include "platform/core/Registry.h"
#include "widgets/Input.h"
#include "window/SettingsFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {

const std::string kResults = "1,83456,AB,Runner\r\n2,84001,CD,Second\r\n3,DNF,EF,Out\r\n";
// Each row reads place, time in milliseconds, code and name; 83456 shows as 01:23.456 and the DNF
// row has no time.
const std::string kWithGaps = " 1    01:23.456               Runner   (AB)\r\n"
                              " 2    01:24.001      +0.545   Second   (CD)\r\n"
                              " 3          DNF               Out   (EF)\r\n";
const std::string kWithout = " 1    01:23.456   Runner   (AB)\r\n"
                             " 2    01:24.001   Second   (CD)\r\n"
                             " 3          DNF   Out   (EF)\r\n";

// Each test writes a store, starts the program, checks the view and then closes, which saves the
// settings that the store is read back from.
class ShowGapsTest : public SettingsFixture {
protected:
    // A run of the program with the follower and the gaps attached, as start-up attaches them.
    ShowGaps& StartWithGaps()
    {
        TForm1& form = Start();
        auto* follower = new FileFollower(form);
        // ShowGaps is handed a callback that calls the follower's RereadShown. The lambda captures
        // the raw pointer, so the follower must outlive it.
        gaps = new ShowGaps(form, [follower] { follower->RereadShown(); });
        // Lets queued start-up work finish so the view already holds the loaded file when the test
        // reads it.
        QApplication::processEvents();
        return *gaps;
    }

    static TQelRichEdit& View() { return *Form1->QelRichEdit1; }

    // Opens the view's menu with the keys and takes its last entry, Show gaps.
    static void ToggleInTheMenu()
    {
        QString chosen;
        // Queued with zero delay, this runs only once the popup's event loop is running inside
        // sendEvent below. Up, pressed when no entry is highlighted, lands on the last entry.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failing ASSERT here returns only from the lambda, not from the test.
            ASSERT_NE(menu, nullptr);
            Input::Key(menu, Qt::Key_Up);
            // The reference capture is valid because sendEvent does not return until the menu has
            // closed.
            chosen = menu->activeAction()->text();
            Input::Key(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(
            QContextMenuEvent::Keyboard, QPoint(5, 5), View().viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(View().viewport(), &event);
        QApplication::processEvents();
        // The & marks the g as the entry's keyboard mnemonic.
        EXPECT_EQ(chosen.toStdString(), "Show &gaps");
    }

    ShowGaps* gaps = nullptr;
};

TEST_F(ShowGapsTest, TheMenuTurnsTheColumnOnAndOffKeepingThePlace)
{
    std::string many = kResults;
    // This adds 196 more rows, 199 in all, so the view scrolls. Their times start at 90004, after
    // the first three, so the order is unchanged.
    for (int i = 4; i < 200; ++i)
        many += std::to_string(i) + "," + std::to_string(90000 + i) + ",X,Runner" + std::to_string(i) + "\r\n";
    WriteStore(Text("File", tmp.MakeFile("cwd/r.csv", many)));
    StartWithGaps();
    ASSERT_FALSE(gaps->Shown());
    ASSERT_EQ(ViewText().substr(0, kWithout.size()), kWithout);
    QScrollBar& bar = *View().verticalScrollBar();
    // Half the maximum gives a place away from both ends, so a reset to the top would show.
    bar.setValue(bar.maximum() / 2);
    const int place = bar.value();
    ASSERT_GT(place, 0);

    ToggleInTheMenu();
    EXPECT_TRUE(gaps->Shown());
    EXPECT_TRUE(gaps->Action()->isChecked());
    EXPECT_EQ(ViewText().substr(0, kWithGaps.size()), kWithGaps);
    EXPECT_EQ(bar.value(), place);

    ToggleInTheMenu();
    EXPECT_FALSE(gaps->Shown());
    EXPECT_EQ(ViewText().substr(0, kWithout.size()), kWithout);
    EXPECT_EQ(bar.value(), place);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ShowGapsTest, IsSavedWithTheOtherSettingsAndShownAtTheNextStart)
{
    const std::string file = tmp.MakeFile("cwd/r.csv", kResults);
    WriteStore(Text("File", file));
    StartWithGaps().SetShown(true);
    EXPECT_EQ(ViewText(), kWithGaps);
    ASSERT_TRUE(Close());
    const SettingsValue* stored = Stored("Gaps");
    ASSERT_NE(stored, nullptr);
    // The flag is stored as a 32-bit DWORD; 1 is the little-endian bytes 01 00 00 00.
    EXPECT_EQ(stored->type, static_cast<std::uint32_t>(REG_DWORD));
    EXPECT_EQ(stored->data, std::string("\1\0\0\0", 4));
    EXPECT_NE(Stored("Follow"), nullptr) << "one save holds them all";

    // The restored file shows its gaps from the start.
    EXPECT_TRUE(StartWithGaps().Shown());
    EXPECT_EQ(ViewText(), kWithGaps);
    gaps->SetShown(false);
    ASSERT_TRUE(Close());
    // Turning the column off saves zero rather than removing the value.
    EXPECT_EQ(Stored("Gaps")->data, std::string(4, '\0'));
}

TEST_F(ShowGapsTest, OffWhenTheStoreHasNoneOrAnotherType)
{
    tmp.MakeFile("cwd/r.csv", kResults);
    // The first pass has no Gaps value at all; the second has Gaps written as a string instead of
    // a DWORD. Both must leave the column off.
    for (const std::string& values : {std::string(), std::string("\"Gaps\"=\"1\"\n")}) {
        WriteStore(Dword("Color", 0xFFFFFF) + values);
        EXPECT_FALSE(StartWithGaps().Shown()) << values;
        EXPECT_FALSE(gaps->Action()->isChecked());
        ASSERT_TRUE(Close());
    }
}

} // namespace
