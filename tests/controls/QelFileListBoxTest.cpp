#include "controls/QelFileListBox.h"

#include "controls/IconSeam.h"
#include "platform/widgets/SystemPalette.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using Kind = ShellIcons::TKind;

class QelFileListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"b.csv", "results.csv", "c.txt"})
            touch(name);
        m_box.resize(200, 120);
        m_box.SetDirectory(folder());
        m_box.show();
        ASSERT_EQ(m_box.Items().Count(), 3);
    }

    std::string folder() const { return QFile::encodeName(m_dir.path()).toStdString(); }
    void touch(const QString& name)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QImage grabRows()
    {
        QApplication::processEvents();
        return m_box.viewport()->grab().toImage();
    }
    QRect row(int index, int height) const { return QRect(0, index * height, m_box.viewport()->width(), height); }
    // A row without its outermost pixels, where the focus rectangle goes.
    QRect inside(int index, int height) const { return row(index, height).adjusted(1, 1, -1, -1); }

    QTemporaryDir m_dir;
    IconSeam m_icons;
    TQelFileListBox m_box;
};

TEST_F(QelFileListBoxTest, GlyphsAreOnFromConstruction)
{
    EXPECT_TRUE(m_box.ShowGlyphs());
    EXPECT_GE(m_box.ItemHeight(), 16);
}

// The icon sits (height - 16) / 2 below the row's top, halved toward zero;
// the text stays top-aligned at Left + 22 whatever the height.
TEST_F(QelFileListBoxTest, IconAndTextPositionsAtEachItemHeight)
{
    const QColor window = ColorToQColor(clWindow);
    const std::map<int, int> iconOffset {{13, -1}, {15, 0}, {16, 0}, {17, 0}, {20, 2}};
    std::map<int, std::set<int>> textTops; // per entry: its ink's top below the row's top
    for (const auto& [height, offset] : iconOffset) {
        SCOPED_TRACE(height);
        m_box.SetItemHeight(height);
        const QImage image = grabRows();
        for (int i = 0; i < 3; ++i) {
            const QRect item = row(i, height);
            EXPECT_EQ(IconSeam::placed(image, Kind::Entry, item), QRect(2, item.top() + offset, 16, 16));
            const QRect text = IconSeam::ink(image, window, inside(i, height));
            ASSERT_FALSE(text.isNull());
            EXPECT_GE(text.left(), 22);
            EXPECT_LE(text.left(), 24);
            textTops[i].insert(text.top() - item.top());
        }
    }
    for (const auto& [entry, tops] : textTops)
        EXPECT_EQ(tops.size(), 1u) << "text of entry " << entry << " moved with the row height";
}

TEST_F(QelFileListBoxTest, AsksForTheIconOfEachEntryByItsFullPath)
{
    grabRows();
    std::set<std::string> paths;
    for (const IconSeam::Request& r : m_icons.requests) {
        EXPECT_EQ(r.kind, Kind::Entry);
        paths.insert(r.path);
    }
    EXPECT_EQ(paths, (std::set<std::string> {folder() + "/b.csv", folder() + "/c.txt", folder() + "/results.csv"}));
}

TEST(QelFileListBoxEntryPath, JoinsWithOneSeparatorAndDropsFolderBrackets)
{
    struct Case {
        std::string folder, text;
        bool isFolder;
        std::string path;
    };
    for (const Case& c : {
             Case {"/", "results.csv", false, "/results.csv"},
             Case {"/data", "results.csv", false, "/data/results.csv"},
             Case {"/data", "[Old]", true, "/data/Old"},
             Case {"/", "[Old]", true, "/Old"},
             Case {"/data", "[x].csv", false, "/data/[x].csv"},
         }) {
        EXPECT_EQ(TQelFileListBox::EntryPath(c.folder, c.text, c.isFolder), c.path) << c.folder << " " << c.text;
    }
}

