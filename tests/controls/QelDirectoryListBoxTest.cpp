/*
 * Draws a directory list box, grabs its viewport and locates each row's folder icon and text
 * through the coded pictures IconSeam hands out, checking the indent per level of the folder
 * chain, the icon's row as the item height changes, and the highlight. The fixture's IconSeam is
 * declared before the box, so the lookup is replaced before the box exists and restored only after
 * it is gone. One test uses the theme's real folders; the last two check the separator count and
 * the case shown for names.
 */
#include "controls/QelDirectoryListBox.h"

#include "controls/IconSeam.h"
#include "platform/widgets/SystemPalette.h"
#include "widgets/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = ShellIcons::TKind;

class QelDirectoryListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_box.resize(300, 400);
        m_box.show();
    }

    // Pending events run first so the box has painted its rows before the grab.
    QImage grabRows()
    {
        QApplication::processEvents();
        return m_box.viewport()->grab().toImage();
    }
    QRect row(int index) const
    {
        const int h = m_box.ItemHeight();
        return QRect(0, index * h, m_box.viewport()->width(), h);
    }

    // Entry `index` drawn with the icon of `kind` at Left + indent + 2 and its
    // text from Left + indent + 20.
    void expectEntry(const QImage& image, int index, Kind kind, int indent)
    {
        SCOPED_TRACE(index);
        const QRect item = row(index);
        EXPECT_EQ(IconSeam::placed(image, kind, item), QRect(indent + 2, item.top(), 16, 16));
        // The current folder's row is highlighted; its far right shows the fill.
        const QColor fill = image.pixelColor(item.right() - 1, item.center().y());
        // The row's outer pixel is left out of the text box, as a frame may be drawn there.
        const QRect text = IconSeam::ink(image, fill, item.adjusted(1, 1, -1, -1));
        ASSERT_FALSE(text.isNull());
        // Two pixels of slack are allowed for where the text starts: 20 to 22 past the indent.
        EXPECT_GE(text.left(), indent + 20);
        EXPECT_LE(text.left(), indent + 22);
    }

    // Must stay above m_box: members are built in order of declaration and destroyed in reverse.
    IconSeam m_icons;
    TQelDirectoryListBox m_box;
};

// The root alone: the subfolders go 8 pixels deeper than the root, one step
// below the chain.
TEST_F(QelDirectoryListBoxTest, RootFolderIndents)
{
    m_box.SetDirectory("/");
    ASSERT_GE(m_box.Items().Count(), 2) << "the root has subfolders";
    const QImage image = grabRows();
    expectEntry(image, 0, Kind::FolderOpen, 2);
    expectEntry(image, 1, Kind::FolderClosed, 10);
    expectEntry(image, 2, Kind::FolderClosed, 10);
}

TEST_F(QelDirectoryListBoxTest, FolderThreeLevelsDeepIndents)
{
    // The six X's are replaced by random characters, and the folder stays under /tmp, so the path
    // keeps a known depth.
    QTemporaryDir base(QStringLiteral("/tmp/ranqor-") + QString(6, u'X'));
    ASSERT_TRUE(base.isValid());
    const QString current = base.filePath(QStringLiteral("Program Files"));
    ASSERT_TRUE(QDir().mkpath(current + QStringLiteral("/Sub")));
    // Its own folder icon must not matter: the generic one is drawn.
    QFile desktop(current + QStringLiteral("/Sub/.directory"));
    ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
    desktop.write("[Desktop Entry]\nIcon=drive-harddisk\n");
    desktop.close();
    const std::string path = QFile::encodeName(current).toStdString();
    // Three separators give four open folders (/, tmp, ranqor-…, Program Files) at indents 2, 6,
    // 10 and 14, 4 per level, then Sub closed at 18: five items.
    ASSERT_EQ(CountBackslashes(path), 3);
    m_box.SetDirectory(path);
    ASSERT_EQ(m_box.Items().Count(), 5);

    const QImage image = grabRows();
    expectEntry(image, 0, Kind::FolderOpen, 2);
    expectEntry(image, 1, Kind::FolderOpen, 6);
    expectEntry(image, 2, Kind::FolderOpen, 10);
    expectEntry(image, 3, Kind::FolderOpen, 14);
    expectEntry(image, 4, Kind::FolderClosed, 18);
    // An empty path means only the generic icon of each kind was asked for.
    for (const IconSeam::Request& r : m_icons.requests)
        EXPECT_EQ(r.path, "") << "asked for the icon of a particular folder";
}

TEST_F(QelDirectoryListBoxTest, IconRowFollowsTheItemHeight)
{
    m_box.SetDirectory("/");
    // The offsets fit (height − 16) / 2 in integer division: (13 − 16) / 2 is −1 and (20 − 16) / 2
    // is 2; x 12 is the subfolder indent 10 plus 2.
    for (const auto& [height, offset] : {std::pair {13, -1}, std::pair {20, 2}}) {
        SCOPED_TRACE(height);
        m_box.SetItemHeight(height);
        const QImage image = grabRows();
        const QRect second = row(1);
        EXPECT_EQ(IconSeam::placed(image, Kind::FolderClosed, second), QRect(12, second.top() + offset, 16, 16));
    }
}

