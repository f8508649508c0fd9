#include "platform/widgets/IconTheme.h"

#include "platform/widgets/ShellIcons.h"
#include "widgets/TempFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

namespace {

// A PNG of one colour, written as the theme's file.
std::string png(const QColor& color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Two themes and hicolor in a search path of their own: Child inherits Parent.
class IconThemeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_theme = QIcon::themeName();
        m_fallback = QIcon::fallbackThemeName();
        folder.MakeFile("icons/Child/index.theme",
            "[Icon Theme]\nName=Child\nInherits=Parent\n"
            "Directories=16x16/places,22x22/places,scalable/places,16x16@2/places\n\n"
            "[16x16/places]\nSize=16\nType=Fixed\n\n"
            "[22x22/places]\nSize=22\nType=Fixed\n\n"
            "[scalable/places]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n\n"
            "[16x16@2/places]\nSize=16\nScale=2\nType=Fixed\n");
        folder.MakeFile("icons/Child/16x16/places/exact.png", png(Qt::red, 16));
        folder.MakeFile("icons/Child/22x22/places/exact.png", png(Qt::blue, 22));
        folder.MakeFile("icons/Child/22x22/places/only-bigger.png", png(Qt::blue, 22));
        folder.MakeFile("icons/Child/scalable/places/drawn.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' "
            "fill='#00ff00'/></svg>");
        folder.MakeFile("icons/Child/16x16@2/places/doubled.png", png(Qt::black, 32));
        folder.MakeFile("icons/Parent/index.theme",
            "[Icon Theme]\nName=Parent\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\n");
        folder.MakeFile("icons/Parent/16x16/places/inherited.png", png(Qt::yellow, 16));
        folder.MakeFile("icons/hicolor/index.theme",
            "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
        folder.MakeFile("icons/hicolor/16x16/apps/last-resort.png", png(Qt::cyan, 16));
        QIcon::setThemeName(QStringLiteral("Child"));
        QIcon::setFallbackThemeName(QString());
    }
    void TearDown() override
    {
        QIcon::setThemeName(m_theme);
        QIcon::setFallbackThemeName(m_fallback);
    }

    std::string found(const char* name, int size = 16) const
    {
        const QString file = IconTheme::FindFile(
            QString::fromLatin1(name).split(QLatin1Char(' ')), size, {QString::fromStdString(icons())});
        return file.isEmpty() ? "" : file.mid(static_cast<qsizetype>(icons().size()) + 1).toStdString();
    }
    std::string icons() const { return folder.Path("icons"); }

    TempFolder folder;

private:
    QString m_theme;
    QString m_fallback;
};

TEST_F(IconThemeTest, FindsTheFileAsTheThemeRulesSay)
{
    struct Case {
        const char* name;
        int size;
        const char* file;
    };
    const Case cases[] = {
        {"exact", 16, "Child/16x16/places/exact.png"},
        {"exact", 22, "Child/22x22/places/exact.png"},
        {"exact", 20, "Child/22x22/places/exact.png"}, // nearer to 22 than to 16
        {"only-bigger", 16, "Child/22x22/places/only-bigger.png"},
        {"drawn", 16, "Child/scalable/places/drawn.svg"},
        {"doubled", 16, ""}, // only for screens of scale 2
        {"inherited", 16, "Parent/16x16/places/inherited.png"},
        {"last-resort", 16, "hicolor/16x16/apps/last-resort.png"},
        {"missing exact", 16, "Child/16x16/places/exact.png"}, // the first name the themes have
        {"only-bigger inherited", 16, "Parent/16x16/places/inherited.png"}, // the right size first
        {"inherited exact", 16, "Child/16x16/places/exact.png"}, // every name in a theme before its parent
        {"missing", 16, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.name, c.size), c.file) << c.name << " at " << c.size;
}

TEST_F(IconThemeTest, ThemesThatLoopOrLackAnIndexEndTheSearch)
{
    folder.MakeFile("icons/Parent/index.theme",
        "[Icon Theme]\nName=Parent\nInherits=Child,NoSuchTheme\nDirectories=16x16/places\n\n"
        "[16x16/places]\nSize=16\n");
    EXPECT_EQ(found("inherited"), "Parent/16x16/places/inherited.png");
    EXPECT_EQ(found("missing"), "");
}

TEST_F(IconThemeTest, LoadsEachFileAsItsKind)
{
    const QImage red
        = IconTheme::Load(QString::fromStdString(icons() + "/Child/16x16/places/exact.png")).pixmap(16, 16).toImage();
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.pixelColor(8, 8), QColor(Qt::red));
    const QImage green = IconTheme::Load(QString::fromStdString(icons() + "/Child/scalable/places/drawn.svg"))
                             .pixmap(16, 16)
                             .toImage();
    ASSERT_FALSE(green.isNull());
    EXPECT_EQ(green.pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(IconTheme::Load(QString::fromStdString(icons() + "/Child/index.theme")).pixmap(16, 16).isNull());
}

// As the shell's image list does, the theme's pictures stay for the run once
// read: each by the names, the size and the themes it was found in.
TEST_F(IconThemeTest, APictureIsReadOnceForTheRunPerThemeAndSize)
{
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QString::fromStdString(icons())});
    folder.MakeFile("icons/Parent/16x16/places/exact.png", png(Qt::yellow, 16));
    const auto colour = [](const char* theme, int size) {
        QIcon::setThemeName(QString::fromLatin1(theme));
        const QImage image = IconTheme::FromTheme({QStringLiteral("exact")}, size).pixmap(size, size).toImage();
        return image.isNull() ? QColor() : image.pixelColor(size / 2, size / 2);
    };
    EXPECT_EQ(colour("Child", 16), QColor(Qt::red));
    // Drawn again after its file changed: the picture read the first time.
    folder.MakeFile("icons/Child/16x16/places/exact.png", png(Qt::green, 16));
    EXPECT_EQ(colour("Child", 16), QColor(Qt::red));
    // Another size or another theme is another picture.
    EXPECT_EQ(colour("Child", 22), QColor(Qt::blue));
    EXPECT_EQ(colour("Parent", 16), QColor(Qt::yellow));
    EXPECT_EQ(colour("Child", 16), QColor(Qt::red));
    QIcon::setThemeSearchPaths(searchPaths);
}