TEST_F(QelFileListBoxTest, WithoutGlyphsNoIconAndTextTwentyPixelsFurtherLeft)
{
    const QColor window = ColorToQColor(clWindow);
    const QRect withGlyphs = IconSeam::ink(grabRows(), window, inside(0, 16));
    m_icons.requests.clear();
    m_box.SetShowGlyphs(false);
    const QImage image = grabRows();
    EXPECT_TRUE(m_icons.requests.empty());
    const QRect text = IconSeam::ink(image, window, inside(0, 16));
    EXPECT_GE(text.left(), 2);
    EXPECT_LE(text.left(), 4);
    EXPECT_EQ(withGlyphs.left() - text.left(), 20);
}

// The highlight covers the whole row and the icon is drawn over it, the
// highlight showing through its transparent part; the focused row gets the
// focus rectangle on its outermost pixels.
TEST_F(QelFileListBoxTest, SelectedFocusedRowHighlightedEdgeToEdgeUnderTheIcon)
{
    const QColor highlight = ColorToQColor(clHighlight);
    const QColor window = ColorToQColor(clWindow);
    m_box.setFocus();
    m_box.SetItemIndex(1);
    const QImage image = grabRows();
    const int right = m_box.viewport()->width() - 1;
    for (int x : {1, 20, right - 1})
        EXPECT_EQ(image.pixelColor(x, 16 + 8), highlight) << x;
    EXPECT_EQ(image.pixelColor(right - 1, 8), window) << "unselected row";
    EXPECT_EQ(IconSeam::placed(image, Kind::Entry, row(1, 16)), QRect(2, 16, 16, 16));
    EXPECT_EQ(image.pixelColor(2 + IconSeam::opaqueColumns + 1, 16 + 8), highlight);
    EXPECT_FALSE(IconSeam::ink(image, highlight, inside(1, 16)).isNull()) << "text missing in the selected row";

    ASSERT_TRUE(m_box.hasFocus());
    int focusMarks = 0;
    for (int y = 16; y < 32; ++y) {
        focusMarks += image.pixelColor(0, y) == ColorToQColor(clHighlightText);
        EXPECT_EQ(image.pixelColor(0, y - 16), window) << "focus mark outside the focused row";
    }
    EXPECT_GT(focusMarks, 3);
}

// Only the rows on screen ask for icons, so a long list costs no more to
// paint than a short one.
TEST_F(QelFileListBoxTest, LooksUpIconsForVisibleRowsOnly)
{
    for (int i = 0; i < 200; ++i)
        touch(QStringLiteral("race%1.csv").arg(i, 3, 10, QLatin1Char('0')));
    m_box.Update();
    ASSERT_EQ(m_box.Items().Count(), 203);
    QApplication::processEvents();
    m_icons.requests.clear();
    m_box.viewport()->grab();
    const int visibleRows = (m_box.viewport()->height() + 15) / 16;
    EXPECT_GT(m_icons.requests.size(), 0u);
    EXPECT_LE(m_icons.requests.size(), static_cast<std::size_t>(visibleRows));
}

// A direction control in a file's name is shown as the escape a terminal
// shows, not obeyed: "bad<U+202E>eman.csv" must not read "badvsc.name". The
// row draws what a file named with the escape's own characters draws.
TEST_F(QelFileListBoxTest, ControlsInANameAreShownNotObeyed)
{
    const QColor window = ColorToQColor(clWindow);
    const QString names[][2] = {
        {QStringLiteral("bad\u202Eeman.csv"), QStringLiteral("bad\u27E8U+202E\u27E9eman.csv")},
        {QStringLiteral("r1\nTies.csv"), QStringLiteral("r1\u240ATies.csv")},
    };
    for (const auto& [name, shown] : names) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        for (const QString& file : {name, shown})
            QFile(dir.filePath(file)).open(QIODevice::WriteOnly);
        m_box.SetDirectory(QFile::encodeName(dir.path()).toStdString());
        ASSERT_EQ(m_box.Items().Count(), 2);
        const int height = m_box.ItemHeight();
        const QImage image = grabRows();
        // Both rows' text, each from its own top-left.
        const QRect first = IconSeam::ink(image, window, inside(0, height));
        const QRect second = IconSeam::ink(image, window, inside(1, height));
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), second.size());
        EXPECT_TRUE(image.copy(first) == image.copy(second));
    }
}