TEST_F(QelDirectoryListBoxTest, SelectedRowHighlightedOverItsIndent)
{
    m_box.SetDirectory("/");
    // The current folder is selected after every change of folder.
    const QImage image = grabRows();
    const QColor highlight = ColorToQColor(clHighlight);
    // Pixel column 1 lies left of the indent, so the highlight covers the whole row, not only the
    // text.
    EXPECT_EQ(image.pixelColor(1, 8), highlight);
    EXPECT_EQ(image.pixelColor(m_box.viewport()->width() - 2, 8), highlight);
    EXPECT_EQ(IconSeam::placed(image, Kind::FolderOpen, row(0)), QRect(4, 0, 16, 16));
    // Column 17 falls in the icon's transparent last four columns (4 + 12 + 1), so the highlight
    // must show through beneath the icon.
    EXPECT_EQ(image.pixelColor(4 + IconSeam::opaqueColumns + 1, 8), highlight);
}

// With the theme's own folders, in rows of 16 pixels: each row's folder stays
// inside its row, a pixel clear of its top and bottom, so the folders of
// rows one above the other do not run together and the current folder's
// stays within its highlight.
TEST(QelDirectoryListBoxTheme, EachFolderStaysInsideItsRow)
{
    TempFolder folder;
    folder.MakeDir("current/older");
    folder.MakeDir("current/newer");
    TQelDirectoryListBox box;
    box.resize(300, 400);
    box.SetItemHeight(16);
    box.SetDirectory(folder.Path("current"));
    // Without the focus, whose frame is drawn over the whole row.
    box.setFocusPolicy(Qt::NoFocus);
    box.show();
    QApplication::processEvents();
    const QImage image = box.viewport()->grab().toImage();
    // The two subfolders, older and newer, follow the current folder, so it is third from the end.
    const int current = box.Items().Count() - 3;
    ASSERT_EQ(box.ItemKind(current), TDirItemKind::dkCurrent);
    // The folder chain's entry at index i sits at i × 4 + 2, and the current folder's index equals
    // its separator count, so subfolders sit one step of 4 deeper: separators × 4 + 6.
    const int subfolderIndent = CountBackslashes(box.Directory()) * 4 + 6;
    for (int index = 0; index < box.Items().Count(); ++index) {
        SCOPED_TRACE(index);
        const QRect item(0, index * 16, image.width(), 16);
        const int indent = box.ItemKind(index) == TDirItemKind::dkClosed ? subfolderIndent : index * 4 + 2;
        const QRect icon(item.left() + indent + 2, item.top(), 16, 16);
        const QColor fill = image.pixelColor(item.right() - 1, item.center().y());
        EXPECT_EQ(fill, ColorToQColor(index == current ? clHighlight : clWindow));
        int drawn = 0;
        int onTheEdge = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x) {
                // Any painted pixel on the square's border means the folder touches its row's
                // edge.
                const bool edge = y == icon.top() || y == icon.bottom() || x == icon.left() || x == icon.right();
                const bool painted = image.pixelColor(x, y) != fill;
                drawn += painted ? 1 : 0;
                onTheEdge += edge && painted ? 1 : 0;
            }
        // More than 100 of the 256 pixels must differ from the fill for a folder to count as
        // drawn.
        EXPECT_GT(drawn, 100) << "no folder drawn";
        EXPECT_EQ(onTheEdge, 0) << "pixels of the folder on the edge of its 16 x 16 place";
    }
}

TEST(CountBackslashes, CountsSeparators)
{
    // Only '/' counts: the UTF-8 bytes of the accented names add nothing, and the empty path gives
    // 0.
    for (const auto& [path, count] : {
             std::pair<std::string, int> {"", 0},
             {"/", 1},
             {"/data", 1},
             {"/data/2024", 2},
             {"/tmp/ranqor/Program Files", 3},
             {"/donn\xC3\xA9"
              "es/\xC3\xA9t\xC3\xA9",
                 2},
         }) {
        EXPECT_EQ(CountBackslashes(path), count) << path;
    }
}

TEST(DisplayCase, LowerCaseOnlyWhereTheVolumeIgnoresCase)
{
    struct Case {
        QString name;
        unsigned flags;
        QString shown;
    };
    // With neither flag set the name is lower-cased, accented capitals included; either flag keeps
    // it as written.
    for (const Case& c : {
             Case {"PROGRAM FILES", 0, "program files"},
             Case {"\u00C9T\u00C9", 0, "\u00E9t\u00E9"},
             Case {"Program Files", FS_CASE_IS_PRESERVED, "Program Files"},
             Case {"Program Files", FS_CASE_SENSITIVE, "Program Files"},
             Case {"Program Files", FS_CASE_SENSITIVE | FS_CASE_IS_PRESERVED, "Program Files"},
         }) {
        EXPECT_EQ(DisplayCase(c.name, c.flags), c.shown) << c.name.toStdString() << " " << c.flags;
    }
    EXPECT_NE(VolumeCaseFlags("/") & FS_CASE_IS_PRESERVED, 0u) << "Linux keeps the case of names";
}

} // namespace
