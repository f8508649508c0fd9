/*
 * Tests the drive combo box's painting and item height against a one-volume mount table and an
 * icon seam. SetUpTestSuite writes a single mountinfo line into a temporary directory and points
 * Volumes at it, so each fixture's combo lists just the root volume. The IconSeam member is built
 * before the combo and records every icon request, and IconSeam::placed and IconSeam::ink then
 * locate the icon and the text ink in grabbed images. paintRow drives the list view's delegate
 * straight into an offscreen image, while the closed-field test shows and grabs the widget itself.
 */
#include "controls/QelDriveComboBox.h"

#include "controls/IconSeam.h"
#include "platform/core/Volumes.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/SystemPalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Kind = ShellIcons::TKind;

// The application's font at the pixel size whose cell is `textHeight` high.
std::optional<QFont> fontOfTextHeight(int textHeight)
{
    // Scans pixel sizes 4 to 60 and returns the first whose metrics height equals textHeight.
    // Callers assert on the result.
    for (int size = 4; size <= 60; ++size) {
        QFont font = QApplication::font();
        font.setPixelSize(size);
        if (QFontMetrics(font).height() == textHeight)
            return font;
    }
    // No size in the range gives that height on this machine's font.
    return std::nullopt;
}

class QelDriveComboBoxTest : public ::testing::Test {
protected:
    // Runs once before any fixture is built, so every combo constructed afterwards reads this
    // table.
    static void SetUpTestSuite()
    {
        // One volume, the root, whatever this machine has mounted.
        ASSERT_TRUE(s_table->isValid());
        QFile table(s_table->filePath(QStringLiteral("mountinfo")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // In mountinfo format the fifth field is the mount point, so the only volume listed is
        // "/".
        table.write("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/ranqor-test rw\n");
        table.close();
        // encodeName gives the path in the file system's byte encoding, which is the form
        // SetMountTable takes.
        Volumes::SetMountTable(QFile::encodeName(table.fileName()).toStdString());
    }
    static void TearDownTestSuite()
    {
        // The table is reset before the directory that holds the file is deleted.
        Volumes::SetMountTable({});
        delete s_table;
        s_table = nullptr;
    }

    // Item 0 as the drop-down list paints it, in a row `height` high at y 10.
    QImage paintRow(int height, bool selected, int width = 160)
    {
        // The image is taller than the row and filled with the window colour, so ink finds text as
        // pixels that differ from clWindow.
        QImage image(200, 40, QImage::Format_ARGB32);
        image.fill(ColorToQColor(clWindow));
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // Placing the row at y 10 leaves room above it, so the icon's -1 offset at height 13 still
        // falls inside the image.
        option.rect = QRect(0, 10, width, height);
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        // Paints model row 0 through the view's own delegate, the path the open drop-down list
        // uses.
        m_combo.view()->itemDelegate()->paint(&painter, option, m_combo.model()->index(0, 0));
        return image;
    }

    // Created when the program loads and deleted in TearDownTestSuite.
    static inline QTemporaryDir* s_table = new QTemporaryDir;
    IconSeam m_icons;
    TQelDriveComboBox m_combo;
};

TEST_F(QelDriveComboBoxTest, IconAndCentredTextAtEachItemHeight)
{
    ASSERT_EQ(m_combo.count(), 1);
    m_combo.setItemText(0, QStringLiteral("/ [system]"));
    const QColor window = ColorToQColor(clWindow);
    // The offset is (height - 16) / 2 truncated toward zero: 13 gives -3/2 = -1, 15 and 17 give 0,
    // and 20 gives 2.
    for (const auto& [height, offset] : {std::pair {13, -1}, {15, 0}, {16, 0}, {17, 0}, {20, 2}}) {
        SCOPED_TRACE(height);
        const QImage image = paintRow(height, false);
        const QRect item(0, 10, 160, height);
        EXPECT_EQ(IconSeam::placed(image, Kind::VolumeRoot, item), QRect(2, 10 + offset, 16, 16));
        const QRect text = IconSeam::ink(image, window, item);
        ASSERT_FALSE(text.isNull());
        // Ink starts 22 to 24 pixels in; the range leaves room for the first glyph's side bearing.
        EXPECT_GE(text.left(), 22);
        EXPECT_LE(text.left(), 24);
        const double middle = (text.top() + text.bottom()) / 2.0;
        // The middle of the ink must lie within 1.5 pixels of the row's middle, e.g. 10 + 15/2 =
        // 17.5 at height 16.
        EXPECT_NEAR(middle, item.top() + (height - 1) / 2.0, 1.5) << "not centred";
    }
    ASSERT_FALSE(m_icons.requests.empty());
    EXPECT_EQ(m_icons.requests.front().path, "/");
}

TEST_F(QelDriveComboBoxTest, SelectedRowHighlightedUnderTheIcon)
{
    const QColor highlight = ColorToQColor(clHighlight);
    const QImage image = paintRow(16, true);
    // Samples the left edge, a column right of the icon and the row's last column, all at y 18,
    // the middle of the 16-high row at y 10.
    for (int x : {0, 20, 159})
        EXPECT_EQ(image.pixelColor(x, 18), highlight) << x;
    EXPECT_EQ(IconSeam::placed(image, Kind::VolumeRoot, QRect(0, 10, 160, 16)), QRect(2, 10, 16, 16));
    // The column just past the icon's opaque part must show the highlight, so the icon is drawn
    // over it without a background of its own.
    EXPECT_EQ(image.pixelColor(2 + IconSeam::opaqueColumns + 1, 18), highlight);
}

// A label is a name: an "&" in it is drawn, not taken as a mnemonic.
TEST_F(QelDriveComboBoxTest, AmpersandInALabelIsShownAsItself)
{
    const QString shown = QStringLiteral("/ [R&D]");
    m_combo.setItemText(0, shown);
    const QRect text = IconSeam::ink(paintRow(16, false), ColorToQColor(clWindow), QRect(0, 10, 160, 16));
    const QFontMetrics metrics(m_combo.font());
    const int withoutAmpersand = metrics.horizontalAdvance(QStringLiteral("/ [RD]"));
    // A drawn "&" makes the ink more than two pixels wider than "/ [RD]", but no wider than the
    // full label's advance plus one.
    EXPECT_GT(text.width(), withoutAmpersand + 2);
    EXPECT_LE(text.width(), metrics.horizontalAdvance(shown) + 1);
}

TEST_F(QelDriveComboBoxTest, ClosedFieldDrawnLikeAnItem)
{
    m_combo.setItemText(0, QStringLiteral("/ [system]"));
    m_combo.resize(145, 22);
    m_combo.show();
    m_combo.setFocus();
    // Lets the show and the focus change be delivered before hasFocus is checked and the widget is
    // grabbed.
    QApplication::processEvents();
    ASSERT_TRUE(m_combo.hasFocus());
    const QImage image = m_combo.grab().toImage();
    const QRect icon = IconSeam::placed(image, Kind::VolumeRoot, image.rect());
    ASSERT_FALSE(icon.isNull());
    const QColor highlight = ColorToQColor(clHighlight);
    // Focused, the field counts as selected: the highlight shows through the icon.
    EXPECT_EQ(image.pixelColor(icon.left() + IconSeam::opaqueColumns + 1, icon.center().y()), highlight);
    // The icon sits two pixels in from the field's left edge, so this recovers the edge that the
    // text offset is measured from.
    const int fieldLeft = icon.left() - 2;
    // Searches a 50 by 14 strip right of the icon for pixels that differ from the highlight, i.e.
    // the text.
    const QRect text = IconSeam::ink(image, highlight, QRect(icon.right() + 1, icon.top() + 1, 50, 14));
    ASSERT_FALSE(text.isNull());
    EXPECT_GE(text.left(), fieldLeft + 22);
    EXPECT_LE(text.left(), fieldLeft + 24);
    ASSERT_EQ(m_icons.requests.back().kind, Kind::VolumeRoot);
    EXPECT_EQ(m_icons.requests.back().path, "/");
}

TEST_F(QelDriveComboBoxTest, LongTextClippedAtTheRightEdge)
{
    m_combo.setItemText(0, QStringLiteral("/ [a remote name far too long for the row]"));
    // The row is painted 80 wide but ink is searched across 200, so any text drawn past column 79
    // would be found.
    const QRect text = IconSeam::ink(paintRow(16, false, 80), ColorToQColor(clWindow), QRect(0, 10, 200, 16));
    EXPECT_LE(text.right(), 79);
    EXPECT_GE(text.right(), 74) << "the text should fill the row up to its edge";
}

TEST_F(QelDriveComboBoxTest, ItemHeightIsTheFontsTextHeightAtLeastSixteen)
{
    const int count = m_combo.count();
    const int current = m_combo.currentIndex();
    // Text height 13 gives the 16-pixel floor and 20 gives 20; 13 comes again at the end to check
    // that the height shrinks back.
    for (const auto& [textHeight, itemHeight] : {std::pair {13, 16}, {16, 16}, {20, 20}, {13, 16}}) {
        SCOPED_TRACE(textHeight);
        const std::optional<QFont> font = fontOfTextHeight(textHeight);
        ASSERT_TRUE(font) << "no font size with that text height";
        m_combo.setFont(*font);
        EXPECT_EQ(FontTextHeight(*font), textHeight);
        EXPECT_EQ(m_combo.ItemHeight(), itemHeight);
        EXPECT_EQ(m_combo.view()->sizeHintForRow(0), itemHeight);
    }
    EXPECT_EQ(m_combo.count(), count);
    // Changing the font must not lose the items or the selection.
    EXPECT_EQ(m_combo.currentIndex(), current) << "the current volume is no longer selected";
}

TEST_F(QelDriveComboBoxTest, ItemHeightRuleAppliedAtConstruction)
{
    const std::optional<QFont> font = fontOfTextHeight(20);
    ASSERT_TRUE(font);
    QWidget owner;
    owner.setFont(*font);
    // Built with an owner whose font is already set, so the height rule must run in the
    // constructor.
    const TQelDriveComboBox combo(&owner);
    EXPECT_EQ(combo.ItemHeight(), 20);
    EXPECT_EQ(m_combo.ItemHeight(), std::max(16, FontTextHeight(m_combo.font())));
    // In a form being built, once the font is final: when polished.
    TForm form;
    form.setFont(*font);
    // The form owns inForm and deletes it; the font only reaches it at polish time.
    auto* inForm = new TQelDriveComboBox(&form);
    inForm->ensurePolished();
    EXPECT_EQ(inForm->ItemHeight(), 20);
}

// The cell height: ascent plus descent, above the character height the
// layouts give (11 pixels for the window's font).
TEST(FontTextHeight, MeasuresTheCharacterCell)
{
    const QFont font = TFont().ToQFont();
    const QFontMetrics metrics(font);
    // Ascent plus descent exceeds the font's pixel size.
    EXPECT_EQ(FontTextHeight(font), metrics.ascent() + metrics.descent());
    EXPECT_GT(FontTextHeight(font), font.pixelSize());
}

} // namespace