TEST(QelFileListBoxTheme, DrawsTheThemesIconsWithoutTheSeam)
{
    QTemporaryDir dir;
    QFile(dir.filePath("results.csv")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ShellIcons::Entry(QFile::encodeName(dir.filePath("results.csv")).toStdString()).isNull());
    EXPECT_FALSE(ShellIcons::VolumeRoot("/").isNull());
    const QImage closed = ShellIcons::Folder(false).pixmap(16, 16).toImage();
    const QImage open = ShellIcons::Folder(true).pixmap(16, 16).toImage();
    ASSERT_FALSE(closed.isNull());
    ASSERT_FALSE(open.isNull());
    EXPECT_NE(closed, open) << "the open folder has a picture of its own";

    TQelFileListBox box;
    box.resize(200, 60);
    box.SetDirectory(QFile::encodeName(dir.path()).toStdString());
    box.show();
    ASSERT_EQ(box.Items().Count(), 1);
    QApplication::processEvents();
    const QImage image = box.viewport()->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 2; x < 18; ++x)
            drawn += image.pixelColor(x, y) != ColorToQColor(clWindow);
    EXPECT_GT(drawn, 30) << "no icon in the icon cell";
}

// A file's icon comes from its name alone, once per suffix: files of one
// suffix share it, a link has the one its own name gives (without a link
// emblem), and another type has another. (Qt's link icon would also be a new
// picture at each lookup, each kept in Qt's pixmap cache.)
TEST(QelFileListBoxTheme, AFilesIconIsTheOneItsSuffixGives)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    std::ofstream(folder + "/race.txt", std::ios::binary) << "1,1000,A,Ann\r\n";
    ASSERT_EQ(symlink("race.txt", (folder + "/latest.csv").c_str()), 0);
    const auto image
        = [&](const std::string& name) { return ShellIcons::Entry(folder + "/" + name).pixmap(16, 16).toImage(); };
    const QImage csv = image("race.csv");
    ASSERT_FALSE(csv.isNull());
    EXPECT_TRUE(image("latest.csv") == csv) << "a link";
    EXPECT_TRUE(image("README.csv") == csv) << "a name with a type of its own";
    EXPECT_TRUE(image("r1.csv") == csv) << "the same suffix again";
    EXPECT_FALSE(image("results.tar.gz") == csv) << "an archive";
    EXPECT_FALSE(image("r1.zzzq") == csv) << "a type no one knows";
}

// Qt spells file names in UTF-8 and cannot look at a file whose name is not
// (a Latin-1 "é" here); the list shows such a file with the icon of any other.
TEST(QelFileListBoxTheme, AFileWhoseNameIsNotUtf8HasTheIconOfEveryFile)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string plain = folder + "/plain.csv";
    const std::string latin1 = folder + "/caf\xe9.csv";
    std::ofstream(plain, std::ios::binary) << "1,1000,A,Ann\r\n";
    std::ofstream(latin1, std::ios::binary) << "1,1000,A,Ann\r\n";
    const QImage expected = ShellIcons::Entry(plain).pixmap(16, 16).toImage();
    const QImage shown = ShellIcons::Entry(latin1).pixmap(16, 16).toImage();
    std::remove(latin1.c_str()); // Qt could not remove it either
    ASSERT_FALSE(expected.isNull());
    ASSERT_FALSE(shown.isNull()) << "no icon at all";
    EXPECT_TRUE(shown == expected) << "another icon than a file's";
}

} // namespace
