/*
 * Checks that the filter box splits its text into description and mask pairs and treats a final
 * description without a mask as "*.*". On each choice it sets that mask on its file list, which
 * rereads only when the mask differs.
 */
#include "platform/widgets/FilterComboBox.h"

#include "widgets/BrowsingFixture.h"

TEST_F(BrowsingFixture, FilterComboSetsTheFileListMaskWhenChosen)
{
    tmp.MakeFile("a.csv");
    tmp.MakeFile("b.txt");
    fileList->SetMask("*.csv");
    OpenAt(tmp.Path());

    TFilterComboBox filter;
    filter.setObjectName("FilterComboBox1");
    filter.SetFileList(fileList.get());
    filter.SetFilter("File race results BRV (*.csv)|*.csv|Text (*.txt)|*.txt|All");
    filter.show();
    ASSERT_EQ(filter.count(), 3);
    EXPECT_EQ(filter.itemText(0), "File race results BRV (*.csv)");
    EXPECT_EQ(filter.currentIndex(), 0);
    EXPECT_EQ(filter.Mask(), "*.csv");
    EXPECT_TRUE(events.empty()) << "showing the first entry changes no mask";

    filter.setCurrentIndex(1);
    EXPECT_EQ(fileList->Mask(), "*.txt");
    ASSERT_EQ(fileList->Items().Count(), 1);
    EXPECT_EQ(fileList->Items()[0], "b.txt");
    filter.setCurrentIndex(2);
    EXPECT_EQ(fileList->Mask(), "*.*") << "a description without a mask lists every file";
    EXPECT_EQ(events.size(), 2u);

    // Choosing an entry whose mask the list already has reads nothing.
    fileList->SetMask("*.csv");
    events.clear();
    filter.setCurrentIndex(0);
    EXPECT_TRUE(events.empty());
}