// Every row's icon is looked up and read anew, so every drawing has a new
// picture: drawing one must leave nothing behind (Qt's pixmap cache kept a
// copy and a key of every picture an icon of Qt's own drew).
TEST_F(IconThemeTest, DrawingANewlyReadIconEachTimeKeepsNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not report the heap's use";
#else
    const QString file = QString::fromStdString(icons() + "/Child/16x16/places/exact.png");
    QImage target(32, 32, QImage::Format_ARGB32);
    const auto drawMany = [&](int count) {
        for (int i = 0; i < count; ++i) {
            QPainter painter(&target);
            IconTheme::Load(file).paint(&painter, QRect(0, 0, 16, 16));
        }
    };
    drawMany(200);
    const std::size_t before = mallinfo2().uordblks;
    drawMany(4000);
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 64 * 1024) << "bytes kept by 4,000 drawings: " << after - before;
    EXPECT_EQ(target.pixelColor(8, 8), QColor(Qt::red));
#endif
}

// A results file's icon is named without the MIME database, so it must be the
// one the database would name: the type's own icon, else the generic text one,
// whatever the suffix's case. Other suffixes still take the database's names.
TEST_F(IconThemeTest, FileIconsComeFromTheThemeByTheirTypesNames)
{
    folder.MakeFile("icons/Parent/16x16/places/text-x-generic.png", png(Qt::yellow, 16));
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths({QString::fromStdString(icons())});
    const auto colour
        = [](const char* path) { return ShellIcons::Entry(path).pixmap(16, 16).toImage().pixelColor(8, 8); };
    EXPECT_EQ(colour("/r.csv"), QColor(Qt::yellow)) << "no text-csv in the theme: the generic text icon";
    EXPECT_EQ(colour("/t.txt"), QColor(Qt::yellow)) << "text/plain's generic icon, from the database";
    folder.MakeFile("icons/Csv/index.theme",
        "[Icon Theme]\nName=Csv\nInherits=Child\nDirectories=16x16/mimetypes\n\n[16x16/mimetypes]\nSize=16\n");
    folder.MakeFile("icons/Csv/16x16/mimetypes/text-csv.png", png(Qt::red, 16));
    QIcon::setThemeName(QStringLiteral("Csv"));
    EXPECT_EQ(colour("/a.csv"), QColor(Qt::red));
    EXPECT_EQ(colour("/B.CSV"), QColor(Qt::red));
    EXPECT_EQ(colour("/t.txt"), QColor(Qt::yellow));
    QIcon::setThemeSearchPaths(paths);
}

// The installed theme's PNG icons come without Qt's image reader asking every
// image format plugin whether it reads them (a start-up cost of dozens of
// libraries). Each test runs in a process of its own, so nothing loaded them before.
TEST(ShellIconsTheme, DrawsThemePngIconsWithoutLoadingImageFormatPlugins)
{
    const auto pluginsLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
    };
    ASSERT_FALSE(pluginsLoaded());
    ShellIcons::PrepareTheme();
    for (const QIcon& icon : {ShellIcons::Folder(false), ShellIcons::Folder(true), ShellIcons::VolumeRoot("/"),
             ShellIcons::Entry("/r.csv")}) {
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
    EXPECT_FALSE(pluginsLoaded());
}

} // namespace
